// Cost of the caption button's full paint and of one blink tick (the caption alone, drawn and sent).
#include <benchmark/benchmark.h>

#include "controls/caption_button.h"
#include "platform/ui/menus.h"
#include "platform/ui/forms.h"
#include "platform/drivers/headless/headless.h"

namespace {

using namespace controls;
using namespace plat;

// The end-of-game button on a headless window, as the program sets it up.
struct TBench {
  THeadlessBackend Backend;
  TApplication App{Backend};
  TForm* Form = nullptr;
  TCustBtn* Button = nullptr;

  TBench(Tforme shape, T3D effect) {
    InstallPopupServices(App);
    App.CreateForm(Form);
    Form->SetBounds(0, 0, 239, 276);
    Form->SetColor(clNavy);
    Button = new TCustBtn(Form);
    Button->SetParent(Form);
    Button->SetBounds(47, 192, 145, 33);
    Button->SetCaption("Rejouer une partie");
    Button->SetForme(shape);
    Button->SetText3D(effect);
    Button->SetBodyColor(clBlack);
    Button->Font().SetHeight(-16);
    Button->Font().SetColor(clRed);
    Form->Show();
    App.ProcessMessages();
  }
};

// A whole repaint of the button: erase, body, caption passes, bevels and focus frame, sent to the screen.
void BM_FullPaint(benchmark::State& state) {
  TBench b(Tforme(state.range(0)), T3D(state.range(1)));
  for (auto _ : state) {
    b.Button->Invalidate();
    b.App.PaintPending();
  }
}
BENCHMARK(BM_FullPaint)
    ->ArgNames({"forme", "text3d"})
    ->Args({Rectangle, Aucun})
    ->Args({CoinsRabotes, Aucun})
    ->Args({CoinsRabotes, Relief})
    ->Args({CoinsRabotes, Contour});

// One blink phase: the tick that hides or shows the caption, its drawing and what is sent.
void BM_BlinkTick(benchmark::State& state) {
  TBench b(CoinsRabotes, T3D(state.range(0)));
  b.Button->SetClignoText(true);
  for (auto _ : state) b.Backend.Advance(b.App, 500);
  state.counters["phases"] = benchmark::Counter(double(state.iterations()));
}
BENCHMARK(BM_BlinkTick)->ArgName("text3d")->Arg(Aucun)->Arg(Relief);

}  // namespace

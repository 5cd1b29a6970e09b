// Cost of one paint of the effect label: the main window's title, turned labels, a vertically centred one.
#include <benchmark/benchmark.h>

#include <memory>

#include "controls/effect_label.h"

namespace {

using namespace controls;
using namespace plat;

// A label painting onto a surface of its own, with no window or application around it.
struct TBench {
  explicit TBench(int32_t w, int32_t h) : Label(std::make_unique<TProLabel>(nullptr)) {
    Label->SetAutoSize(false);
    Label->SetBounds(0, 0, w, h);
    Pixels.Resize(w, h, RGBPixel(192, 192, 192));
    TDrawTarget t;
    t.Surface = &Pixels;
    t.Clip = TRegion(Rect(0, 0, w, h));
    Label->Canvas().SetTarget(t);
  }
  void Run(benchmark::State& state) {
    Label->Paint();  // the glyph caches fill on the first paint
    for (auto _ : state) {
      Label->Paint();
      benchmark::DoNotOptimize(Pixels.Pixels.data());
    }
  }
  std::unique_ptr<TProLabel> Label;
  TSurface Pixels;
};

void SetTitleFont(TProLabel& l) {
  l.SetCaption("Mirandelle ");
  l.Font().SetName("Arial");
  l.Font().SetHeight(-37);
  l.Font().SetColor(clYellow);
  l.Font().SetStyle(fsBold | fsItalic);
  l.Font().SetCharset(ANSI_CHARSET);
}

// The title: four shadow copies, the highlight and the text, transparent.
void BM_PaintTitle(benchmark::State& state) {
  TBench b(271, 49);
  SetTitleFont(*b.Label);
  b.Label->SetColor(clWhite);
  b.Label->SetTransparent(true);
  b.Label->SetShadowStyle(ssThickShadow);
  b.Run(state);
}
BENCHMARK(BM_PaintTitle);

// The same caption with no effect, for the cost of the passes alone.
void BM_PaintTitlePlain(benchmark::State& state) {
  TBench b(271, 49);
  SetTitleFont(*b.Label);
  b.Label->SetTransparent(true);
  b.Run(state);
}
BENCHMARK(BM_PaintTitlePlain);

// A turned label: the two font handles of each paint and the turned glyphs.
void BM_PaintTurned(benchmark::State& state) {
  TBench b(160, 160);
  SetTitleFont(*b.Label);
  b.Label->Font().SetHeight(-20);
  b.Label->SetShadowStyle(ssShadow);
  b.Label->SetAlignment(taCenter);
  b.Label->SetVerticalAlignment(vaCenter);
  b.Label->SetAngle(int32_t(state.range(0)));
  b.Run(state);
}
BENCHMARK(BM_PaintTurned)->Arg(45)->Arg(90)->Arg(270);

// Upright and centred: one more layout call to measure the text.
void BM_PaintCentred(benchmark::State& state) {
  TBench b(271, 80);
  SetTitleFont(*b.Label);
  b.Label->SetShadowStyle(ssThickShadow);
  b.Label->SetVerticalAlignment(vaCenter);
  b.Run(state);
}
BENCHMARK(BM_PaintCentred);

}  // namespace

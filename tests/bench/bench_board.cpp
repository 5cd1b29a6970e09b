// Cost of painting the whole board and of one move (a press and a release on each of two cards), at each scale.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "board/memory_board.h"
#include "platform/ui/menus.h"
#include "platform/ui/forms.h"
#include "platform/drivers/headless/headless.h"

namespace {

using namespace plat;
using board::TMemoryGame;

// The board of the main window, with the real picture strip, on a headless
// application whose windows are drawn at a scale.
struct TBoardRig {
  THeadlessBackend Backend;
  TApplication App{Backend};
  TForm* Form = nullptr;
  TMemoryGame* Board = nullptr;

  explicit TBoardRig(int32_t scale) {
    InstallPopupServices(App);
    Backend.SetScale(scale);
    App.CreateForm(Form);
    Form->SetBorderStyle(bsDialog);
    Form->SetBounds(0, 0, 652, 423);
    Form->SetColor(clNavy);
    Board = new TMemoryGame(Form);
    Board->SetParent(Form);
    Board->SetBounds(6, 136, 640, 280);
    Board->SetRandomSource(std::make_unique<board::TStdRandom>(1));
    TBitmap strip;
    strip.LoadFromResourceName("cards.bmp");
    Board->SetPictures(&strip);
    Board->SetPictureCount(16);
    Board->NewGame();
    Form->Show();
    App.ProcessMessages();
  }

  void Mouse(TInputEvent::TKind kind, int32_t col, int32_t row) {
    TInputEvent e;
    e.Kind = kind;
    e.Window = Form->WindowId();
    TPoint o = Backend.WindowPosition(Form->WindowId());
    const int32_t s = Form->Scale();
    e.ScreenX = o.X + (Form->FrameWidth() + 6 + col * 80 + 40) * s;
    e.ScreenY = o.Y + (Form->FrameWidth() + 136 + row * 70 + 35) * s;
    Backend.Push(e);
    App.ProcessMessages();
  }

  // Two cells in play with different pictures.
  std::pair<TPoint, TPoint> Mismatch() const {
    TPoint a{-1, -1}, b{-1, -1};
    for (int32_t c = 0; c < 8; ++c)
      for (int32_t r = 0; r < 4; ++r) {
        if (Board->Card(c, r) == 1 && a.X < 0) a = {c, r};
        if (Board->Card(c, r) == 2 && b.X < 0) b = {c, r};
      }
    return {a, b};
  }
};

// Every cell drawn from the strip and the board's pixels sent to the (headless) screen.
void BM_FullBoardPaint(benchmark::State& state) {
  TBoardRig rig(int32_t(state.range(0)));
  for (auto _ : state) {
    rig.Board->Invalidate();
    rig.App.PaintPending();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 32);
}
BENCHMARK(BM_FullBoardPaint)->ArgName("scale")->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// A mismatched move as the player makes it: press and release on one card,
// press and release on another; each event dispatched and its cells repainted.
void BM_Move(benchmark::State& state) {
  TBoardRig rig(int32_t(state.range(0)));
  auto [a, b] = rig.Mismatch();
  for (auto _ : state) {
    rig.Mouse(TInputEvent::MouseDown, a.X, a.Y);
    rig.Mouse(TInputEvent::MouseUp, a.X, a.Y);
    rig.Mouse(TInputEvent::MouseDown, b.X, b.Y);
    rig.Mouse(TInputEvent::MouseUp, b.X, b.Y);
    // Far enough apart that the next press on a is never a double click.
    rig.Backend.Advance(rig.App, 1000);
  }
  if (rig.Board->Shown(a.X, a.Y) != 0) state.SkipWithError("the move was not judged");
}
BENCHMARK(BM_Move)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

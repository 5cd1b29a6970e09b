// The start-up stages that come before the first frame, each on its own:
// building the main window from its layout (the end window is left for
// later), its first paint into memory the display lends or into a buffer of
// its own, and building the end window when a game first ends. The text
// engine's set-up is its back end's (tests/sdl/bench/).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/end_window.h"
#include "app/main_window.h"
#include "app/program.h"
#include "platform/ui/menus.h"
#include "platform/ui/forms.h"
#include "platform/drivers/headless/headless.h"

namespace {

using namespace plat;

// The program's windows on a fresh headless application.
struct TStartRig {
  THeadlessBackend Backend;
  std::unique_ptr<TApplication> App;

  explicit TStartRig(bool lend = false) {
    Backend.LendsPixels = lend;
    App = std::make_unique<TApplication>(Backend);
    InstallPopupServices(*App);
  }
  ~TStartRig() {
    App.reset();
    app::Form1 = nullptr;
    app::Form2 = nullptr;
  }
};

void BM_MainWindowBuilt(benchmark::State& state) {
  app::RegisterClasses();
  for (auto _ : state) {
    TStartRig rig;
    app::CreateForms(*rig.App);
    benchmark::DoNotOptimize(app::Form1);
  }
}
BENCHMARK(BM_MainWindowBuilt)->Unit(benchmark::kMillisecond);

// Arg 1: the window lends its memory, and presenting copies nothing (the
// headless back end still keeps its own record of the screen).
void BM_MainWindowFirstPaint(benchmark::State& state) {
  app::RegisterClasses();
  std::unique_ptr<TStartRig> rig;
  for (auto _ : state) {
    state.PauseTiming();
    rig.reset();
    rig = std::make_unique<TStartRig>(state.range(0) != 0);
    app::CreateForms(*rig->App);
    state.ResumeTiming();
    app::Form1->Show();
    rig->App->ProcessMessages();
  }
}
BENCHMARK(BM_MainWindowFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EndWindowBuilt(benchmark::State& state) {
  app::RegisterClasses();
  std::unique_ptr<TStartRig> rig;
  for (auto _ : state) {
    state.PauseTiming();
    rig.reset();
    rig = std::make_unique<TStartRig>();
    app::CreateForms(*rig->App);
    state.ResumeTiming();
    benchmark::DoNotOptimize(&app::EndWindow());
  }
}
BENCHMARK(BM_EndWindowBuilt)->Unit(benchmark::kMillisecond);

}  // namespace

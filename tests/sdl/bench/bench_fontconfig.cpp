// The Linux text engine's slowest start-up stage: reading fontconfig's
// configuration, done on a second thread while the display opens.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

namespace {

void BM_FontconfigSetUp(benchmark::State& state) {
  for (auto _ : state) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    benchmark::DoNotOptimize(config);
    FcConfigDestroy(config);
  }
}
BENCHMARK(BM_FontconfigSetUp)->Unit(benchmark::kMillisecond);

}  // namespace

// Cost of measuring and drawing a caption once its font and glyphs are cached, with allocations counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/draw/text.h"

namespace {
std::atomic<long> gAllocations{0};
}

// Counts every allocation of the process, so that a redraw can show it needs none.
// The replacement pair uses malloc and free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace plat;

TLogFont CaptionFont(int32_t escapement = 0) {
  TLogFont f;
  f.lfHeight = -16;
  f.lfEscapement = escapement;
  std::strcpy(f.lfFaceName, "MS Sans Serif");
  return f;
}

constexpr const char* kCaption = "Rejouer une partie";

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs/iter"] =
      benchmark::Counter(double(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_MeasureCaption(benchmark::State& state) {
  TLogFont f = CaptionFont();
  benchmark::DoNotOptimize(TextRunWidth(f, kCaption));
  long before = gAllocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(TextRunWidth(f, kCaption));
  ReportAllocations(state, before);
}
BENCHMARK(BM_MeasureCaption);

// Opaque for the upright button caption; the turned title is drawn transparent.
void DrawBench(benchmark::State& state, int32_t escapement) {
  TLogFont f = CaptionFont(escapement);
  TSurface s;
  s.Resize(145, 145, RGBPixel(0, 0, 0));
  TRect damage;
  TRegion clip(Rect(0, 0, 145, 145));
  TTextTarget t{&s, &clip, &damage};
  const bool opaque = escapement == 0;
  DrawTextRun(f, t, 4, escapement ? 120 : 8, kCaption, RGBPixel(255, 0, 0), opaque, 0);
  long before = gAllocations.load();
  for (auto _ : state) {
    DrawTextRun(f, t, 4, escapement ? 120 : 8, kCaption, RGBPixel(255, 0, 0), opaque, 0);
    benchmark::DoNotOptimize(s.Pixels.data());
  }
  ReportAllocations(state, before);
}

void BM_DrawCaption(benchmark::State& state) { DrawBench(state, 0); }
BENCHMARK(BM_DrawCaption);

void BM_DrawCaptionTurned45(benchmark::State& state) { DrawBench(state, 450); }
BENCHMARK(BM_DrawCaptionTurned45);

// The button's caption pass: centred, clipped to its rectangle, with an accelerator.
void BM_DrawFormattedCaption(benchmark::State& state) {
  TLogFont f = CaptionFont();
  TSurface s;
  s.Resize(145, 33, RGBPixel(0, 0, 0));
  TTextTarget t{&s, nullptr, nullptr};
  TRect r = Rect(2, 7, 143, 26);
  DrawTextFormatted(f, &t, "&Rejouer une partie", r, DT_CENTER, RGBPixel(255, 0, 0), true, 0);
  long before = gAllocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DrawTextFormatted(f, &t, "&Rejouer une partie", r, DT_CENTER, RGBPixel(255, 0, 0), true, 0));
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_DrawFormattedCaption);

}  // namespace

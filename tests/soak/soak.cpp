// The random-input soak of the real program on the display-free back end: seeded
// streams of input and time through both windows, the invariants checked after
// every event, and a long run of the end window's blinking that must leave the
// memory flat. The seed comes first in the output, so any failure replays.
//
//   mirandelle_soak [--seed S] [--events N] [--seconds T]   random input
//   mirandelle_soak --blink-hours H [--seed S]               the blinking
#include <malloc.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/program.h"
#include "driver.h"
#include "invariants.h"
#include "platform/ui/hints.h"
#include "platform/ui/menus.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer allocator's count (its header is not shipped with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace soak {
namespace {

using namespace plat;

struct TOptions {
  uint64_t Seed = 0;
  uint64_t Events = 0;  // 0: until the time runs out
  double Seconds = 10;
  uint64_t BlinkHours = 0;
};

// Counts of what the soak did and met.
struct TCounts {
  std::map<std::string, uint64_t> Events;
  uint64_t Programs = 1, Deals = 0, GamesWon = 0, LinksOpened = 0, MenusOpened = 0, HintsShown = 0;
};

const char* StepKind(const TStep& s) {
  switch (s.Kind) {
    case TStep::Advance: return "time steps";
    case TStep::Jump: return "time jumps";
    default: break;
  }
  switch (s.Event.Kind) {
    case TInputEvent::MouseMove: return "mouse moves";
    case TInputEvent::MouseDown: return "mouse presses";
    case TInputEvent::MouseUp: return "mouse releases";
    case TInputEvent::KeyDown: return s.Event.Repeat ? "key repeats" : "key presses";
    case TInputEvent::KeyUp: return "key releases";
    case TInputEvent::Char:
    case TInputEvent::SysChar: return "characters";
    default: return "window events";
  }
}

void Apply(TProgram& p, THeadlessBackend& b, const TStep& s) {
  switch (s.Kind) {
    case TStep::Advance:
      b.Advance(p.App(), s.Ms);
      break;
    case TStep::Jump:
      b.Jump(s.Ms);
      p.App().ProcessMessages();
      break;
    default:
      b.Push(s.Event);
      p.App().ProcessMessages();
  }
}

// The back end's record of what reached the screen is the test's, not the
// program's: emptied after every event so that it does not grow.
void ForgetPresented(TProgram& p, THeadlessBackend& b) {
  for (TForm* f : p.App().Forms())
    if (auto* w = b.Window(f->WindowId())) w->Presented.clear();
}

bool EndedByItsQuitPath(TProgram& p, const TStep& last) {
  if (p.QuitClicked()) return true;
  const TInputEvent& e = last.Event;
  if (last.Kind != TStep::Input) return false;
  // The desktop's close of either window: each is then the only one on the screen.
  return e.Kind == TInputEvent::Quit ||
         (e.Kind == TInputEvent::WindowClose && e.Window && (e.Window == p.Main()->WindowId() || e.Window == p.End()->WindowId()));
}

uint64_t Seconds(std::chrono::steady_clock::time_point since) {
  return uint64_t(std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count());
}

int RandomRun(const TOptions& o) {
  std::printf("soak: seed %llu\n", static_cast<unsigned long long>(o.Seed));
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  THeadlessBackend backend;
  TDriver driver(o.Seed);
  std::mt19937_64 dealSeeds(o.Seed ^ 0x9E3779B97F4A7C15ull);
  auto program = std::make_unique<TProgram>(backend, dealSeeds());
  TChecker checker;
  checker.Start(*program);
  TCounts counts;
  constexpr size_t kKept = 24;
  std::array<TStep, kKept> last{};
  uint64_t n = 0;
  bool menuWasOpen = false, hintWasShown = false, endWasShown = false;
  for (; o.Events == 0 || n < o.Events; ++n) {
    if (o.Events == 0 && (n & 1023) == 0 && Seconds(start) >= uint64_t(o.Seconds)) break;
    TStep s = driver.Next(*program, backend);
    last[n % kKept] = s;
    checker.Before(*program, backend, s);
    Apply(*program, backend, s);
    ++counts.Events[StepKind(s)];
    ForgetPresented(*program, backend);

    std::string failure;
    bool restart = false;
    if (program->App().Terminated()) {
      if (!EndedByItsQuitPath(*program, s)) failure = "the program ended without being asked to";
      restart = true;
    }
    if (failure.empty() && !restart) failure = checker.Check(*program, backend);
    counts.LinksOpened += backend.Opened.size();
    backend.Opened.clear();
    if (!failure.empty()) {
      std::printf("soak: FAILED at event %llu: %s\nsoak: the last events, oldest first:\n",
                  static_cast<unsigned long long>(n), failure.c_str());
      for (uint64_t i = n >= kKept ? n - kKept + 1 : 0; i <= n; ++i)
        std::printf("  %llu  %s\n", static_cast<unsigned long long>(i), Describe(last[i % kKept]).c_str());
      std::printf("soak: replay with: mirandelle_soak --seed %llu --events %llu\n",
                  static_cast<unsigned long long>(o.Seed), static_cast<unsigned long long>(n + 1));
      return 1;
    }

    TMenuWindow* menu = MenuWindow();
    THintWindow* hint = HintWindow();
    bool menuOpen = menu && menu->Visible(), hintShown = hint && hint->Visible();
    bool endShown = !restart && program->End()->Visible();
    counts.MenusOpened += menuOpen && !menuWasOpen;
    counts.HintsShown += hintShown && !hintWasShown;
    counts.GamesWon += endShown && !endWasShown;
    menuWasOpen = menuOpen;
    hintWasShown = hintShown;
    endWasShown = endShown;
    if (restart) {
      // A new program in the same session: what is still queued or held
      // reaches windows that are gone, as after a real restart.
      counts.Deals += program->Deals();
      program.reset();
      program = std::make_unique<TProgram>(backend, dealSeeds());
      checker.Start(*program);
      ++counts.Programs;
      menuWasOpen = hintWasShown = endWasShown = false;
    }
  }
  counts.Deals += program->Deals();
  program.reset();

  std::printf("soak: %llu events in %.1f s, every invariant held:\n", static_cast<unsigned long long>(n),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  for (const auto& [kind, count] : counts.Events)
    std::printf("  %-15s %llu\n", kind.c_str(), static_cast<unsigned long long>(count));
  std::printf("  programs %llu, deals %llu, games won %llu, links opened %llu, menus opened %llu, hints shown %llu\n",
              static_cast<unsigned long long>(counts.Programs), static_cast<unsigned long long>(counts.Deals),
              static_cast<unsigned long long>(counts.GamesWon), static_cast<unsigned long long>(counts.LinksOpened),
              static_cast<unsigned long long>(counts.MenusOpened), static_cast<unsigned long long>(counts.HintsShown));
  return 0;
}

// ---- the blinking ----

// The bytes the program holds on the heap. Under AddressSanitizer the process's
// size says little (freed blocks wait in quarantine), so the allocator's own
// count is read there; elsewhere the C library's.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// The process's resident size, for the record.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

int BlinkRun(const TOptions& o) {
  std::printf("soak: seed %llu, %llu hours of blinking on the end window\n", static_cast<unsigned long long>(o.Seed),
              static_cast<unsigned long long>(o.BlinkHours));
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  THeadlessBackend backend;
  TProgram p(backend, o.Seed);
  // Win the game with the mouse, pair after pair.
  auto click = [&](int32_t col, int32_t row) {
    TPoint s = p.Board()->ClientToScreen({col * 80 + 40, row * 70 + 35});
    for (auto kind : {TInputEvent::MouseMove, TInputEvent::MouseDown, TInputEvent::MouseUp}) {
      TInputEvent e;
      e.Kind = kind;
      e.Window = p.Main()->WindowId();
      e.ScreenX = s.X;
      e.ScreenY = s.Y;
      backend.Push(e);
      p.App().ProcessMessages();
    }
  };
  for (int32_t picture = 1; picture <= 16; ++picture)
    for (int32_t cell = 0; cell < 32; ++cell)
      if (p.Board()->Card(cell / 4, cell % 4) == picture) click(cell / 4, cell % 4);
  if (!p.End()->Visible()) {
    std::printf("soak: FAILED: the end window did not show after the last pair\n");
    return 1;
  }
  uint64_t blinks = 0;
  p.End()->Button1->OnTextNo = [&](TObject*) { ++blinks; };
  constexpr uint64_t kHour = 3600 * 1000;
  size_t heapBefore = 0;
  long rssBefore = 0;
  for (uint64_t hour = 1; hour <= o.BlinkHours; ++hour) {
    uint64_t blinksBefore = blinks;
    backend.Advance(p.App(), kHour);
    ForgetPresented(p, backend);
    if (blinks - blinksBefore < 3000 || !p.End()->Visible()) {
      std::printf("soak: FAILED: %llu blinks in hour %llu\n", static_cast<unsigned long long>(blinks - blinksBefore),
                  static_cast<unsigned long long>(hour));
      return 1;
    }
    // The first hour brings every cache to its size; the rest must add nothing.
    if (hour == 1) {
      heapBefore = HeapInUse();
      rssBefore = ResidentKiB();
    }
  }
  size_t heapAfter = HeapInUse();
  long rssAfter = ResidentKiB();
  std::printf("soak: %llu blinks in %.1f s; heap in use %zu bytes after the first hour, %zu after the last; "
              "resident %ld KiB, then %ld KiB\n",
              static_cast<unsigned long long>(blinks),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), heapBefore, heapAfter,
              rssBefore, rssAfter);
  if (heapAfter > heapBefore + 4096) {
    std::printf("soak: FAILED: the heap grew by %zu bytes while the caption blinked\n", heapAfter - heapBefore);
    return 1;
  }
  return 0;
}

bool ParseOptions(int argc, char** argv, TOptions& o) {
  o.Seed = std::random_device{}();
  o.Seed = (o.Seed << 32) ^ std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--seed")
      o.Seed = std::strtoull(v, nullptr, 10);
    else if (a == "--events")
      o.Events = std::strtoull(v, nullptr, 10);
    else if (a == "--seconds")
      o.Seconds = std::atof(v);
    else if (a == "--blink-hours")
      o.BlinkHours = std::strtoull(v, nullptr, 10);
    else
      return false;
  }
  return true;
}

}  // namespace
}  // namespace soak

int main(int argc, char** argv) {
  soak::TOptions options;
  if (!soak::ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: mirandelle_soak [--seed S] [--events N] [--seconds T]\n"
                 "       mirandelle_soak --blink-hours H [--seed S]\n");
    return 2;
  }
  app::RegisterClasses();
  int status = options.BlinkHours ? soak::BlinkRun(options) : soak::RandomRun(options);
  // The leak check that may follow ends the process without the usual flush.
  std::fflush(stdout);
  return status;
}

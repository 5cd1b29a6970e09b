// The soak's random player: seeded streams of mouse, keys, window events and time.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "program.h"

namespace soak {

// One event of the stream.
struct TStep {
  enum TKind : uint8_t {
    Input,     // an input event through the back end's queue
    Advance,   // the clock moves on, each timer firing when it falls due
    Jump,      // the clock moves on at once, as after the machine slept
    Navigate,  // keys toward a cell of the board (planned as it goes)
  };
  TKind Kind = Input;
  plat::TInputEvent Event;
  uint64_t Ms = 0;
  int8_t Col = 0, Row = 0, Budget = 0;
};

// A line that says what a step does, for the report of a failure.
std::string Describe(const TStep& step);

class TDriver {
 public:
  explicit TDriver(uint64_t seed) : FRandom(seed) {}

  // The next event: the rest of the action under way, or the first of a new one.
  TStep Next(TProgram& program, plat::THeadlessBackend& backend);

 private:
  uint32_t Draw(uint32_t n) { return uint32_t(FRandom() % n); }
  bool Chance(uint32_t percent) { return Draw(100) < percent; }

  void Plan(TProgram& p, plat::THeadlessBackend& b);
  void PlayMove(TProgram& p, plat::THeadlessBackend& b);
  void AnswerEndWindow(TProgram& p, plat::THeadlessBackend& b);
  void Noise(TProgram& p, plat::THeadlessBackend& b);
  // The next arrow, Home or End toward a cell, or 0 when there or out of reach.
  static uint16_t KeyToward(const board::TMemoryGame& board, int32_t col, int32_t row);

  // A point of interest: a card, a button, the link, the menu, a window, anywhere.
  plat::TPoint Target(TProgram& p, plat::THeadlessBackend& b);
  plat::TWindowId WindowAt(TProgram& p, plat::THeadlessBackend& b, plat::TPoint s);
  plat::TWindowId KeyWindow(TProgram& p);
  plat::TPoint CellPoint(TProgram& p, int32_t col, int32_t row);

  void Mouse(TProgram& p, plat::THeadlessBackend& b, plat::TInputEvent::TKind kind, plat::TPoint s, int button);
  void Click(TProgram& p, plat::THeadlessBackend& b, plat::TPoint s, int button);
  void Key(TProgram& p, plat::TInputEvent::TKind kind, uint16_t key, uint32_t shift = 0, bool repeat = false);
  void Tap(TProgram& p, uint16_t key, uint32_t shift = 0);
  void Time(uint64_t ms);
  void Window(plat::TInputEvent::TKind kind, plat::TWindowId id);

  std::mt19937_64 FRandom;
  std::deque<TStep> FQueue;
  std::vector<int> FHeldButtons;   // pressed and not yet released
  std::vector<uint16_t> FHeldKeys;
  plat::TWindowId FPointerWindow = 0;
};

}  // namespace soak

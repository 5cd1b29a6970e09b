// What must hold after every event of the soak, whatever came before.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "program.h"

namespace soak {

class TChecker {
 public:
  // A program has just started: its board is the reference from now on.
  void Start(TProgram& program);
  // Told of each event before it is applied, for what it must leave alone.
  void Before(TProgram& program, plat::THeadlessBackend& backend, const struct TStep& step);
  // Empty when everything holds; otherwise what does not.
  std::string Check(TProgram& program, plat::THeadlessBackend& backend);

 private:
  std::string CheckBoard(TProgram& p);
  std::string CheckWindows(TProgram& p, plat::THeadlessBackend& b);
  std::string CheckScreen(TProgram& p, plat::THeadlessBackend& b);
  std::string CheckUntouched(TProgram& p, plat::THeadlessBackend& b);

  // What a press or release may change on the board.
  struct TBoardView {
    std::array<int32_t, 32> Shown{};
    int32_t First = 0, Second = 0, PairsLeft = 0;
    uint64_t Deals = 0;
    bool operator==(const TBoardView&) const = default;
  };
  static TBoardView View(TProgram& p);

  static constexpr int32_t kCells = 32;
  std::array<int32_t, kCells> FCards{};
  // Cards left face up by a second pick that another press replaced: they
  // keep their face, still in play, until picked again or dealt again.
  std::array<bool, kCells> FStranded{};
  board::TCellPick FSecond;
  uint64_t FDeals = 0;
  // A press outside an open menu only closes it; neither it nor its release
  // (one per button, whatever comes between) reaches anything else.
  uint32_t FClosingButtons = 0;
  bool FUntouched = false;
  TBoardView FBefore;
};

}  // namespace soak

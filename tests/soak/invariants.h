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
  // Empty when everything holds; otherwise what does not.
  std::string Check(TProgram& program, plat::THeadlessBackend& backend);

 private:
  std::string CheckBoard(TProgram& p);
  std::string CheckWindows(TProgram& p, plat::THeadlessBackend& b);
  std::string CheckScreen(TProgram& p, plat::THeadlessBackend& b);

  static constexpr int32_t kCells = 32;
  std::array<int32_t, kCells> FCards{};
  // Cards left face up by a second pick that another press replaced: they
  // keep their face, still in play, until picked again or dealt again.
  std::array<bool, kCells> FStranded{};
  board::TCellPick FSecond;
  uint64_t FDeals = 0;
};

}  // namespace soak

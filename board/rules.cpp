// The game's rules: the deal, the two picks of a move and their judgement.
#include "rules.h"

#include <algorithm>
#include <cassert>
#include <chrono>

namespace board {

TStdRandom::TStdRandom() {
  std::random_device device;
  auto clock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq seq{device(), device(), static_cast<uint32_t>(clock), static_cast<uint32_t>(clock >> 32)};
  FEngine.seed(seq);
}

int32_t TStdRandom::Random(int32_t range) {
  // The distribution rejects out-of-range draws, so there is no modulo bias.
  return std::uniform_int_distribution<int32_t>(0, range - 1)(FEngine);
}

void TMemoryRules::Deal(int32_t Pictures, TRandomSource& Random) {
  FCells.fill({});
  FPairsLeft = 0;
  // The grid holds kMaxPictures pairs: a larger count would never find an empty cell.
  const int32_t count = std::min(Pictures, kMaxPictures);
  for (int32_t picture = 1; picture <= count; ++picture) {
    PlaceCard(picture, Random);
    PlaceCard(picture, Random);
    ++FPairsLeft;
  }
  // The places of the old picks stay: only their values say "no pick".
  FFirstPick.Value = TCellPick::kNone;
  FSecondPick.Value = TCellPick::kNone;
}

// A column then a row, drawn again until an empty cell comes up: a seed
// replays the deal only as long as this order of draws stays.
void TMemoryRules::PlaceCard(int32_t Picture, TRandomSource& Random) {
  for (;;) {
    const int32_t col = Random.Random(kCols);
    const int32_t row = Random.Random(kRows);
    TCell& cell = FCells[Index(col, row)];
    if (cell.State == TCellState::Empty) {
      cell = {TCellState::FaceDown, Picture};
      return;
    }
  }
}

void TMemoryRules::Change(TOutcome& Outcome, int32_t Col, int32_t Row, TCellState State) {
  assert(Outcome.ChangedCount < int32_t(Outcome.Changed.size()));  // a step turns at most the two picks
  FCells[Index(Col, Row)].State = State;
  Outcome.Changed[size_t(Outcome.ChangedCount++)] = {Col, Row};
}

TOutcome TMemoryRules::Press(int32_t Col, int32_t Row) {
  TOutcome outcome;
  if (FPairsLeft == 0) {
    outcome.DealWanted = true;
    return outcome;
  }
  if (!InGrid(Col, Row)) return outcome;
  const bool first = FFirstPick.Value == TCellPick::kNone;
  if (!first && Col == FFirstPick.Col && Row == FFirstPick.Row) return outcome;
  // A removed cell is recorded as no pick; a second press while two cards are
  // up replaces the second pick and leaves the replaced card up.
  (first ? FFirstPick : FSecondPick) = {At(Col, Row).Card(), Col, Row};
  if (At(Col, Row).State == TCellState::FaceDown) Change(outcome, Col, Row, TCellState::FaceUp);
  return outcome;
}

TVerdict TMemoryRules::Verdict() const {
  // With no pair left nothing is judged, not even a move whose end is still being told.
  if (FPairsLeft == 0 || FSecondPick.Value < 0) return TVerdict::None;
  // Empty cells hold 0: two of them are no pair, or the count of pairs left
  // would run out while cards are still on the board.
  return FSecondPick.Value == FFirstPick.Value && FFirstPick.Value > 0 ? TVerdict::Pair : TVerdict::Mismatch;
}

TOutcome TMemoryRules::Judge() {
  TOutcome outcome;
  outcome.Verdict = Verdict();
  if (outcome.Verdict == TVerdict::None) return outcome;
  for (const TCellPick* pick : {&FFirstPick, &FSecondPick}) {
    const TCellState state = At(pick->Col, pick->Row).State;
    if (outcome.Verdict == TVerdict::Pair)
      Change(outcome, pick->Col, pick->Row, TCellState::Removed);
    else if (state == TCellState::FaceUp)
      Change(outcome, pick->Col, pick->Row, TCellState::FaceDown);
  }
  if (outcome.Verdict == TVerdict::Pair) outcome.GameOver = --FPairsLeft == 0;
  return outcome;
}

void TMemoryRules::EndMove() {
  FFirstPick.Value = TCellPick::kNone;
  FSecondPick.Value = TCellPick::kNone;
}

TOutcome TMemoryRules::Release() {
  const TOutcome outcome = Judge();
  if (outcome.Verdict != TVerdict::None) EndMove();
  return outcome;
}

}  // namespace board

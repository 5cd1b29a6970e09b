// The game's rules on their own, with no platform linked: the deal, the picks, the judgement, the end.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "board/rules.h"

namespace board {
// Cells print as (col,row) in a failure.
void PrintTo(const TOutcome::TPlace& p, std::ostream* os) { *os << "(" << p.Col << "," << p.Row << ")"; }
}  // namespace board

namespace {

using board::TCellPick;
using board::TCellState;
using board::TMemoryRules;
using board::TOutcome;
using board::TVerdict;

constexpr int32_t kCols = TMemoryRules::kCols, kRows = TMemoryRules::kRows;

using TPlace = TOutcome::TPlace;

// Plays back fixed draws and writes down the ranges asked for.
class TScriptedRandom : public board::TRandomSource {
 public:
  explicit TScriptedRandom(std::vector<int32_t> values) : FValues(std::move(values)) {}
  int32_t Random(int32_t range) override {
    Ranges.push_back(range);
    return FValues.at(FNext++);
  }
  std::vector<int32_t> Ranges;

 private:
  std::vector<int32_t> FValues;
  size_t FNext = 0;
};

// Deals card k of the deal into the k-th cell column by column, so picture p
// lies on (c, r) and (c, r + 1) with c = (p - 1) / 2 and r = 2 ((p - 1) % 2).
class TInOrder : public board::TRandomSource {
 public:
  int32_t Random(int32_t) override {
    const int32_t card = FDraws / 2, draw = FDraws++ % 2;
    return draw == 0 ? card / kRows : card % kRows;
  }

 private:
  int32_t FDraws = 0;
};

std::vector<TPlace> Changed(const TOutcome& o) { return {o.Changed.begin(), o.Changed.begin() + o.ChangedCount}; }

std::vector<TPlace> FaceUp(const TMemoryRules& rules) {
  std::vector<TPlace> up;
  for (int32_t c = 0; c < kCols; ++c)
    for (int32_t r = 0; r < kRows; ++r)
      if (rules.At(c, r).State == TCellState::FaceUp) up.push_back({c, r});
  return up;
}

std::array<int32_t, size_t(kCols * kRows)> Cards(const TMemoryRules& rules) {
  std::array<int32_t, size_t(kCols * kRows)> cards{};
  for (int32_t c = 0; c < kCols; ++c)
    for (int32_t r = 0; r < kRows; ++r) cards[TMemoryRules::Index(c, r)] = rules.At(c, r).Card();
  return cards;
}

// ---- the deal ----

TEST(RulesDeal, PlacesEachPictureOnTwoCellsFaceDownAndReplaysForASeed) {
  struct Case {
    int32_t Pictures, Pairs;
  };
  for (Case k : {Case{16, 16}, Case{40, 16}, Case{3, 3}, Case{0, 0}, Case{-5, 0}})
    for (uint64_t seed : {1ull, 42ull, 0xDEADBEEFull}) {
      SCOPED_TRACE(std::to_string(k.Pictures) + " pictures, seed " + std::to_string(seed));
      TMemoryRules rules, again;
      board::TStdRandom random(seed), same(seed);
      rules.Deal(k.Pictures, random);
      again.Deal(k.Pictures, same);
      EXPECT_EQ(Cards(rules), Cards(again)) << "the same seed deals the same game";
      std::map<int32_t, int> count;
      for (int32_t card : Cards(rules)) {
        EXPECT_TRUE(card >= 0 && card <= k.Pairs) << "card " << card;
        ++count[card];
      }
      for (int32_t p = 1; p <= k.Pairs; ++p) EXPECT_EQ(count[p], 2) << "picture " << p;
      EXPECT_EQ(count[0], kCols * kRows - 2 * k.Pairs) << "the other cells are empty";
      EXPECT_TRUE(FaceUp(rules).empty());
      EXPECT_EQ(rules.PairsLeft(), k.Pairs);
      EXPECT_EQ(rules.FirstPick().Value, TCellPick::kNone);
      EXPECT_EQ(rules.SecondPick().Value, TCellPick::kNone);
    }
  TMemoryRules one, other;
  board::TStdRandom first(1), second(2);
  one.Deal(16, first);
  other.Deal(16, second);
  EXPECT_NE(Cards(one), Cards(other)) << "another seed deals another game";
}

// A seed replays the deal only while each card draws a column, then a row,
// and draws again on a taken cell.
TEST(RulesDeal, EachCardDrawsAColumnThenARowUntilAnEmptyCell) {
  TScriptedRandom script({0, 0, 0, 0, 3, 2, 3, 2, 7, 3, 1, 1});
  TMemoryRules rules;
  rules.Deal(2, script);
  EXPECT_EQ(script.Ranges, (std::vector<int32_t>{8, 4, 8, 4, 8, 4, 8, 4, 8, 4, 8, 4}));
  EXPECT_EQ(rules.At(0, 0).Card(), 1);
  EXPECT_EQ(rules.At(3, 2).Card(), 1);
  EXPECT_EQ(rules.At(7, 3).Card(), 2);
  EXPECT_EQ(rules.At(1, 1).Card(), 2);
}

// ---- the moves ----

// A press on a cell, or a release.
struct TStep {
  bool Release = false;
  TPlace Cell;
};
TStep P(int32_t col, int32_t row) { return {false, {col, row}}; }
const TStep R{true, {}};

// After the steps on an in-order deal: what the last step changed and judged,
// which cells show their face, the picks and the pairs left.
struct TMoveCase {
  const char* Name;
  int32_t Pictures;
  std::vector<TStep> Steps;
  std::vector<TPlace> Changed;
  TVerdict Verdict;
  std::vector<TPlace> Up;
  int32_t First, Second, PairsLeft;
};

const TMoveCase kMoves[] = {
    {"a first pick turns its card up", 16, {P(0, 0)}, {{0, 0}}, TVerdict::None, {{0, 0}}, 1, -1, 16},
    {"the first release judges nothing", 16, {P(0, 0), R}, {}, TVerdict::None, {{0, 0}}, 1, -1, 16},
    {"the second card shows while held", 16, {P(0, 0), R, P(0, 2)}, {{0, 2}}, TVerdict::None, {{0, 0}, {0, 2}}, 1, 2,
     16},
    {"a mismatch turns both down", 16, {P(0, 0), R, P(0, 2), R}, {{0, 0}, {0, 2}}, TVerdict::Mismatch, {}, -1, -1,
     16},
    {"a match removes both", 16, {P(0, 0), R, P(0, 1), R}, {{0, 0}, {0, 1}}, TVerdict::Pair, {}, -1, -1, 15},
    {"the first card pressed again does nothing", 16, {P(0, 0), R, P(0, 0)}, {}, TVerdict::None, {{0, 0}}, 1, -1, 16},
    {"a removed cell is no first pick", 16, {P(0, 0), R, P(0, 1), R, P(0, 0)}, {}, TVerdict::None, {}, -1, -1, 15},
    {"a removed cell as second pick leaves the first up", 16, {P(0, 0), R, P(0, 1), R, P(0, 2), R, P(0, 0), R}, {},
     TVerdict::None, {{0, 2}}, 2, -1, 15},
    {"a press beside the grid picks nothing", 16, {P(8, 0)}, {}, TVerdict::None, {}, -1, -1, 16},
    {"nor one below it", 16, {P(0, 4)}, {}, TVerdict::None, {}, -1, -1, 16},
    {"nor one left of it", 16, {P(-1, 0)}, {}, TVerdict::None, {}, -1, -1, 16},
    // With no release between them (it went to another control), a third
    // press replaces the second pick and leaves the replaced card up.
    {"a press while two are up replaces the second", 16, {P(0, 0), R, P(0, 2), P(1, 0)}, {{1, 0}}, TVerdict::None,
     {{0, 0}, {0, 2}, {1, 0}}, 1, 3, 16},
    {"two empty cells are no pair", 3, {P(2, 0), R, P(2, 1), R}, {}, TVerdict::Mismatch, {}, -1, -1, 3},
};

TEST(RulesMoves, EachStepChangesJudgesAndReportsWhatItDid) {
  for (const TMoveCase& k : kMoves) {
    SCOPED_TRACE(k.Name);
    TMemoryRules rules;
    TInOrder random;
    rules.Deal(k.Pictures, random);
    TOutcome last;
    for (const TStep& s : k.Steps) last = s.Release ? rules.Release() : rules.Press(s.Cell.Col, s.Cell.Row);
    EXPECT_EQ(Changed(last), k.Changed);
    EXPECT_EQ(last.Verdict, k.Verdict);
    EXPECT_FALSE(last.GameOver);
    EXPECT_FALSE(last.DealWanted);
    EXPECT_EQ(FaceUp(rules), k.Up);
    EXPECT_EQ(rules.FirstPick().Value, k.First);
    EXPECT_EQ(rules.SecondPick().Value, k.Second);
    EXPECT_EQ(rules.PairsLeft(), k.PairsLeft);
  }
}

// The owner tells of the end between Judge and EndMove: the picks still stand
// then, and nothing may judge the last pair a second time.
TEST(RulesEnd, TheLastPairEndsTheGameAndTheNextPressAsksForADeal) {
  TMemoryRules rules;
  TInOrder random;
  rules.Deal(16, random);
  for (int32_t p = 1; p <= 16; ++p) {
    SCOPED_TRACE(p);
    const int32_t col = (p - 1) / 2, row = 2 * ((p - 1) % 2);
    rules.Press(col, row);
    rules.Release();
    rules.Press(col, row + 1);
    ASSERT_EQ(rules.Verdict(), TVerdict::Pair);
    const TOutcome judged = rules.Judge();
    EXPECT_EQ(judged.Verdict, TVerdict::Pair);
    EXPECT_EQ(judged.GameOver, p == 16);
    EXPECT_EQ(rules.At(col, row).Tile(), board::TCell::kNoTile);
    if (p < 16) rules.EndMove();
  }
  EXPECT_EQ(rules.PairsLeft(), 0);
  EXPECT_EQ(rules.FirstPick().Value, 16) << "the picks stand until the move ends";
  EXPECT_EQ(rules.Verdict(), TVerdict::None) << "the last pair is judged once";
  EXPECT_EQ(rules.Judge().ChangedCount, 0);
  rules.EndMove();
  EXPECT_EQ(rules.FirstPick().Value, TCellPick::kNone);

  const TOutcome press = rules.Press(3, 1);
  EXPECT_TRUE(press.DealWanted);
  EXPECT_EQ(press.ChangedCount, 0) << "the press that asks for a deal picks nothing";
  EXPECT_EQ(rules.FirstPick().Value, TCellPick::kNone);
}

TEST(RulesEnd, ABoardNeverDealtJudgesNothingAndAsksForADeal) {
  TMemoryRules rules;
  EXPECT_EQ(rules.Release().Verdict, TVerdict::None);
  EXPECT_EQ(rules.SecondPick().Value, 0) << "the picks hold zeros until the first deal";
  EXPECT_TRUE(rules.Press(0, 0).DealWanted);
  EXPECT_EQ(rules.At(0, 0).State, TCellState::Empty);
}

}  // namespace

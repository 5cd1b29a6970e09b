// The game's rules without a screen: the deal, the two picks of a move, the judgement of a pair.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>

namespace board {

// The random source of the deal: uniform draws, replaceable by a seeded one.
class TRandomSource {
 public:
  virtual ~TRandomSource() = default;
  // A uniform integer in 0..range-1.
  virtual int32_t Random(int32_t range) = 0;
};

// A standard generator seeded from the clock and the OS entropy source.
class TStdRandom : public TRandomSource {
 public:
  TStdRandom();
  explicit TStdRandom(uint64_t seed) : FEngine(seed) {}
  int32_t Random(int32_t range) override;

 private:
  std::mt19937_64 FEngine;
};

// One pick of the move under way, as the board publishes it.
struct TCellPick {
  static constexpr int32_t kNone = -1;
  int32_t Value = 0;  // the cell's card when picked (TCell::Card); kNone = no pick
  int32_t Col = 0;
  int32_t Row = 0;
};

enum class TCellState : uint8_t {
  Empty,  // no card: a deal of fewer pictures than pairs of cells leaves these
  FaceDown,
  FaceUp,
  Removed,  // its pair was found
};

struct TCell {
  static constexpr int32_t kBackTile = 0, kNoTile = -1;
  TCellState State = TCellState::Empty;
  int32_t Picture = 0;  // 1 and up on a card, 0 on an empty cell

  // The card as the board publishes it: the picture, 0 for none, -1 once removed.
  int32_t Card() const { return State == TCellState::Removed ? -1 : Picture; }
  // The tile of the picture strip the cell shows: the back, its face, or none once removed.
  int32_t Tile() const {
    return State == TCellState::Removed ? kNoTile : State == TCellState::FaceUp ? Picture : kBackTile;
  }
};

enum class TVerdict : uint8_t { None, Mismatch, Pair };

// What one step did, for whoever draws the board and tells of the moves.
struct TOutcome {
  struct TPlace {
    int32_t Col = 0, Row = 0;
    friend bool operator==(const TPlace&, const TPlace&) = default;
  };
  std::array<TPlace, 2> Changed{};  // the cells whose tile changed, in this order
  int32_t ChangedCount = 0;
  TVerdict Verdict = TVerdict::None;  // the judgement carried out
  bool GameOver = false;              // the last pair has just left the board
  bool DealWanted = false;            // a press with no pair left: it deals, and picks nothing
};

class TMemoryRules {
 public:
  static constexpr int32_t kCols = 8;
  static constexpr int32_t kRows = 4;
  static constexpr int32_t kMaxPictures = kCols * kRows / 2;

  // The cells are stored column by column: the four of a column are neighbours.
  static constexpr size_t Index(int32_t Col, int32_t Row) { return size_t(Col * kRows + Row); }
  static constexpr bool InGrid(int32_t Col, int32_t Row) { return Col >= 0 && Col < kCols && Row >= 0 && Row < kRows; }

  // A new game of that many pairs (at most kMaxPictures; none below 1), all
  // face down, with no pick. Every cell changes.
  void Deal(int32_t Pictures, TRandomSource& Random);
  // A press on a cell. With no pair left it only asks for a deal, wherever it
  // lands; outside the grid it picks nothing.
  TOutcome Press(int32_t Col, int32_t Row);

  // A release takes three steps, so that its owner can tell of the verdict
  // while both faces still show, and of the end while the picks still stand.
  TVerdict Verdict() const;  // what Judge would decide; changes nothing
  TOutcome Judge();          // a pair leaves the board, a mismatch turns face down
  void EndMove();            // the picks are cleared
  // The three at once, for a caller with nothing to tell in between.
  TOutcome Release();

  const TCell& At(int32_t Col, int32_t Row) const { return FCells[Index(Col, Row)]; }
  const TCellPick& FirstPick() const { return FFirstPick; }
  const TCellPick& SecondPick() const { return FSecondPick; }
  int32_t PairsLeft() const { return FPairsLeft; }

 private:
  void PlaceCard(int32_t Picture, TRandomSource& Random);
  void Change(TOutcome& Outcome, int32_t Col, int32_t Row, TCellState State);

  std::array<TCell, size_t(kCols * kRows)> FCells{};
  // Before the first deal the picks hold zeros, as the board has always published them.
  TCellPick FFirstPick;
  TCellPick FSecondPick;
  int32_t FPairsLeft = 0;
};

}  // namespace board

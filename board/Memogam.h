// The memory board: deal, two picks per move, judgement, events, painting from a picture strip, keyboard play.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>

#include "platform/ui/controls.h"
#include "platform/ui/layout.h"

namespace board {

struct TCellPick {
  int32_t Value = 0;  // the cell's card when picked; -1 = no pick
  int32_t Col = 0;
  int32_t Row = 0;
};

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

class TMemoryGame : public plat::TCustomControl {
 public:
  static constexpr int32_t kCols = 8;
  static constexpr int32_t kRows = 4;
  static constexpr int32_t kCellWidth = 80;
  static constexpr int32_t kCellHeight = 70;
  static constexpr int32_t kMaxPictures = kCols * kRows / 2;

  explicit TMemoryGame(plat::TComponent* AOwner);
  ~TMemoryGame() override;

  // Published, in this order.
  plat::TBitmap& Pictures() { return *FPictures; }
  void SetPictures(const plat::TBitmap* value);
  void SetPictures(plat::TBitmap&& value);
  int32_t PictureCount() const { return FPictureCount; }
  void SetPictureCount(int32_t value);
  plat::TNotifyEvent OnNewGame;
  plat::TNotifyEvent OnBadMove;
  plat::TNotifyEvent OnGoodMove;
  plat::TNotifyEvent OnEndOfGame;

  void Loaded() override;
  void NewGame();
  void Paint() override;
  void MouseDown(plat::TMouseButton Button, plat::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(plat::TMouseButton Button, plat::TShiftState Shift, int32_t X, int32_t Y) override;
  // The keyboard: the arrows, Home and End move a cell cursor over the cards in
  // play; space or Enter down is a press on its cell, up the release.
  void KeyDown(uint16_t& Key, plat::TShiftState Shift) override;
  void KeyUp(uint16_t& Key, plat::TShiftState Shift) override;
  bool WantsKey(uint16_t Key) const override;
  void WndProc(plat::TMessage& m) override;

  // For tests: the deal's random source (the board keeps it).
  void SetRandomSource(std::unique_ptr<TRandomSource> source) { FRandom = std::move(source); }
  int32_t Card(int32_t col, int32_t row) const { return FCards[size_t(col * kRows + row)]; }
  int32_t Shown(int32_t col, int32_t row) const { return FShown[size_t(col * kRows + row)]; }
  int32_t PairsLeft() const { return FPairsLeft; }
  const TCellPick& FirstPick() const { return FFirstPick; }
  const TCellPick& SecondPick() const { return FSecondPick; }
  int32_t CursorCol() const { return FCursorCol; }
  int32_t CursorRow() const { return FCursorRow; }
  bool CursorShown() const { return FCursorShown; }

  static const plat::TClassInfo& ClassInfo();

 private:
  void PlaceCard(int32_t Value);
  void ShowCell(int32_t Col, int32_t Row, int32_t Value);
  static plat::TRect CellRect(int32_t Col, int32_t Row);
  void InvalidateCell(int32_t Col, int32_t Row);
  bool InPlay(int32_t Col, int32_t Row) const { return FCards[size_t(Col * kRows + Row)] >= 0; }
  // The two-pick protocol, whether the mouse or the keyboard drives it.
  void Press(int32_t Col, int32_t Row);
  void Release();
  void MoveCursor(int32_t Col, int32_t Row);
  void ShowCursor(bool Shown);
  // The first cell in play from one cell to another (numbered row by row), by steps; -1 for none.
  int32_t NextInPlay(int32_t From, int32_t Step, int32_t To) const;
  void PaintCursor();

  std::array<int32_t, kCols * kRows> FCards{};
  std::array<int32_t, kCols * kRows> FShown{};
  std::unique_ptr<plat::TBitmap> FPictures;
  int32_t FPictureCount = 0;
  TCellPick FFirstPick;
  TCellPick FSecondPick;
  int32_t FPairsLeft = 0;
  bool FDealt = false;
  uint64_t FDeals = 0;  // counts deals, so a move can tell that a handler dealt again
  std::unique_ptr<TRandomSource> FRandom;
  int32_t FCursorCol = 0;
  int32_t FCursorRow = 0;
  bool FCursorShown = false;  // only once the keyboard has been used, until the mouse is
  uint32_t FKeysHeld = 0;     // space and Enter whose press the board took, for their release
};

}  // namespace board

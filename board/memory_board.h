// The memory board as a control: the rules' events, painting from a picture strip, mouse and keyboard play.
#pragma once

#include <cstdint>
#include <memory>

#include "board/rules.h"
#include "platform/ui/controls.h"
#include "platform/ui/layout.h"

namespace board {

class TMemoryGame : public plat::TCustomControl {
 public:
  static constexpr int32_t kCols = TMemoryRules::kCols;
  static constexpr int32_t kRows = TMemoryRules::kRows;
  static constexpr int32_t kCellWidth = 80;
  static constexpr int32_t kCellHeight = 70;
  static constexpr int32_t kMaxPictures = TMemoryRules::kMaxPictures;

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
  // Reached by Tab, the board shows where the keyboard is at once.
  void FocusedByTab() override { ShowCursor(true); }
  // A screen reader's view: the board, and its 32 cards in rows and columns,
  // each named by its place and what it shows (board/card_names.h); the
  // card under the keyboard's cursor has the focus. A card's action plays
  // it as Space does, its focus moves the cursor there.
  void DescribeAccess(plat::TAccessList& list, uint32_t parent) override;
  void AccessAction(uint32_t node) override;
  void AccessFocus(uint32_t node) override;

  // For tests: the deal's random source (the board keeps it).
  void SetRandomSource(std::unique_ptr<TRandomSource> source) { FRandom = std::move(source); }
  int32_t Card(int32_t col, int32_t row) const { return FRules.At(col, row).Card(); }
  int32_t Shown(int32_t col, int32_t row) const { return FRules.At(col, row).Tile(); }
  int32_t PairsLeft() const { return FRules.PairsLeft(); }
  const TCellPick& FirstPick() const { return FRules.FirstPick(); }
  const TCellPick& SecondPick() const { return FRules.SecondPick(); }
  int32_t CursorCol() const { return FCursorCol; }
  int32_t CursorRow() const { return FCursorRow; }
  bool CursorShown() const { return FCursorShown; }

  static const plat::TClassInfo& ClassInfo();

 private:
  static plat::TRect CellRect(int32_t Col, int32_t Row);
  void InvalidateCell(int32_t Col, int32_t Row);
  void InvalidateCells(const TOutcome& Outcome);
  bool InPlay(int32_t Col, int32_t Row) const { return FRules.At(Col, Row).State != TCellState::Removed; }
  // The two-pick protocol, whether the mouse or the keyboard drives it.
  void Press(int32_t Col, int32_t Row);
  void Release();
  void MoveCursor(int32_t Col, int32_t Row);
  void ShowCursor(bool Shown);
  // The first cell in play from one cell to another (numbered row by row), by steps; -1 for none.
  int32_t NextInPlay(int32_t From, int32_t Step, int32_t To) const;
  void PaintCursor();

  TMemoryRules FRules;
  std::unique_ptr<plat::TBitmap> FPictures;
  int32_t FPictureCount = 0;
  uint64_t FDeals = 0;  // counts deals, so a move can tell that a handler dealt again
  std::unique_ptr<TRandomSource> FRandom;
  int32_t FCursorCol = 0;
  int32_t FCursorRow = 0;
  bool FCursorShown = false;  // only once the keyboard has been used, until the mouse is
  uint32_t FKeysHeld = 0;     // space and Enter whose press the board took, for their release
};

}  // namespace board

// The memory board: the rules driven from the mouse or the keyboard, their events, painting.
#include "memory_board.h"

#include <utility>

#include "board/card_names.h"
#include "platform/ui/access.h"
#include "platform/ui/application.h"

namespace board {

using namespace plat;

TMemoryGame::TMemoryGame(TComponent* AOwner)
    : TCustomControl(AOwner), FPictures(std::make_unique<TBitmap>()), FRandom(std::make_unique<TStdRandom>()) {
  SetTabStop(true);
}

TMemoryGame::~TMemoryGame() = default;

void TMemoryGame::SetPictures(const TBitmap* value) {
  FPictures->Assign(value);
  Invalidate();
}

void TMemoryGame::SetPictures(TBitmap&& value) {
  FPictures->Assign(std::move(value));
  Invalidate();
}

void TMemoryGame::SetPictureCount(int32_t value) {
  FPictureCount = value;
  Invalidate();
}

void TMemoryGame::Loaded() {
  TCustomControl::Loaded();
  NewGame();
}

void TMemoryGame::NewGame() {
  FRules.Deal(FPictureCount, *FRandom);
  ++FDeals;
  Invalidate();
  Fire(OnNewGame, this);
}

TRect TMemoryGame::CellRect(int32_t Col, int32_t Row) {
  return {Col * kCellWidth, Row * kCellHeight, Col * kCellWidth + kCellWidth, Row * kCellHeight + kCellHeight};
}

void TMemoryGame::InvalidateCell(int32_t Col, int32_t Row) {
  TRect cell = CellRect(Col, Row);
  // A tile covers its whole cell; only a removed cell needs the background.
  InvalidateRect(&cell, Shown(Col, Row) < 0);
}

void TMemoryGame::InvalidateCells(const TOutcome& Outcome) {
  for (int32_t i = 0; i < Outcome.ChangedCount; ++i) {
    const TOutcome::TPlace& cell = Outcome.Changed[size_t(i)];
    InvalidateCell(cell.Col, cell.Row);
  }
}

void TMemoryGame::Paint() {
  TCanvas& strip = FPictures->Canvas();
  for (int32_t col = 0; col < kCols; ++col)
    for (int32_t row = 0; row < kRows; ++row) {
      int32_t v = Shown(col, row);
      if (v < 0) continue;
      int32_t x = col * kCellWidth, y = row * kCellHeight;
      // A tile the strip does not hold in full shows the board's colour where it is missing.
      if ((v + 1) * kCellWidth > FPictures->Width() || FPictures->Height() < kCellHeight) {
        Canvas().Brush().SetColor(Color());
        Canvas().Brush().SetStyle(bsSolid);
        Canvas().FillRect({x, y, x + kCellWidth, y + kCellHeight});
      }
      Canvas().CopyFrom(strip, Bounds(v * kCellWidth, 0, kCellWidth, kCellHeight), x, y);
    }
  PaintCursor();
}

// A yellow frame on the cell's edge, mostly over the navy margin around the
// card, so that it stands out alike on a back, a face and an empty cell.
void TMemoryGame::PaintCursor() {
  if (!FCursorShown) return;
  constexpr int32_t w = 3;
  TRect r = CellRect(FCursorCol, FCursorRow);
  Canvas().Brush().SetColor(clYellow);
  Canvas().Brush().SetStyle(bsSolid);
  Canvas().FillRect({r.Left, r.Top, r.Right, r.Top + w});
  Canvas().FillRect({r.Left, r.Bottom - w, r.Right, r.Bottom});
  Canvas().FillRect({r.Left, r.Top + w, r.Left + w, r.Bottom - w});
  Canvas().FillRect({r.Right - w, r.Top + w, r.Right, r.Bottom - w});
}

// ---- the two-pick protocol ----

void TMemoryGame::Press(int32_t Col, int32_t Row) {
  const TOutcome outcome = FRules.Press(Col, Row);
  InvalidateCells(outcome);
  if (outcome.DealWanted) NewGame();
}

void TMemoryGame::Release() {
  const TVerdict verdict = FRules.Verdict();
  if (verdict == TVerdict::None) return;
  // The second card reaches a reader while it is up, as a player's finger
  // would show it: a key's press and release may be read together, with no
  // paint between them.
  if (Application && Application->Backend().WantsAccessibility()) Application->UpdateAccess();
  const uint64_t deal = FDeals;
  const int32_t first = FRules.FirstPick().Value, second = FRules.SecondPick().Value;
  // Both faces still show while the verdict is told.
  Fire(verdict == TVerdict::Pair ? OnGoodMove : OnBadMove, this);
  // A handler that dealt again owns the board now: the old move is void.
  if (FDeals != deal) return;
  const TOutcome outcome = FRules.Judge();
  InvalidateCells(outcome);
  // A reader hears what the move came to (made only when one listens).
  if (Application && Application->Backend().WantsAccessibility())
    Application->Announce(this, MoveOutcome(first, second, verdict == TVerdict::Pair, FRules.PairsLeft()));
  if (outcome.GameOver) {
    Fire(OnEndOfGame, this);
    if (FDeals != deal) return;
  }
  FRules.EndMove();
}

// ---- the mouse ----

void TMemoryGame::MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  // The mouse takes over from the keyboard: the cursor hides and follows the press.
  SetFocus();
  ShowCursor(false);
  // Only the 8 x 4 grid takes picks; a larger board ignores presses beyond it.
  bool inGrid = X >= 0 && Y >= 0 && X / kCellWidth < kCols && Y / kCellHeight < kRows;
  if (inGrid) MoveCursor(X / kCellWidth, Y / kCellHeight);
  Press(inGrid ? X / kCellWidth : -1, inGrid ? Y / kCellHeight : -1);
}

void TMemoryGame::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) { Release(); }

// ---- the keyboard ----

namespace {

// The keys that press and release on the cursor's cell, one bit each.
uint32_t PressKeyBit(uint16_t Key) { return Key == VK_SPACE ? 1u : Key == VK_RETURN ? 2u : 0u; }

}  // namespace

bool TMemoryGame::WantsKey(uint16_t Key) const {
  // The arrows and Enter play on the board rather than move the focus or click a default button.
  return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN || Key == VK_RETURN;
}

void TMemoryGame::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Shift & (ssAlt | ssCtrl)) return;
  if (uint32_t bit = PressKeyBit(Key)) {
    // A held key repeats its down: only the first is a press.
    if (FKeysHeld & bit) return;
    FKeysHeld |= bit;
    ShowCursor(true);
    Press(FCursorCol, FCursorRow);
    return;
  }
  // Left and Right go through the cards in play row by row, so that each can be
  // reached however the removed cells lie; Up and Down stay in the column.
  const int32_t here = FCursorRow * kCols + FCursorCol, last = kCols * kRows - 1;
  int32_t cell = -1;
  switch (Key) {
    case VK_LEFT: cell = NextInPlay(here - 1, -1, 0); break;
    case VK_RIGHT: cell = NextInPlay(here + 1, 1, last); break;
    case VK_UP: cell = NextInPlay(here - kCols, -kCols, FCursorCol); break;
    case VK_DOWN: cell = NextInPlay(here + kCols, kCols, last - kCols + 1 + FCursorCol); break;
    case VK_HOME: cell = NextInPlay(0, 1, last); break;
    case VK_END: cell = NextInPlay(last, -1, 0); break;
    default: return;
  }
  // The first arrow only shows where the cursor is; Home and End go at once.
  if (cell >= 0 && (FCursorShown || Key == VK_HOME || Key == VK_END)) MoveCursor(cell % kCols, cell / kCols);
  ShowCursor(true);
}

void TMemoryGame::KeyUp(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  uint32_t bit = PressKeyBit(Key);
  if (!(FKeysHeld & bit)) return;
  FKeysHeld &= ~bit;
  Release();
}

int32_t TMemoryGame::NextInPlay(int32_t From, int32_t Step, int32_t To) const {
  for (int32_t cell = From; Step > 0 ? cell <= To : cell >= To; cell += Step)
    if (InPlay(cell % kCols, cell / kCols)) return cell;
  return -1;
}

void TMemoryGame::MoveCursor(int32_t Col, int32_t Row) {
  if (Col == FCursorCol && Row == FCursorRow) return;
  if (FCursorShown) InvalidateCell(FCursorCol, FCursorRow);
  FCursorCol = Col;
  FCursorRow = Row;
  if (FCursorShown) InvalidateCell(Col, Row);
}

void TMemoryGame::ShowCursor(bool Shown) {
  if (Shown == FCursorShown) return;
  FCursorShown = Shown;
  InvalidateCell(FCursorCol, FCursorRow);
}

void TMemoryGame::WndProc(TMessage& m) {
  TCustomControl::WndProc(m);
  // The cursor is a cue of the keyboard's focus: it goes when another control takes it.
  if (m.Msg == CM_FOCUSCHANGED && reinterpret_cast<TWinControl*>(m.LParam) != this) ShowCursor(false);
}

const TClassInfo& TMemoryGame::ClassInfo() {
  static const TClassInfo info{
      "TMemoryGame",
      [](TComponent* owner) -> TComponent* { return new TMemoryGame(owner); },
      Props({ControlProps(),
             {Published<TMemoryGame>("Pictures", [](TMemoryGame* self, const TPropValue& v) {
                 TBitmap bmp;
                 LoadBitmapValue(bmp, v);
                 self->SetPictures(std::move(bmp));
               }),
              Published<TMemoryGame>("PictureCount", [](TMemoryGame* self, const TPropValue& v) { self->SetPictureCount(int32_t(AsInt(v))); }),
              PublishedEvent<TMemoryGame, &TMemoryGame::OnNewGame>("OnNewGame"),
              PublishedEvent<TMemoryGame, &TMemoryGame::OnBadMove>("OnBadMove"),
              PublishedEvent<TMemoryGame, &TMemoryGame::OnGoodMove>("OnGoodMove"),
              PublishedEvent<TMemoryGame, &TMemoryGame::OnEndOfGame>("OnEndOfGame"),
              Published<TMemoryGame>("Color", [](TMemoryGame* self, const TPropValue& v) { self->SetColor(AsColor(v)); }),
              Published<TMemoryGame>("TabOrder", [](TMemoryGame* self, const TPropValue& v) { self->SetTabOrder(int(AsInt(v))); }),
              Published<TMemoryGame>("TabStop", [](TMemoryGame* self, const TPropValue& v) { self->SetTabStop(AsBool(v)); })}})};
  return info;
}

// ---- a screen reader's view ----

void TMemoryGame::DescribeAccess(TAccessList& list, uint32_t parent) {
  const uint32_t id = AccessId(1 + kCols * kRows);
  const bool focused = Focused();
  list.Add(*this, id, parent, TAccessRole::Board, "Cartes", asFocusable, ClientRect());
  for (int32_t row = 0; row < kRows; ++row)
    for (int32_t col = 0; col < kCols; ++col) {
      const TCell& cell = FRules.At(col, row);
      uint32_t states = asFocusable;
      if (cell.State == TCellState::Removed || cell.State == TCellState::Empty) states |= asGone;
      if (cell.State == TCellState::FaceUp) states |= asPressed;
      if (focused && col == FCursorCol && row == FCursorRow) states |= asFocused;
      TAccessNode& n = list.Add(*this, id + 1 + uint32_t(row * kCols + col), id, TAccessRole::Card,
                                CardName(col, row, cell), states, CellRect(col, row), "Retourner");
      n.Row = row + 1;
      n.Column = col + 1;
    }
}

void TMemoryGame::AccessFocus(uint32_t node) {
  if (!CanFocus()) return;
  SetFocus();
  const uint32_t base = AccessId(1 + kCols * kRows);
  if (node <= base) return;
  const int32_t cell = int32_t(node - base - 1);
  MoveCursor(cell % kCols, cell / kCols);
  ShowCursor(true);
}

void TMemoryGame::AccessAction(uint32_t node) {
  const uint32_t base = AccessId(1 + kCols * kRows);
  if (node <= base || !CanFocus()) return;
  AccessFocus(node);
  // Space's press and release on the card.
  Press(FCursorCol, FCursorRow);
  Release();
}

}  // namespace board

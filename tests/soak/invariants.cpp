// The soak's invariants: the board's rules, the two windows, the pop-ups, the pixels.
#include "invariants.h"

#include <cstdio>

#include "driver.h"
#include "platform/ui/hints.h"
#include "platform/ui/menus.h"

namespace soak {

using namespace plat;
using board::TMemoryGame;

namespace {

std::string Cell(const char* what, int32_t col, int32_t row) {
  char line[96];
  std::snprintf(line, sizeof line, "%s at cell (%d,%d)", what, col, row);
  return line;
}

// Column by column: cell (2,1) is slot 9 and (7,3) is slot 31, the last. FCards, FStranded and the
// Shown of a view share this order.
int32_t Index(int32_t col, int32_t row) { return col * 4 + row; }

}  // namespace

// Must run again for each new program. The deals are read here so that the one made while the
// program was built does not pass for a new deal at the first check.
void TChecker::Start(TProgram& p) {
  TMemoryGame& board = *p.Board();
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r) FCards[size_t(Index(c, r))] = board.Card(c, r);
  FStranded.fill(false);
  FSecond = board.SecondPick();
  FDeals = p.Deals();
  // Presses made in an earlier program are forgotten, so a release arriving after a restart is not
  // held to them.
  FClosingButtons = 0;
  FUntouched = false;
}

// Runs before the event is applied, because afterwards the menu is already closed and the board
// may have changed.
void TChecker::Before(TProgram& p, THeadlessBackend& b, const TStep& s) {
  FUntouched = false;
  if (s.Kind != TStep::Input) return;
  const TInputEvent& e = s.Event;
  // One bit per button, so button 0 gives 1 and button 2 gives 4, and the releases of several held
  // buttons are told apart.
  const uint32_t bit = 1u << e.Button;
  if (e.Kind == TInputEvent::MouseDown) {
    TMenuWindow* menu = MenuWindow();
    if (!menu || !menu->Visible()) return;
    TPoint o = b.WindowPosition(menu->WindowId());
    // A press on the menu itself does not merely close it, so nothing is demanded of the board.
    if (Bounds(o.X, o.Y, menu->Width(), menu->Height()).Contains(e.ScreenX, e.ScreenY)) return;
    FClosingButtons |= bit;
  } else if (e.Kind == TInputEvent::MouseUp && (FClosingButtons & bit)) {
    FClosingButtons &= ~bit;
  } else {
    return;
  }
  FUntouched = true;
  FBefore = View(p);
}

TChecker::TBoardView TChecker::View(TProgram& p) {
  TMemoryGame& board = *p.Board();
  TBoardView v;
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r) v.Shown[size_t(Index(c, r))] = board.Shown(c, r);
  v.First = board.FirstPick().Value;
  v.Second = board.SecondPick().Value;
  v.PairsLeft = board.PairsLeft();
  v.Deals = p.Deals();
  return v;
}

std::string TChecker::CheckUntouched(TProgram& p, THeadlessBackend& b) {
  if (!FUntouched) return {};
  // The deal count is part of the view: a fresh deal of hidden cards could look the same cell by
  // cell.
  if (!(View(p) == FBefore)) return "a press that closed the menu, or its release, reached the board";
  // The run empties Opened after each event, so a link found here was opened by this one.
  if (!b.Opened.empty()) return "a press that closed the menu, or its release, opened the link";
  return {};
}

std::string TChecker::Check(TProgram& p, THeadlessBackend& b) {
  // The board goes first: it keeps every shown value within -1 to 16, which CheckScreen then uses
  // as an offset into the pictures. It also updates what the next check compares with, so it runs
  // once per event.
  std::string failure = CheckBoard(p);
  if (failure.empty()) failure = CheckUntouched(p, b);
  if (failure.empty()) failure = CheckWindows(p, b);
  if (failure.empty()) failure = CheckScreen(p, b);
  return failure;
}

std::string TChecker::CheckBoard(TProgram& p) {
  TMemoryGame& board = *p.Board();
  const bool dealt = p.Deals() != FDeals;
  FDeals = p.Deals();
  if (dealt) FStranded.fill(false);
  // The picks are set against FSecond, the second pick after the previous event. If that was
  // (2,1), the pick is now (5,0) and (2,1) still shows its card, slot 9 is marked stranded.
  const board::TCellPick &first = board.FirstPick(), &second = board.SecondPick();
  // A second pick that another press replaced leaves its card up.
  if (!dealt && FSecond.Value > 0 && (FSecond.Col != second.Col || FSecond.Row != second.Row || second.Value < 0) &&
      board.Shown(FSecond.Col, FSecond.Row) > 0)
    FStranded[size_t(Index(FSecond.Col, FSecond.Row))] = true;
  FSecond = second;

  // Seventeen slots let pictures 1 to 16 index directly; slot 0 stays unused.
  std::array<int, 17> count{};
  int faceUpPicks = 0;
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r) {
      const int32_t card = board.Card(c, r), shown = board.Shown(c, r);
      int32_t& before = FCards[size_t(Index(c, r))];
      if (card < -1 || card > 16) return Cell("a card out of range", c, r);
      if (card == -1 && shown != -1) return Cell("a removed cell that still shows something", c, r);
      // A cell holding card 7 may show 0 or 7; even -1 is refused while the card is in play.
      if (card >= 0 && shown != 0 && shown != card) return Cell("a cell showing another card than its own", c, r);
      if (!dealt && before == -1 && card != -1) return Cell("a removed cell back in play without a deal", c, r);
      // Without a deal a card may only stay or be removed: 7 may become -1 but not 9.
      if (!dealt && before > 0 && card != before && card != -1) return Cell("a card that changed without a deal", c, r);
      before = card;
      if (card > 0) ++count[size_t(card)];
      bool& stranded = FStranded[size_t(Index(c, r))];
      // The mark ends as soon as the face is gone, so it cannot excuse the same cell turning up
      // later.
      if (shown <= 0) stranded = false;
      if (shown <= 0) continue;
      bool picked = (first.Value > 0 && first.Col == c && first.Row == r) ||
                    (second.Value > 0 && second.Col == c && second.Row == r);
      if (picked)
        ++faceUpPicks;
      else if (!stranded)
        return Cell("a card face up that is not a pick", c, r);
    }
  if (faceUpPicks > 2) return "more than two picks face up";
  int cardsInPlay = 0;
  for (size_t card = 1; card < count.size(); ++card) {
    if (count[card] != 0 && count[card] != 2)
      return "picture " + std::to_string(card) + " on " + std::to_string(count[card]) + " cells";
    cardsInPlay += count[card];
  }
  // With 13 pairs left, 26 cells must hold a picture.
  if (board.PairsLeft() * 2 != cardsInPlay)
    return "pairs left " + std::to_string(board.PairsLeft()) + " but " + std::to_string(cardsInPlay) + " cards in play";
  // The converse of the loop above: there a face-up card needs a pick or a mark, here a pick needs
  // its card face up.
  for (const board::TCellPick* pick : {&first, &second})
    if (pick->Value > 0 && (board.Card(pick->Col, pick->Row) != pick->Value || board.Shown(pick->Col, pick->Row) != pick->Value))
      return Cell("a pick that its cell does not show", pick->Col, pick->Row);
  if (board.CursorCol() < 0 || board.CursorCol() >= 8 || board.CursorRow() < 0 || board.CursorRow() >= 4)
    return "the cursor left the grid";
  return {};
}

std::string TChecker::CheckWindows(TProgram& p, THeadlessBackend& b) {
  TForm* main = p.Main();
  TForm* end = p.End();
  if (main->Visible() == end->Visible()) return main->Visible() ? "both windows are shown" : "no window is shown";
  for (TForm* f : {main, end}) {
    // A hidden form may have no window at all; a shown one must have one.
    auto* w = b.Window(f->WindowId());
    if (f->Visible() && (!w || !w->Visible)) return "a shown form whose window is hidden";
    if (!f->Visible() && w && w->Visible) return "a hidden form whose window shows";
  }
  if (TMenuWindow* menu = MenuWindow(); menu && menu->Visible()) {
    TControl* owner = menu->Menu() ? menu->Menu()->PopupComponent() : nullptr;
    TForm* form = owner ? GetParentForm(owner) : nullptr;
    if (!form || !form->Visible()) return "a pop-up menu open for a window that is not shown";
  }
  if (THintWindow* hint = HintWindow(); hint && hint->Visible()) {
    TForm* form = hint->HintControl() ? GetParentForm(hint->HintControl()) : nullptr;
    if (!form || !form->Visible()) return "a hint left on a window that is not shown";
  }
  if (!b.MessageBoxes.empty()) return "a message box: " + b.MessageBoxes.back().second;
  return {};
}

// Two pixels of each cell, as the screen shows them: the middle of the tile
// and a corner where the cursor's frame is drawn.
std::string TChecker::CheckScreen(TProgram& p, THeadlessBackend& b) {
  TForm* main = p.Main();
  if (!main->Visible()) return {};
  TMemoryGame& board = *p.Board();
  // The window is not tested for null because CheckWindows has already found one for a visible
  // form.
  const TSurface& screen = b.Window(main->WindowId())->Screen;
  const TSurface& strip = board.Pictures().Surface();
  TPoint origin = board.FormOrigin();
  const TPixel empty = ColorToPixel(board.Color()), frame = ColorToPixel(clYellow);
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r) {
      const int32_t shown = board.Shown(c, r);
      const bool cursor = board.CursorShown() && board.CursorCol() == c && board.CursorRow() == r;
      for (TPoint at : {TPoint{40, 35}, TPoint{1, 1}}) {
        // The pictures lie side by side, 80 pixels each: the middle of picture 3 is at x = 280.
        TPixel want = shown < 0 ? empty : strip.At(shown * 80 + at.X, at.Y);
        if (cursor && at.X == 1) want = frame;
        // The middle of cell (2,1) lies 200 across and 105 down from the board's origin, plus the
        // window's frame.
        int32_t x = origin.X + c * 80 + at.X + main->FrameWidth(), y = origin.Y + r * 70 + at.Y + main->FrameWidth();
        if (screen.At(x, y) != want) return Cell(cursor ? "the screen misses the cursor or the card" : "the screen shows a stale cell", c, r);
      }
    }
  return {};
}

}  // namespace soak

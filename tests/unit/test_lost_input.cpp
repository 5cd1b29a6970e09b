// Input the system takes away from the game: a press whose release never comes, keys
// held while the keyboard goes elsewhere, pop-ups closed by the system, keys with Alt.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "fixture.h"
#include "game.h"
#include "platform/ui/hints.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace plat;
using testutil::HeadlessTest;

struct TCell {
  int Col, Row;
};

class LostInputTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testutil::StartGame(*App);
    Board = app::Form1->MemoryGame1;
  }

  static TPoint Centre(TCell c) { return {6 + c.Col * 80 + 40, 136 + c.Row * 70 + 35}; }
  void PressCell(TCell c) {
    Move(app::Form1, Centre(c).X, Centre(c).Y);
    Press(app::Form1, Centre(c).X, Centre(c).Y);
  }
  void PickCell(TCell c) {
    PressCell(c);
    Release(app::Form1, Centre(c).X, Centre(c).Y);
  }
  void Send(TInputEvent::TKind kind) {
    TInputEvent e;
    e.Kind = kind;
    Backend.Push(e);
    App->ProcessMessages();
  }

  // Three cells holding three different cards.
  std::vector<TCell> Strangers() {
    std::vector<TCell> cells;
    std::vector<int> seen;
    for (int c = 0; c < 8 && cells.size() < 3; ++c)
      for (int r = 0; r < 4 && cells.size() < 3; ++r)
        if (std::find(seen.begin(), seen.end(), Board->Card(c, r)) == seen.end()) {
          seen.push_back(Board->Card(c, r));
          cells.push_back({c, r});
        }
    return cells;
  }

  bool FaceDown(TCell c) { return Board->Shown(c.Col, c.Row) == 0; }

  void FinishGame() {
    std::map<int, std::vector<TCell>> where;
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 4; ++r) where[Board->Card(c, r)].push_back({c, r});
    for (auto& [card, cells] : where) {
      PickCell(cells[0]);
      PickCell(cells[1]);
    }
  }

  board::TMemoryGame* Board = nullptr;
};

// Turn a card, hold the button on a second, and the system takes the pointer
// (its window menu, a move): the second card is judged as on a release outside,
// and the next press starts a new move.
TEST_F(LostInputTest, APressWhoseCaptureIsTakenEndsAsAReleaseOutside) {
  std::vector<TCell> cells = Strangers();
  PickCell(cells[0]);
  PressCell(cells[1]);
  ASSERT_FALSE(FaceDown(cells[1]));
  Send(TInputEvent::CaptureLost);
  EXPECT_TRUE(FaceDown(cells[0]));
  EXPECT_TRUE(FaceDown(cells[1]));
  EXPECT_EQ(Board->FirstPick().Value, -1);
  EXPECT_EQ(App->CaptureControl(), nullptr);
  // The release that the system kept, if it ever comes, judges nothing more.
  Release(app::Form1, Centre(cells[1]).X, Centre(cells[1]).Y);
  PickCell(cells[2]);
  EXPECT_FALSE(FaceDown(cells[2]));
  EXPECT_TRUE(FaceDown(cells[1]));
  EXPECT_EQ(Board->FirstPick().Col, cells[2].Col);
  EXPECT_EQ(Board->FirstPick().Row, cells[2].Row);
}

// A button pressed and then robbed of its release does not click.
TEST_F(LostInputTest, AButtonWhosePressIsLostDoesNotClick) {
  FinishGame();
  ASSERT_TRUE(app::Form2->Visible());
  const int32_t x = 47 + 72, y = 192 + 16;  // "Rejouer une partie"
  Move(app::Form2, x, y);
  Press(app::Form2, x, y);
  Send(TInputEvent::CaptureLost);
  Release(app::Form2, x, y);
  EXPECT_TRUE(app::Form2->Visible());
  EXPECT_EQ(Board->PairsLeft(), 0);
}

// Space held on a card while another program takes the keyboard: the move is
// judged then, and the key's later repeats and release do nothing more.
TEST_F(LostInputTest, KeysHeldWhenTheKeyboardGoesElsewhereEndAsReleased) {
  std::vector<TCell> cells = Strangers();
  PickCell(cells[0]);
  // The first arrow shows the cursor on the picked cell, the second moves it on.
  KeyDown(VK_RIGHT);
  KeyUp(VK_RIGHT);
  KeyDown(VK_RIGHT);
  KeyUp(VK_RIGHT);
  KeyDown(VK_SPACE);
  ASSERT_GE(Board->SecondPick().Value, 0);
  const TCell second{Board->SecondPick().Col, Board->SecondPick().Row};
  Send(TInputEvent::KeysReleased);
  EXPECT_EQ(Board->FirstPick().Value, -1);
  EXPECT_EQ(Board->SecondPick().Value, -1);
  // Judged: gone when it made the pair (the cursor's next card may be the
  // first one's twin), else face down, never left face up while in play.
  EXPECT_TRUE(Board->Card(second.Col, second.Row) == -1 || FaceDown(second));
  KeyDown(VK_SPACE, 0, true);
  KeyUp(VK_SPACE);
  EXPECT_EQ(Board->FirstPick().Value, -1);
}

// Keys with Alt are the system's and the accelerators': Alt+Space opens the
// window's menu and never presses the focused button.
TEST_F(LostInputTest, KeysWithAltNeverReachTheFocusedButton) {
  struct TCase {
    const char* Name;
    uint16_t Key;
    uint32_t Shift;
  } cases[] = {
      {"Alt+Space", VK_SPACE, ssAlt}, {"Alt+Shift+Space", VK_SPACE, ssAlt | ssShift}, {"Alt+Enter", VK_RETURN, ssAlt}};
  FinishGame();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(app::Form2->Visible());
    KeyDown(c.Key, c.Shift);
    for (int i = 0; i < 2; ++i) KeyDown(c.Key, c.Shift, true);
    KeyUp(c.Key, c.Shift);
    EXPECT_TRUE(app::Form2->Visible());
    EXPECT_FALSE(app::Form2->Button1->KeyLatch());
    EXPECT_EQ(Board->PairsLeft(), 0);
  }
  // Without Alt the same key still plays again.
  KeyDown(VK_SPACE);
  KeyUp(VK_SPACE);
  EXPECT_FALSE(app::Form2->Visible());
  EXPECT_EQ(Board->PairsLeft(), 16);
}

// A form with a menu on a panel and a hint on a label.
class CancelPopupsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(300, 200);
    Form->SetBounds(100, 100, 300, 200);
    Menu = new TPopupMenu(Form);
    auto* item = new TMenuItem(Menu);
    item->SetCaption("Copier");
    item->OnClick = [this](TObject*) { ++Chosen; };
    Menu->Items()->Add(item);
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(10, 10, 120, 120);
    panel->SetPopupMenu(Menu);
    auto* label = new TLabel(Form);
    label->SetParent(Form);
    label->SetAutoSize(false);
    label->SetBounds(150, 10, 120, 120);
    label->SetCaption("lien");
    label->SetHint("une adresse");
    label->SetShowHint(true);
    Form->Show();
    App->ProcessMessages();
  }

  TForm* Form = nullptr;
  TPopupMenu* Menu = nullptr;
  int Chosen = 0;
};

// Another program takes the foreground, or the window starts to move: the menu
// and the hint close, choosing nothing, and the keyboard is the window's again.
TEST_F(CancelPopupsTest, TheSystemClosesTheMenuAndTheHint) {
  Click(Form, 40, 40, 1);
  ASSERT_TRUE(Menu->IsOpen());
  TInputEvent cancel;
  cancel.Kind = TInputEvent::CancelPopups;
  Backend.Push(cancel);
  App->ProcessMessages();
  EXPECT_FALSE(Menu->IsOpen());
  EXPECT_EQ(Chosen, 0);
  EXPECT_EQ(App->ActiveForm(), Form);
  KeyDown(VK_RETURN);
  KeyUp(VK_RETURN);
  EXPECT_EQ(Chosen, 0);

  Move(Form, 170, 40);
  Advance(kHintPauseMs);
  ASSERT_TRUE(HintWindow() && HintWindow()->Visible());
  Backend.Push(cancel);
  App->ProcessMessages();
  EXPECT_FALSE(HintWindow()->Visible());
  // Resting on the same control does not bring it back at once.
  Advance(kHintPauseMs);
  EXPECT_FALSE(HintWindow()->Visible());
}

}  // namespace

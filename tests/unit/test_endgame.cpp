// The two windows together: the hand-off at the end of a game, play again, quit, closing.
#include <map>
#include <string>
#include <vector>

#include "fixture.h"
#include "game.h"

namespace {

using namespace plat;
using testutil::HeadlessTest;

class EndGameTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    testutil::StartGame(*App);
    Board = app::Form1->MemoryGame1;
  }

  // Presses and releases on a cell of the board.
  void Pick(int col, int row) {
    int x = 6 + col * 80 + 40, y = 136 + row * 70 + 35;
    Move(app::Form1, x, y);
    Press(app::Form1, x, y);
    Release(app::Form1, x, y);
  }

  int EndWindows() {
    int n = 0;
    for (TForm* f : App->Forms()) n += dynamic_cast<app::TForm2*>(f) != nullptr;
    return n;
  }

  // Finds every pair on the board and takes them all.
  void FinishGame() {
    std::map<int, std::vector<std::pair<int, int>>> where;
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 4; ++r) where[Board->Card(c, r)].push_back({c, r});
    for (auto& [card, cells] : where) {
      ASSERT_EQ(cells.size(), 2u) << card;
      Pick(cells[0].first, cells[0].second);
      Pick(cells[1].first, cells[1].second);
    }
  }

  board::TMemoryGame* Board = nullptr;
};

TEST_F(EndGameTest, LastPairHidesTheMainWindowAndShowsTheEndWindowWithoutDealing) {
  int deals = 0;
  Board->OnNewGame = [&](TObject*) { ++deals; };
  EXPECT_EQ(EndWindows(), 0);  // built when first needed
  FinishGame();
  EXPECT_FALSE(app::Form1->Visible());
  ASSERT_EQ(EndWindows(), 1);
  EXPECT_TRUE(app::Form2->Visible());
  EXPECT_FALSE(Backend.Window(app::Form1->WindowId())->Visible);
  EXPECT_TRUE(Backend.Window(app::Form2->WindowId())->Visible);
  EXPECT_EQ(deals, 0);
  EXPECT_EQ(Board->PairsLeft(), 0);
  EXPECT_EQ(Board->FirstPick().Value, -1);  // the board finished its release after the hand-off
  // The freshly shown window gives the focus to its first tab stop.
  EXPECT_EQ(app::Form2->ActiveControl(), app::Form2->Button1);
  EXPECT_TRUE(app::Form2->Button1->Focused());
}

TEST_F(EndGameTest, PlayAgainShowsTheMainWindowFirstDealsNextAndHidesLast) {
  auto cellPixels = [&](const TSurface& s, int col, int row) {
    std::vector<TPixel> px;
    for (int y = 136 + row * 70; y < 136 + (row + 1) * 70; ++y)
      for (int x = 6 + col * 80; x < 6 + (col + 1) * 80; ++x) px.push_back(s.At(x, y));
    return px;
  };
  const auto back = cellPixels(Backend.Window(app::Form1->WindowId())->Screen, 0, 0);
  FinishGame();
  std::vector<std::string> order;
  Board->OnNewGame = [&](TObject*) {
    order.push_back(std::string("deal with main ") + (app::Form1->Visible() ? "shown" : "hidden") + ", end " +
                    (app::Form2->Visible() ? "shown" : "hidden"));
  };
  app::Form2->Button1->Click();
  EXPECT_EQ(order, (std::vector<std::string>{"deal with main shown, end shown"}));
  EXPECT_FALSE(app::Form2->Visible());
  EXPECT_TRUE(app::Form1->Visible());
  EXPECT_EQ(Board->PairsLeft(), 16);
  App->ProcessMessages();
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Board->Shown(c, r), 0);
  EXPECT_FALSE(App->Terminated());
  // The main window's first picture is the new deal face down, not the emptied board.
  const TSurface& first = Backend.Window(app::Form1->WindowId())->FirstPicture;
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_EQ(cellPixels(first, c, r), back) << c << "," << r;
}

TEST_F(EndGameTest, ButtonsWorkByMouseAndKeyboard) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;  // empty: the mouse on the button
    int button;                   // 1 play again, 2 quit
  };
  const Case cases[] = {
      {"click play again", {}, 1}, {"click quit", {}, 2},        {"Enter", {VK_RETURN}, 1},
      {"space", {VK_SPACE}, 1},     {"Tab Enter", {VK_TAB, VK_RETURN}, 2}, {"Tab space", {VK_TAB, VK_SPACE}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    FinishGame();
    ASSERT_TRUE(app::Form2->Visible());
    if (c.keys.empty()) {
      Click(app::Form2, 47 + 72, (c.button == 1 ? 192 : 232) + 16);
    } else {
      for (uint16_t k : c.keys) {
        KeyDown(k);
        KeyUp(k);
      }
    }
    if (c.button == 1) {
      EXPECT_TRUE(app::Form1->Visible());
      EXPECT_FALSE(app::Form2->Visible());
      EXPECT_EQ(Board->PairsLeft(), 16);
      EXPECT_FALSE(App->Terminated());
    } else {
      EXPECT_TRUE(App->Terminated());
    }
  }
}

// A key held on the end window repeats after the main window has taken the
// keyboard: the repeats belong to the press that played again, not to the board.
TEST_F(EndGameTest, AKeyHeldToPlayAgainTurnsNoCardAndWorksAgainNextTime) {
  for (uint16_t key : {VK_RETURN, VK_SPACE}) {
    SCOPED_TRACE(key);
    for (int round = 0; round < 2; ++round) {
      FinishGame();
      ASSERT_TRUE(app::Form2->Visible());
      KeyDown(key);
      ASSERT_TRUE(app::Form1->Visible()) << "round " << round;
      for (int i = 0; i < 3; ++i) KeyDown(key, 0, true);
      KeyUp(key);
      EXPECT_EQ(Board->FirstPick().Value, -1);
      for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(Board->Shown(c, r), 0);
      EXPECT_FALSE(app::Form2->Button1->KeyLatch());
    }
  }
}

// The end window is then the only window on the screen: the desktop's close
// ends the program, as "Quitter ..." does.
TEST_F(EndGameTest, TheDesktopsCloseOfTheEndWindowEndsTheProgram) {
  FinishGame();
  DesktopClose(app::Form2);
  EXPECT_TRUE(App->Terminated());
}

TEST_F(EndGameTest, WhileTheEndWindowShowsNoPressReachesTheBoard) {
  FinishGame();
  int deals = 0;
  Board->OnNewGame = [&](TObject*) { ++deals; };
  Pick(3, 2);
  EXPECT_EQ(deals, 0);
}

// A press still queued for the hidden main window (a quick second press on the
// last card) lands where no shown window is: it must not reach the board.
TEST_F(EndGameTest, APressForTheHiddenMainWindowGoesNowhere) {
  FinishGame();
  int deals = 0;
  Board->OnNewGame = [&](TObject*) { ++deals; };
  int x = 6 + 40, y = 136 + 35;
  TPoint s = ScreenOf(app::Form1, x, y);
  TPoint o = Backend.WindowPosition(app::Form2->WindowId());
  ASSERT_FALSE(Bounds(o.X, o.Y, app::Form2->Buffer().Width, app::Form2->Buffer().Height).Contains(s.X, s.Y));
  Press(app::Form1, x, y);
  Release(app::Form1, x, y);
  EXPECT_EQ(deals, 0);
  EXPECT_EQ(App->ActiveForm(), app::Form2);
}

TEST_F(EndGameTest, TheEndWindowHasNoCaptionBarButItsDialogFrame) {
  FinishGame();
  auto* w = Backend.Window(app::Form2->WindowId());
  EXPECT_FALSE(w->Params.Decorated);
  EXPECT_EQ(app::Form2->FrameWidth(), 3);
  EXPECT_EQ(w->Params.Width, 239 + 6);
  EXPECT_EQ(w->Params.Height, 276 + 6);
  EXPECT_TRUE(w->Params.Centered);
  EXPECT_EQ(w->Screen.At(0, 0), ColorToPixel(cl3DLight));
  EXPECT_EQ(w->Screen.At(1, 1), ColorToPixel(clBtnHighlight));
  EXPECT_EQ(w->Screen.At(244, 281), ColorToPixel(cl3DDkShadow));
  EXPECT_EQ(ScreenPixel(app::Form2, 2, 2), RGBPixel(0, 0, 128));
  auto* main = Backend.Window(app::Form1->WindowId());
  EXPECT_TRUE(main->Params.Decorated);
  EXPECT_EQ(main->Params.Title, "Mirandelle");
}

TEST_F(EndGameTest, OnlyThePlayAgainCaptionBlinks) {
  FinishGame();
  int hides1 = 0, hides2 = 0;
  app::Form2->Button1->OnTextNo = [&](TObject*) { ++hides1; };
  app::Form2->CustBtn1->OnTextNo = [&](TObject*) { ++hides2; };
  Advance(3000);
  EXPECT_GE(hides1, 2);
  EXPECT_EQ(hides2, 0);
  EXPECT_EQ(app::Form2->CustBtn1->Frequence(), 800);
}

TEST_F(EndGameTest, TwoRoundTrips) {
  for (int round = 0; round < 2; ++round) {
    FinishGame();
    ASSERT_TRUE(app::Form2->Visible());
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
    ASSERT_TRUE(app::Form1->Visible());
  }
  FinishGame();
  EXPECT_EQ(EndWindows(), 1);  // the same end window each time
  Click(app::Form2, 47 + 72, 232 + 16);
  EXPECT_TRUE(App->Terminated());
}

}  // namespace

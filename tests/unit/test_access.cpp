// The game as a screen reader has it on the headless back end: the windows'
// objects, their names, states and focus, the announcements, and the
// reader's own actions, with no pixel looked at.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "board/card_names.h"
#include "fixture.h"
#include "game.h"
#include "platform/ui/access.h"

namespace {

using namespace plat;
using testutil::HeadlessTest;

class AccessTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Backend.Accessible = true;
    testutil::StartGame(*App);
    Board = app::Form1->MemoryGame1;
    for (int c = 0; c < 8; ++c)
      for (int r = 0; r < 4; ++r) Where[Board->Card(c, r)].push_back({c, r});
  }

  const TAccessNode* Find(TForm* f, const std::function<bool(const TAccessNode&)>& pred) {
    const auto& nodes = Tree(f).Nodes;
    auto it = std::find_if(nodes.begin(), nodes.end(), pred);
    return it == nodes.end() ? nullptr : &*it;
  }
  const TAccessNode& Card(int col, int row) {
    const TAccessNode* found = Find(app::Form1, [&](const TAccessNode& n) {
      return n.Role == TAccessRole::Card && n.Column == col + 1 && n.Row == row + 1;
    });
    EXPECT_TRUE(found);
    static const TAccessNode none;
    return found ? *found : none;
  }
  const TAccessNode* Named(TForm* f, TAccessRole role, const std::string& name) {
    return Find(f, [&](const TAccessNode& n) { return n.Role == role && n.Name == name; });
  }
  void Turn(std::pair<int, int> cell) { Reader(TInputEvent::AccessAction, app::Form1, Card(cell.first, cell.second).Id); }
  std::string Name(std::pair<int, int> cell, const char* shows) {
    return "Ligne " + std::to_string(cell.second + 1) + ", colonne " + std::to_string(cell.first + 1) + ", " + shows;
  }
  std::string Picture(std::pair<int, int> cell) { return board::PictureName(Board->Card(cell.first, cell.second)); }
  std::vector<std::string> Said() {
    std::vector<std::string> said;
    for (auto& [window, text] : Backend.Announced) said.push_back(text);
    Backend.Announced.clear();
    return said;
  }

  board::TMemoryGame* Board = nullptr;
  std::map<int, std::vector<std::pair<int, int>>> Where;
};

TEST_F(AccessTest, TheMainWindowReadsItsTitleTextLinkAndTheCardsFaceDown) {
  const auto& nodes = Tree(app::Form1).Nodes;
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes[0].Role, TAccessRole::Window);
  EXPECT_EQ(nodes[0].Name, "Mirandelle");
  EXPECT_TRUE(Named(app::Form1, TAccessRole::Text, "Mirandelle"));
  EXPECT_TRUE(Named(app::Form1, TAccessRole::Text, "Logiciel Freeware"));
  const TAccessNode* link = Named(app::Form1, TAccessRole::Link, "http://www.example.com/");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->Action, "Ouvrir");
  const TAccessNode* board = Named(app::Form1, TAccessRole::Board, "Cartes");
  ASSERT_TRUE(board);
  int cards = 0;
  for (const TAccessNode& n : nodes)
    if (n.Role == TAccessRole::Card) {
      ++cards;
      EXPECT_EQ(n.Parent, board->Id);
      EXPECT_EQ(n.Name, Name({n.Column - 1, n.Row - 1}, "cachée"));
      EXPECT_EQ(n.States & ~uint32_t(asFocused), uint32_t(asFocusable));
    }
  EXPECT_EQ(cards, 32);
  // The board has the keyboard: the focus is on the card under its cursor.
  EXPECT_EQ(Tree(app::Form1).Focus, Card(0, 0).Id);
  // Bounds are the window's device pixels: the second card of the second row.
  const TAccessNode& c = Card(1, 1);
  const int32_t f = app::Form1->FrameWidth();
  const TPoint o = Board->FormOrigin();
  EXPECT_EQ(c.Bounds, Bounds(o.X + f + 80, o.Y + f + 70, 80, 70));
  EXPECT_TRUE(Said().empty());
}

// A whole move after another, as the reader hears them; each row the state of
// the game after one step.
TEST_F(AccessTest, MovesAreNamedAndToldOnTheWay) {
  auto a = Where[1], b = Where[2];
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::pair<std::pair<int, int>, std::string>> names;  // what some cards read after it
    std::vector<std::string> said;
  };
  const std::string pa = Picture(a[0]), pb = Picture(b[0]);
  const Step steps[] = {
      {"first pick by the reader", [&] { Turn(a[0]); }, {{a[0], pa}, {b[0], "cachée"}}, {}},
      {"a mismatch", [&] { Turn(b[0]); }, {{a[0], "cachée"}, {b[0], "cachée"}}, {pa + ", " + pb + ", pas de paire"}},
      {"the same mismatch again, told again",
       [&] {
         Turn(a[0]);
         Turn(b[0]);
       },
       {{a[0], "cachée"}},
       {pa + ", " + pb + ", pas de paire"}},
      {"a pair",
       [&] {
         Turn(a[0]);
         Turn(a[1]);
       },
       {{a[0], "vide"}, {a[1], "vide"}, {b[0], "cachée"}},
       {pa + ", " + pa + ", paire trouvée, il reste 15 paires"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    for (const auto& [cell, shows] : s.names) EXPECT_EQ(Card(cell.first, cell.second).Name, Name(cell, shows.c_str()));
    EXPECT_EQ(Said(), s.said);
  }
  EXPECT_TRUE(Card(a[0].first, a[0].second).States & asGone);
  // The reader's last action left the focus on the card it turned.
  EXPECT_EQ(Tree(app::Form1).Focus, Card(a[1].first, a[1].second).Id);
  EXPECT_EQ(Board->PairsLeft(), 15);
}

// The second card of a move reaches the reader while it is up: before the
// move is judged, whether the reader or a held button turns it.
TEST_F(AccessTest, TheSecondCardIsNamedBeforeTheMoveIsJudged) {
  auto a = Where[3], b = Where[4];
  Turn(a[0]);
  auto& heard = Backend.AccessTrees[app::Form1->WindowId()].Heard;
  heard.clear();
  Turn(b[0]);
  EXPECT_NE(std::find(heard.begin(), heard.end(), Name(b[0], Picture(b[0]).c_str())), heard.end());
  // A press held on a card shows it to the reader until the release.
  Turn(a[0]);
  const int x = 6 + b[0].first * 80 + 40, y = 136 + b[0].second * 70 + 35;
  Move(app::Form1, x, y);
  Press(app::Form1, x, y);
  EXPECT_EQ(Card(b[0].first, b[0].second).Name, Name(b[0], Picture(b[0]).c_str()));
  EXPECT_TRUE(Card(b[0].first, b[0].second).States & asPressed);
  Release(app::Form1, x, y);
  EXPECT_EQ(Card(b[0].first, b[0].second).Name, Name(b[0], "cachée"));
  // Space pressed and released on the second card, both read in one pass
  // with no paint between them, as a fast key reaches the program.
  Turn(a[0]);
  Reader(TInputEvent::AccessFocus, app::Form1, Card(b[0].first, b[0].second).Id);
  heard.clear();
  for (TInputEvent::TKind kind : {TInputEvent::KeyDown, TInputEvent::KeyUp}) {
    TInputEvent e;
    e.Kind = kind;
    e.Key = VK_SPACE;
    Backend.Push(e);
  }
  App->ProcessMessages();
  EXPECT_NE(std::find(heard.begin(), heard.end(), Name(b[0], Picture(b[0]).c_str())), heard.end());
  EXPECT_EQ(Card(b[0].first, b[0].second).Name, Name(b[0], "cachée"));
}

TEST_F(AccessTest, TheReadersFocusMovesTheKeyboardsCursor) {
  Reader(TInputEvent::AccessFocus, app::Form1, Card(5, 2).Id);
  EXPECT_TRUE(Board->Focused());
  EXPECT_TRUE(Board->CursorShown());
  EXPECT_EQ(Board->CursorCol(), 5);
  EXPECT_EQ(Board->CursorRow(), 2);
  EXPECT_EQ(Tree(app::Form1).Focus, Card(5, 2).Id);
  // The keyboard moves on from there, and the reader's focus follows.
  KeyDown(VK_RIGHT);
  KeyUp(VK_RIGHT);
  EXPECT_EQ(Tree(app::Form1).Focus, Card(6, 2).Id);
}

// The last pair, the end window read out, play again by the reader, and the link.
TEST_F(AccessTest, TheEndWindowIsReadAndAnsweredAndTheLinkOpens) {
  const std::string last = Picture(Where[16][0]);
  for (int card = 1; card <= 16; ++card) {
    Turn(Where[card][0]);
    Turn(Where[card][1]);
  }
  const std::vector<std::string> said = Said();
  ASSERT_EQ(said.size(), 16u);
  EXPECT_EQ(said.back(), last + ", " + last + ", paire trouvée, il ne reste aucune paire");
  EXPECT_EQ(said[14].substr(said[14].size() - 16), "il reste 1 paire");
  ASSERT_TRUE(app::Form2 && app::Form2->Visible());
  EXPECT_TRUE(Named(app::Form2, TAccessRole::Text, "BRAVO !"));
  const TAccessNode* again = Named(app::Form2, TAccessRole::Button, "Rejouer une partie");
  const TAccessNode* quit = Named(app::Form2, TAccessRole::Button, "Quitter ...");
  ASSERT_TRUE(again && quit);
  EXPECT_EQ(Tree(app::Form2).Focus, again->Id);
  EXPECT_EQ(again->Action, "Appuyer");

  Reader(TInputEvent::AccessAction, app::Form2, again->Id);
  EXPECT_FALSE(app::Form2->Visible());
  ASSERT_TRUE(app::Form1->Visible());
  EXPECT_EQ(Board->PairsLeft(), 16);
  EXPECT_EQ(Card(0, 0).Name, Name({0, 0}, "cachée"));
  EXPECT_FALSE(App->Terminated());

  const TAccessNode* link = Named(app::Form1, TAccessRole::Link, "http://www.example.com/");
  ASSERT_TRUE(link);
  Reader(TInputEvent::AccessAction, app::Form1, link->Id);
  EXPECT_EQ(Backend.Opened, std::vector<std::string>{"http://www.example.com/"});
}

// Without a reader the program describes nothing and tells nothing.
TEST_F(HeadlessTest, WithoutAReaderNothingIsDescribed) {
  testutil::StartGame(*App);
  auto* board = app::Form1->MemoryGame1;
  std::map<int, std::vector<std::pair<int, int>>> where;
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 4; ++r) where[board->Card(c, r)].push_back({c, r});
  for (auto [col, row] : where[1]) {
    const int x = 6 + col * 80 + 40, y = 136 + row * 70 + 35;
    Move(app::Form1, x, y);
    Press(app::Form1, x, y);
    Release(app::Form1, x, y);
  }
  EXPECT_EQ(board->PairsLeft(), 15);
  EXPECT_TRUE(Backend.AccessTrees.empty());
  EXPECT_TRUE(Backend.Announced.empty());
}

TEST(CardNames, PicturesAndOutcomes) {
  EXPECT_STREQ(board::PictureName(1), "cercle rouge");
  EXPECT_STREQ(board::PictureName(5), "étoile violette");
  EXPECT_STREQ(board::PictureName(16), "soleil orange");
  EXPECT_STREQ(board::PictureName(0), "");
  EXPECT_STREQ(board::PictureName(17), "");
  EXPECT_EQ(board::MoveOutcome(1, 2, false, 16), "cercle rouge, carré bleu, pas de paire");
  EXPECT_EQ(board::MoveOutcome(2, 2, true, 3), "carré bleu, carré bleu, paire trouvée, il reste 3 paires");
  EXPECT_EQ(SpokenCaption(" &Quitter && partir "), "Quitter & partir");
}

}  // namespace

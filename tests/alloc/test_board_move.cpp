// The memory board's moves allocate nothing: picks and judgement as the platform delivers them.
#include <string>
#include <utility>
#include <vector>

#include "alloc_counter.h"
#include "board/memory_board.h"
#include "fixture.h"

namespace {

using namespace plat;
using board::TMemoryGame;

constexpr int32_t kW = TMemoryGame::kCellWidth;
constexpr int32_t kH = TMemoryGame::kCellHeight;

struct TCell {
  int32_t Col = 0, Row = 0;
};

// A navy form holding a 640 x 280 board at (10, 20) with a 17-tile strip and a
// seeded deal; the board's events are written down by name.
class BoardMoveTest : public testutil::HeadlessTest {
 protected:
  static constexpr int32_t kLeft = 10, kTop = 20;

  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(700, 340, clNavy);
    Board = new TMemoryGame(Form);
    Board->SetParent(Form);
    Board->SetBounds(kLeft, kTop, 640, 280);
    Board->SetRandomSource(std::make_unique<board::TStdRandom>(20240601));
    TBitmap strip;
    strip.SetSize(17 * kW, kH);
    Board->SetPictures(&strip);
    Board->SetPictureCount(16);
    auto record = [this](const char* name) { return [this, name](TObject*) { Events.push_back(name); }; };
    Board->OnBadMove = record("bad");
    Board->OnGoodMove = record("good");
    Form->Show();
    App->ProcessMessages();
    Board->NewGame();
    App->ProcessMessages();
  }

  // The two cells holding a picture.
  std::pair<TCell, TCell> CellsOf(int32_t picture) const {
    std::vector<TCell> found;
    for (int32_t c = 0; c < 8; ++c)
      for (int32_t r = 0; r < 4; ++r)
        if (Board->Card(c, r) == picture) found.push_back({c, r});
    EXPECT_EQ(found.size(), 2u) << "picture " << picture;
    found.resize(2);
    return {found[0], found[1]};
  }

  int32_t X(TCell c) const { return kLeft + c.Col * kW + kW / 2; }
  int32_t Y(TCell c) const { return kTop + c.Row * kH + kH / 2; }

  // A move as the platform delivers it, with the paint after each event left
  // out of the count: the paint's memory context is the platform's.
  long PlayMove(TCell a, TCell b) {
    long total = 0;
    // Not a structured binding: the web build's compiler cannot capture one in a lambda.
    for (const auto& step : {std::pair{TInputEvent::MouseDown, a}, std::pair{TInputEvent::MouseUp, a},
                             std::pair{TInputEvent::MouseDown, b}, std::pair{TInputEvent::MouseUp, b}}) {
      const TInputEvent e = MouseEvent(step.first, Form, X(step.second), Y(step.second), 0);
      total += testutil::CountAllocations([&] { App->DispatchInput(e); });
      App->ProcessMessages();
    }
    return total;
  }

  TForm* Form = nullptr;
  TMemoryGame* Board = nullptr;
  std::vector<std::string> Events;
};

TEST_F(BoardMoveTest, AMoveAllocatesNothing) {
  auto [a, a2] = CellsOf(1);
  auto [b, b2] = CellsOf(2);
  auto [c, c2] = CellsOf(12);
  auto [d, d2] = CellsOf(13);
  PlayMove(a, b);  // warm-up: the update region and the hover reach their size
  PlayMove(c, c2);
  Events.clear();
  EXPECT_EQ(PlayMove(b, a), 0) << "a mismatch";
  EXPECT_EQ(PlayMove(d, d2), 0) << "a pair";
  EXPECT_EQ(Events, (std::vector<std::string>{"bad", "good"}));
}

}  // namespace

// The memory board driven through the platform's own dispatch: deal, picks, judgement, events, painting.
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program.h"
#include "board/memory_board.h"
#include "fixture.h"

namespace {

using namespace plat;
using board::TMemoryGame;
using testutil::HeadlessTest;

constexpr int32_t kW = TMemoryGame::kCellWidth;
constexpr int32_t kH = TMemoryGame::kCellHeight;
constexpr int32_t kCells = TMemoryGame::kCols * TMemoryGame::kRows;
// The form's colour, which also shows through the board wherever no tile is drawn.
constexpr TPixel kNavy = RGBPixel(0, 0, 128);

// Every pixel of a test tile tells its tile and its place in it, so a copy
// from the wrong tile or at the wrong offset shows.
TPixel TilePixel(int32_t tile, int32_t x, int32_t y) { return RGBPixel(tile * 15, x * 3, y * 3); }

// The colours stay within a byte up to tile 17: 17 * 15 is 255, the last column gives 79 * 3 = 237
// and the last row 69 * 3 = 207.
void MakeStrip(TBitmap& bmp, int32_t width, int32_t height = kH) {
  bmp.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) bmp.Surface().Row(y)[x] = TilePixel(x / kW, x % kW, y);
}

struct TCell {
  int32_t Col = 0, Row = 0;
  friend bool operator==(const TCell&, const TCell&) = default;
};

using TTable = std::array<int32_t, kCells>;

// What the board held when one of its events was raised.
struct TEventRecord {
  std::string Name;
  TObject* Sender = nullptr;
  // Both tables are indexed by column * 4 + row, as Cards() and Shown() fill them.
  TTable Cards{}, Shown{};
  int32_t PairsLeft = 0;
  // The values of the two picks at that moment, -1 for a pick not made.
  int32_t FirstValue = 0, SecondValue = 0;
};

// Exposes the erase request of the board's pending repaint.
class TProbeBoard : public TMemoryGame {
 public:
  using TMemoryGame::TMemoryGame;
  // Read it before messages are processed, while the repaint is still pending.
  bool EraseNeeded() const { return FEraseNeeded; }
};

// A random source that plays back a script and writes down the ranges asked for.
class TScriptedRandom : public board::TRandomSource {
 public:
  explicit TScriptedRandom(std::vector<int32_t> values) : FValues(std::move(values)) {}
  int32_t Random(int32_t range) override {
    Ranges.push_back(range);
    // at() throws once the script runs out, so a board that draws more often than planned fails
    // the test instead of reading past the values.
    return FValues.at(FNext++);
  }
  std::vector<int32_t> Ranges;

 private:
  std::vector<int32_t> FValues;
  size_t FNext = 0;
};

// A navy form holding a 640 x 280 board at (10, 20) with a 17-tile test strip
// and a seeded deal. The board is not dealt until a test asks.
class BoardTest : public HeadlessTest {
 protected:
  static constexpr int32_t kLeft = 10, kTop = 20;

  // Sets up the form, the board and the recording handlers, then shows the form so that the first
  // paint is over before a test starts. The random source is seeded, which makes the deals
  // repeatable.
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(700, 340, clNavy);
    Board = new TProbeBoard(Form);
    Board->SetParent(Form);
    Board->SetBounds(kLeft, kTop, 640, 280);
    Board->SetRandomSource(std::make_unique<board::TStdRandom>(20240601));
    TBitmap strip;
    MakeStrip(strip, 17 * kW);
    Board->SetPictures(&strip);
    Board->SetPictureCount(16);
    auto record = [this](const char* name) {
      return [this, name](TObject* sender) {
        // The snapshot is taken inside the handler. That is how tests can tell what the board
        // changes before raising an event from what it changes after.
        TEventRecord r{name, sender, Cards(), Shown(), Board->PairsLeft(), Board->FirstPick().Value,
                       Board->SecondPick().Value};
        Events.push_back(r);
      };
    };
    Board->OnNewGame = record("new");
    Board->OnBadMove = record("bad");
    Board->OnGoodMove = record("good");
    Board->OnEndOfGame = record("end");
    Form->Show();
    App->ProcessMessages();
  }

  // Deals, paints, then drops the "new" event, so a test sees just the events of its own moves.
  void Deal() {
    Board->NewGame();
    App->ProcessMessages();
    Events.clear();
  }

  // What lies on the cells, face up or not: a picture number, 0 for a cell that got no card, -1
  // for a removed one. Cell (5, 3) is at index 23.
  TTable Cards() const {
    TTable t{};
    for (int32_t c = 0; c < 8; ++c)
      for (int32_t r = 0; r < 4; ++r) t[size_t(c * 4 + r)] = Board->Card(c, r);
    return t;
  }
  // What the cells show: 0 for the back, a picture number for a face, -1 for a removed card.
  TTable Shown() const {
    TTable t{};
    for (int32_t c = 0; c < 8; ++c)
      for (int32_t r = 0; r < 4; ++r) t[size_t(c * 4 + r)] = Board->Shown(c, r);
    return t;
  }
  int32_t CardAt(TCell c) const { return Board->Card(c.Col, c.Row); }
  int32_t ShownAt(TCell c) const { return Board->Shown(c.Col, c.Row); }
  std::vector<std::string> EventNames() const {
    std::vector<std::string> names;
    for (const auto& e : Events) names.push_back(e.Name);
    return names;
  }

  // The two cells holding a picture.
  std::pair<TCell, TCell> CellsOf(int32_t picture) const {
    // The search runs down the columns from the left, so the first cell returned is the leftmost,
    // then topmost, of the two.
    std::vector<TCell> found;
    for (int32_t c = 0; c < 8; ++c)
      for (int32_t r = 0; r < 4; ++r)
        if (Board->Card(c, r) == picture) found.push_back({c, r});
    EXPECT_EQ(found.size(), 2u) << "picture " << picture;
    // Keeps the two reads below within bounds even when the expectation has just failed.
    found.resize(2);
    return {found[0], found[1]};
  }

  // Form coordinates of a point of a cell (its centre by default).
  int32_t X(TCell c, int32_t dx = kW / 2) const { return kLeft + c.Col * kW + dx; }
  int32_t Y(TCell c, int32_t dy = kH / 2) const { return kTop + c.Row * kH + dy; }
  TRect CellOnBoard(TCell c) const { return {c.Col * kW, c.Row * kH, c.Col * kW + kW, c.Row * kH + kH}; }

  void PressCell(TCell c, int button = 0) { Press(Form, X(c), Y(c), button); }
  void ReleaseCell(TCell c, int button = 0) { Release(Form, X(c), Y(c), button); }
  void PickCell(TCell c, int button = 0) {
    PressCell(c, button);
    ReleaseCell(c, button);
  }
  // Needs a board that waits for a first card; with a card already up, the first pick here would
  // be judged against it. Raises "good", and "end" as well for the last pair.
  void RemovePair(int32_t picture) {
    auto [a, b] = CellsOf(picture);
    PickCell(a);
    PickCell(b);
  }

  // One input event through the platform's dispatch, without the paint that
  // ProcessMessages would do after it.
  void Dispatch(TInputEvent::TKind kind, int32_t x, int32_t y, int button = 0) {
    // The repaint stays pending after this call, so the update region and the erase request can
    // still be inspected.
    App->DispatchInput(MouseEvent(kind, Form, x, y, button));
  }

  // The screen shows that tile (or the board colour, for -1) over the whole cell.
  ::testing::AssertionResult CellLooks(TCell c, int32_t tile) {
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        // Comparing all 80 by 70 pixels catches a tile copied from a wrong offset or cut short,
        // which a sample at the centre would miss.
        TPixel want = tile < 0 ? kNavy : TilePixel(tile, x, y);
        TPixel got = ScreenPixel(Form, X(c, x), Y(c, y));
        if (got != want)
          return ::testing::AssertionFailure()
                 << "cell (" << c.Col << "," << c.Row << ") pixel (" << x << "," << y << ") is " << std::hex << got
                 << ", tile " << std::dec << tile << " wants " << std::hex << want;
      }
    return ::testing::AssertionSuccess();
  }

  // Invariants of a fresh deal of `pairs` pictures: each on exactly two
  // cells, the rest empty, every cell face down, no pick.
  void ExpectFreshDeal(int32_t pairs) {
    // Counts how often each value occurs. With 3 pairs, pictures 1 to 3 must come twice each and 0
    // must fill the other 32 - 6 = 26 cells.
    std::map<int32_t, int> count;
    for (int32_t v : Cards()) {
      EXPECT_TRUE(v >= 0 && v <= pairs) << "card " << v;
      ++count[v];
    }
    for (int32_t p = 1; p <= pairs; ++p) EXPECT_EQ(count[p], 2) << "picture " << p;
    EXPECT_EQ(count[0], kCells - 2 * pairs);
    for (int32_t v : Shown()) EXPECT_EQ(v, 0);
    EXPECT_EQ(Board->PairsLeft(), pairs);
    EXPECT_EQ(Board->FirstPick().Value, -1);
    EXPECT_EQ(Board->SecondPick().Value, -1);
  }

  // Two cells in play holding different pictures.
  std::pair<TCell, TCell> Mismatch() const {
    // The first cell of picture 1, then the first cell of picture 2. Tests rely on this when they
    // expect the literal values 1 and 2.
    auto [a, a2] = CellsOf(1);
    auto [b, b2] = CellsOf(2);
    return {a, b};
  }

  TForm* Form = nullptr;
  TProbeBoard* Board = nullptr;
  std::vector<TEventRecord> Events;
};

// ---- the deal ----

TEST_F(BoardTest, SeededDealsPlaceEachPictureOnTwoCellsAndReplay) {
  std::vector<TTable> deals;
  for (uint64_t seed : {1ull, 2ull, 42ull, 2024ull, 0xDEADBEEFull}) {
    SCOPED_TRACE(seed);
    Board->SetRandomSource(std::make_unique<board::TStdRandom>(seed));
    Events.clear();
    Board->NewGame();
    ExpectFreshDeal(16);
    ASSERT_EQ(EventNames(), std::vector<std::string>{"new"});
    EXPECT_EQ(Events[0].Sender, Board);
    TTable first = Cards();
    // A new source with the same seed starts its sequence over; going on with the used one would
    // give a different deal.
    Board->SetRandomSource(std::make_unique<board::TStdRandom>(seed));
    Board->NewGame();
    EXPECT_EQ(Cards(), first) << "the same seed deals the same game";
    deals.push_back(first);
  }
  // Sorting brings equal deals together, so unique() returns the end only if no two of the five
  // are the same.
  std::sort(deals.begin(), deals.end());
  EXPECT_EQ(std::unique(deals.begin(), deals.end()), deals.end()) << "different seeds deal different games";
  App->ProcessMessages();
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r) EXPECT_TRUE(CellLooks({c, r}, 0));
}

// Pins down the order and the ranges of the draws, not just the result, because a seed replays the
// same game only while both stay as they are.
TEST_F(BoardTest, EachCardDrawsAColumnThenARowAndRedrawsUntilAnEmptyCell) {
  Board->SetPictureCount(2);
  // Picture 1 at (0,0); picture 1 hits (0,0) again, then lands on (3,2);
  // picture 2 hits (3,2), then lands on (7,3); picture 2 lands on (1,1).
  auto script = std::make_unique<TScriptedRandom>(std::vector<int32_t>{0, 0, 0, 0, 3, 2, 3, 2, 7, 3, 1, 1});
  // The board takes ownership of the source, so this plain pointer is kept to read the ranges
  // afterwards. It stays valid until the source is replaced.
  TScriptedRandom* s = script.get();
  Board->SetRandomSource(std::move(script));
  Board->NewGame();
  // Six column and row pairs for four cards: two of the draws hit occupied cells, and each miss
  // draws the column again as well as the row.
  EXPECT_EQ(s->Ranges, (std::vector<int32_t>{8, 4, 8, 4, 8, 4, 8, 4, 8, 4, 8, 4}));
  EXPECT_EQ(Board->Card(0, 0), 1);
  EXPECT_EQ(Board->Card(3, 2), 1);
  EXPECT_EQ(Board->Card(7, 3), 2);
  EXPECT_EQ(Board->Card(1, 1), 2);
  ExpectFreshDeal(2);
}

TEST(BoardRandom, DrawsStayInRangeAndComeOutEvenly) {
  board::TStdRandom random(7);
  for (int32_t range : {4, 8}) {
    std::vector<int> count(size_t(range), 0);
    // For range 4 the expected count is 2000 with a margin of 500; for range 8 it is 1000 with a
    // margin of 250.
    const int draws = 8000;
    for (int i = 0; i < draws; ++i) {
      int32_t v = random.Random(range);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, range);
      ++count[size_t(v)];
    }
    // About 10 standard deviations of room: a fixed seed, so this never flickers.
    for (int c : count) EXPECT_NEAR(c, draws / range, draws / range / 4) << "range " << range;
  }
}

// The grid has 32 cells and so room for 16 pairs. The deal must clamp the count, since placing
// more cards than cells by redrawing would never find an empty one.
TEST_F(BoardTest, PictureCountIsLimitedToTheGridAndNothingBelowOneIsDealt) {
  struct Case {
    int32_t Count, Pairs;
  };
  for (Case k : {Case{40, 16}, Case{17, 16}, Case{3, 3}, Case{0, 0}, Case{-5, 0}}) {
    SCOPED_TRACE(k.Count);
    Board->SetPictureCount(k.Count);
    Deal();
    ExpectFreshDeal(k.Pairs);
    EXPECT_EQ(Board->PictureCount(), k.Count) << "the property keeps what was set";
  }
  // With nothing dealt, every press deals again and picks nothing.
  for (int i = 0; i < 3; ++i) {
    PickCell({i, 1});
    // The deal above cleared the events, so after press i there must be i + 1 deals. The releases
    // add nothing.
    EXPECT_EQ(EventNames(), std::vector<std::string>(size_t(i + 1), "new"));
    ExpectFreshDeal(0);
  }
}

// Two empty cells both hold 0, so a judgement that only compared values would take them for a pair
// and lower the count of pairs left.
TEST_F(BoardTest, EmptyCellsOfASmallDealAreNeverAPair) {
  Board->SetPictureCount(3);
  Deal();
  std::vector<TCell> empty;
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r)
      if (Board->Card(c, r) == 0) empty.push_back({c, r});
  PickCell(empty[0]);
  PickCell(empty[1]);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"bad"});
  EXPECT_EQ(Board->PairsLeft(), 3);
  EXPECT_EQ(CardAt(empty[0]), 0);
  EXPECT_EQ(ShownAt(empty[1]), 0);
  // The real pairs are still judged as pairs.
  RemovePair(2);
  EXPECT_EQ(Board->PairsLeft(), 2);
}

// Setting the count waits for the next deal, while setting the pictures invalidates the board at
// once but leaves the game as it is.
TEST_F(BoardTest, PictureCountDoesNotDealAndPicturesRepaintAtOnce) {
  Deal();
  TTable dealt = Cards();
  Board->SetPictureCount(5);
  EXPECT_EQ(Cards(), dealt);
  EXPECT_EQ(Board->PairsLeft(), 16);
  EXPECT_TRUE(Events.empty());
  App->ProcessMessages();

  // A strip shifted by one tile: the backs now show what was tile 1.
  TBitmap shifted;
  MakeStrip(shifted, 18 * kW);
  // Rotates each row left by 80 pixels: tile 1 lands in the place of tile 0, and tile 0 moves to
  // the end of the 18.
  for (int32_t y = 0; y < kH; ++y) std::rotate(shifted.Surface().Row(y), shifted.Surface().Row(y) + kW, shifted.Surface().Row(y) + 18 * kW);
  Board->SetPictures(&shifted);
  EXPECT_EQ(Board->UpdateRegion().Rects(), std::vector<TRect>{Board->ClientRect()});
  App->ProcessMessages();
  EXPECT_TRUE(CellLooks({0, 0}, 1));
  EXPECT_TRUE(CellLooks({7, 3}, 1));
  // The board keeps its own copy of the strip.
  shifted.SetSize(1, 1);
  EXPECT_EQ(Board->Pictures().Width(), 18 * kW);
}

// ---- the two picks ----

TEST_F(BoardTest, FirstPressShowsTheFaceAndItsReleaseKeepsItUp) {
  Deal();
  TCell a{2, 1};
  PressCell(a);
  EXPECT_EQ(ShownAt(a), CardAt(a));
  EXPECT_EQ(Board->FirstPick().Value, CardAt(a));
  EXPECT_EQ(Board->FirstPick().Col, 2);
  EXPECT_EQ(Board->FirstPick().Row, 1);
  // The press has already painted, so this looks at the screen while the button is still down.
  EXPECT_TRUE(CellLooks(a, CardAt(a)));
  ReleaseCell(a);
  EXPECT_EQ(ShownAt(a), CardAt(a));
  EXPECT_EQ(Board->SecondPick().Value, -1);
  EXPECT_TRUE(Events.empty());
  EXPECT_TRUE(CellLooks(a, CardAt(a)));
}

// If the same cell counted as a second pick, the card would match itself. The press comes at
// another point, (3, 60) in the cell, so the test is on the cell and not on the exact position.
TEST_F(BoardTest, PressingTheFirstPicksOwnCellAgainDoesNothing) {
  Deal();
  TCell a{5, 3};
  PickCell(a);
  Dispatch(TInputEvent::MouseDown, X(a, 3), Y(a, 60));
  EXPECT_TRUE(Board->UpdateRegion().IsEmpty());
  EXPECT_EQ(Board->SecondPick().Value, -1);
  Dispatch(TInputEvent::MouseUp, X(a, 3), Y(a, 60));
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(ShownAt(a), CardAt(a));
  EXPECT_EQ(Board->FirstPick().Value, CardAt(a));
}

TEST_F(BoardTest, MismatchRaisesBadMoveWhileBothFacesShowThenTurnsBothDownWithoutErasing) {
  Deal();
  auto [a, b] = Mismatch();
  PickCell(a);
  PressCell(b);
  EXPECT_TRUE(CellLooks(b, 2)) << "the second face shows while the button is held";
  EXPECT_TRUE(CellLooks(a, 1));
  // Sent without the paint, because the erase request checked below is gone once the board has
  // repainted.
  Dispatch(TInputEvent::MouseUp, X(b), Y(b));
  ASSERT_EQ(EventNames(), std::vector<std::string>{"bad"});
  EXPECT_EQ(Events[0].Sender, Board);
  // The snapshot shows both faces still up when the handler runs. They are turned down after it
  // returns, so a handler can let the player look at them.
  EXPECT_EQ(Events[0].Shown[size_t(a.Col * 4 + a.Row)], 1);
  EXPECT_EQ(Events[0].Shown[size_t(b.Col * 4 + b.Row)], 2);
  EXPECT_EQ(Events[0].FirstValue, 1) << "the picks are reset after the event";
  EXPECT_EQ(ShownAt(a), 0);
  EXPECT_EQ(ShownAt(b), 0);
  EXPECT_EQ(CardAt(a), 1);
  EXPECT_EQ(Board->FirstPick().Value, -1);
  EXPECT_EQ(Board->SecondPick().Value, -1);
  EXPECT_EQ(Board->PairsLeft(), 16);
  EXPECT_FALSE(Board->EraseNeeded()) << "a tile covers its cell: no erase";
  App->ProcessMessages();
  EXPECT_TRUE(CellLooks(a, 0));
  EXPECT_TRUE(CellLooks(b, 0));
}

// Checks the order on a match: the event comes first, with both cards in place and 16 pairs left,
// then the cells go to -1 and the count drops to 15.
TEST_F(BoardTest, MatchRaisesGoodMoveThenBlanksBothCellsThenCountsThePair) {
  Deal();
  auto [a, b] = CellsOf(7);
  PickCell(a);
  PressCell(b);
  Dispatch(TInputEvent::MouseUp, X(b), Y(b));
  ASSERT_EQ(EventNames(), std::vector<std::string>{"good"});
  const TEventRecord& e = Events[0];
  EXPECT_EQ(e.Sender, Board);
  EXPECT_EQ(e.Shown[size_t(a.Col * 4 + a.Row)], 7);
  EXPECT_EQ(e.Shown[size_t(b.Col * 4 + b.Row)], 7);
  EXPECT_EQ(e.Cards[size_t(a.Col * 4 + a.Row)], 7);
  EXPECT_EQ(e.PairsLeft, 16);
  for (TCell c : {a, b}) {
    // -1 differs from 0 on purpose in the checks: 0 would be a card face down or a cell that got
    // none, and the cell would show the back again.
    EXPECT_EQ(CardAt(c), -1);
    EXPECT_EQ(ShownAt(c), -1);
  }
  EXPECT_EQ(Board->PairsLeft(), 15);
  EXPECT_EQ(Board->FirstPick().Value, -1);
  EXPECT_TRUE(Board->EraseNeeded()) << "a removed cell shows the background";
  App->ProcessMessages();
  EXPECT_TRUE(CellLooks(a, -1));
  EXPECT_TRUE(CellLooks(b, -1));
}

TEST_F(BoardTest, RemovedCellAsFirstPickPicksNothing) {
  Deal();
  auto [gone, gone2] = CellsOf(3);
  RemovePair(3);
  // Drops the "good" raised while removing the pair, so that an empty list below means the press
  // did nothing.
  Events.clear();
  Dispatch(TInputEvent::MouseDown, X(gone), Y(gone));
  EXPECT_EQ(Board->FirstPick().Value, -1);
  EXPECT_TRUE(Board->UpdateRegion().IsEmpty()) << "nothing changes on screen";
  Dispatch(TInputEvent::MouseUp, X(gone), Y(gone));
  App->ProcessMessages();
  EXPECT_TRUE(Events.empty());
  // The board is still waiting for a first card.
  auto [a, a2] = CellsOf(4);
  PickCell(a);
  EXPECT_EQ(Board->FirstPick().Value, 4);
  PickCell(a2);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"good"});
}

// A removed cell must not become the second pick: the move stays open, the first card keeps its
// face, and no event is raised.
TEST_F(BoardTest, RemovedCellAsSecondPickLeavesTheFirstCardWaiting) {
  Deal();
  auto [gone, gone2] = CellsOf(3);
  RemovePair(3);
  Events.clear();
  auto [a, a2] = CellsOf(9);
  PickCell(a);
  PickCell(gone2);
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(ShownAt(a), 9);
  EXPECT_EQ(ShownAt(gone2), -1);
  EXPECT_EQ(Board->FirstPick().Value, 9);
  EXPECT_TRUE(CellLooks(a, 9));
  EXPECT_TRUE(CellLooks(gone2, -1));
  // The next card in play is judged against the first.
  PickCell(a2);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"good"});
  // Sixteen pairs less the one removed at the start and the one just matched.
  EXPECT_EQ(Board->PairsLeft(), 14);
}

// Buttons 0, 1 and 2 go through the same two picks. A fresh deal in each round puts back the cards
// and the event list.
TEST_F(BoardTest, EveryButtonTurnsCardsAndJudges) {
  for (int button : {0, 1, 2}) {
    SCOPED_TRACE(button);
    Deal();
    auto [a, b] = Mismatch();
    PickCell(a, button);
    EXPECT_EQ(ShownAt(a), 1);
    PressCell(b, button);
    EXPECT_EQ(ShownAt(b), 2);
    ReleaseCell(b, button);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"bad"});
    EXPECT_EQ(ShownAt(a), 0);
  }
}

TEST_F(BoardTest, DoubleClickOnAFaceDownCardTurnsItOnce) {
  Deal();
  int doubles = 0;
  Board->OnDblClick = [&](TObject*) { ++doubles; };
  TCell a{1, 2};
  PickCell(a);
  // Short enough for the second press to count as a double click. The board must treat it as one
  // more press on the first pick's cell, which changes nothing.
  Advance(100);
  PickCell(a);
  EXPECT_EQ(doubles, 1) << "the platform saw a double click";
  EXPECT_EQ(Board->FirstPick().Value, CardAt(a));
  EXPECT_EQ(Board->SecondPick().Value, -1);
  EXPECT_TRUE(Events.empty());
  EXPECT_TRUE(CellLooks(a, CardAt(a)));
}

// By the time of the double click the move has been judged and both cards are down, so the press
// is a first pick again and its release has nothing to judge.
TEST_F(BoardTest, DoubleClickOnTheSecondCardJudgesThenTurnsItAgain) {
  Deal();
  int doubles = 0;
  Board->OnDblClick = [&](TObject*) { ++doubles; };
  auto [a, b] = Mismatch();
  PickCell(a);
  PickCell(b);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"bad"});
  Advance(100);
  PressCell(b);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(Board->FirstPick().Value, 2) << "the second press starts a new move";
  ReleaseCell(b);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"bad"});
  EXPECT_TRUE(CellLooks(b, 2));
}

// Without capture, a release beside the board does not reach it and the move stays unjudged with
// two cards up. The test then follows what later presses make of that state.
TEST_F(BoardTest, RightPressReleasedOffTheBoardLeavesTheSecondCardUpUntilReplaced) {
  Deal();
  auto [a, a2] = CellsOf(5);
  auto [b, b2] = CellsOf(6);
  PickCell(a);
  PressCell(b, 1);
  EXPECT_EQ(App->CaptureControl(), nullptr) << "only the left button holds the mouse";
  // Beside the board, which starts at (10, 20), so the release goes to the form.
  Release(Form, 3, 3, 1);  // on the form, beside the board
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(Board->SecondPick().Value, 6);
  EXPECT_TRUE(CellLooks(b, 6));
  // A press on the first card's own cell changes nothing while two are up.
  PressCell(a, 1);
  Release(Form, 3, 3, 1);
  EXPECT_EQ(Board->FirstPick().Value, 5);
  EXPECT_EQ(Board->SecondPick().Value, 6);
  EXPECT_TRUE(Events.empty());
  // The next press replaces the second pick; the replaced card keeps its face, still in play.
  PickCell(a2);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"good"});
  EXPECT_EQ(ShownAt(b), 6);
  EXPECT_EQ(CardAt(b), 6);
  EXPECT_TRUE(CellLooks(b, 6));
  // It can still be picked and matched.
  PickCell(b);
  EXPECT_EQ(Board->FirstPick().Value, 6);
  PickCell(b2);
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"good", "good"}));
  EXPECT_EQ(CardAt(b), -1);
}

// The last match raises "good" and then "end". The board then stays empty until a press, and that
// press serves to deal without also turning the card under it.
TEST_F(BoardTest, LastPairEndsTheGameAndTheNextPressDealsWithoutPicking) {
  Deal();
  for (int32_t p = 1; p <= 16; ++p) RemovePair(p);
  std::vector<std::string> expected(16, "good");
  expected.push_back("end");
  ASSERT_EQ(EventNames(), expected);
  const TEventRecord& end = Events.back();
  EXPECT_EQ(end.Sender, Board);
  // The count is already 0 and the cells are blank when "end" is raised, while "good" still sees
  // the pair in place.
  EXPECT_EQ(end.PairsLeft, 0);
  EXPECT_EQ(end.FirstValue, 16) << "the picks are reset only after OnEndOfGame";
  for (int32_t v : end.Shown) EXPECT_EQ(v, -1);
  EXPECT_EQ(Board->FirstPick().Value, -1);
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r) EXPECT_TRUE(CellLooks({c, r}, -1));

  // Nothing happens until the next press, which deals and picks nothing.
  Advance(1000);
  Events.clear();
  TCell a{4, 2};
  PressCell(a);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"new"});
  ReleaseCell(a);
  EXPECT_EQ(EventNames(), std::vector<std::string>{"new"});
  ExpectFreshDeal(16);
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r) EXPECT_TRUE(CellLooks({c, r}, 0));
}

// A handler may call NewGame in the middle of the judgement. Whatever the board does after the
// handler returns must not touch the new deal: no cell set to -1, no pair taken off the count, no
// pick left over.
TEST_F(BoardTest, AHandlerThatDealsAgainLeavesASoundBoard) {
  struct Case {
    const char* Event;
    // A pointer to the member, so that one loop can swap any of the three handlers in and out.
    TNotifyEvent TMemoryGame::*Handler;
  };
  for (Case k : {Case{"bad", &TMemoryGame::OnBadMove}, Case{"good", &TMemoryGame::OnGoodMove},
                 Case{"end", &TMemoryGame::OnEndOfGame}}) {
    SCOPED_TRACE(k.Event);
    Deal();
    int dealt = 0;
    // The recording handler is put back at the end of the round; left in place, the dealing
    // handler would act in later rounds too and would refer to a counter that is gone.
    TNotifyEvent keep = Board->*k.Handler;
    Board->*k.Handler = [&](TObject*) {
      ++dealt;
      Board->NewGame();
    };
    if (std::string(k.Event) == "bad") {
      auto [a, b] = Mismatch();
      PickCell(a);
      PickCell(b);
    } else if (std::string(k.Event) == "good") {
      RemovePair(11);
    } else {
      // Only the last of the 16 pairs raises "end", so the handler still runs exactly once.
      for (int32_t p = 1; p <= 16; ++p) RemovePair(p);
    }
    EXPECT_EQ(dealt, 1);
    ExpectFreshDeal(16);
    for (int32_t c = 0; c < 8; ++c)
      for (int32_t r = 0; r < 4; ++r) EXPECT_TRUE(CellLooks({c, r}, 0));
    Board->*k.Handler = keep;
  }
}

// ---- the limits ----

TEST_F(BoardTest, PressesOutsideTheGridOfALargerBoardPickNothing) {
  // The grid stays 640 by 280, which leaves a 40-pixel strip on the right and a 30-pixel strip at
  // the bottom.
  Board->SetBounds(kLeft, kTop, 680, 310);
  Deal();
  // One point right of the grid, one below it and one beyond both. Divided by the cell size, 650 /
  // 80 gives column 8 and 290 / 70 gives row 4, each one past the last.
  for (TPoint p : {TPoint{650, 100}, TPoint{100, 290}, TPoint{679, 309}}) {
    SCOPED_TRACE(p.X * 1000 + p.Y);
    Press(Form, kLeft + p.X, kTop + p.Y);
    Release(Form, kLeft + p.X, kTop + p.Y);
    EXPECT_EQ(Board->FirstPick().Value, -1);
    EXPECT_EQ(Shown(), TTable{});
    EXPECT_TRUE(Events.empty());
  }
  // A press in the grid still picks.
  PickCell({7, 3});
  EXPECT_EQ(Board->FirstPick().Value, Board->Card(7, 3));
}

// Before the first deal there are no picks and no pairs left. A release that reaches the board in
// this state must not be taken for the end of a move or of a game.
TEST_F(BoardTest, AReleaseBeforeTheFirstDealJudgesNothing) {
  // A right press beside the board is not held, so its release reaches the board.
  Press(Form, 3, 3, 1);
  ReleaseCell({0, 0}, 1);
  EXPECT_TRUE(Events.empty());
  EXPECT_EQ(Cards(), TTable{});
  EXPECT_EQ(Shown(), TTable{});
  EXPECT_EQ(Board->PairsLeft(), 0);
  // The first press deals and picks nothing.
  PickCell({0, 0});
  EXPECT_EQ(EventNames(), std::vector<std::string>{"new"});
  ExpectFreshDeal(16);
}

// The strip's size is checked per pixel: the part of a tile that exists is drawn and the rest of
// the cell keeps the board colour, without reading outside the bitmap.
TEST_F(BoardTest, AShortStripShowsTheBoardColourWhereATileIsMissing) {
  struct Case {
    int32_t Width, Height;
  };
  // The first strip is 430 pixels wide: tile 5 starts at 400 and has 30 columns, tile 9 would
  // start at 720 and is missing. The second has all the tiles but 40 of the 70 rows.
  for (Case k : {Case{5 * kW + 30, kH}, Case{17 * kW, 40}}) {
    SCOPED_TRACE(k.Width * 1000 + k.Height);
    TBitmap strip;
    MakeStrip(strip, k.Width, k.Height);
    Board->SetPictures(&strip);
    Deal();
    auto [a, a2] = CellsOf(5);
    auto [b, b2] = CellsOf(9);
    PickCell(a);
    PressCell(b);
    for (TCell c : {a, b}) {
      int32_t tile = ShownAt(c);
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          bool present = tile * kW + x < k.Width && y < k.Height;
          ASSERT_EQ(ScreenPixel(Form, X(c, x), Y(c, y)), present ? TilePixel(tile, x, y) : kNavy)
              << "tile " << tile << " at " << x << "," << y;
        }
    }
    ReleaseCell(b);
  }
}

// ---- repainting and cost ----

TEST_F(BoardTest, ACardTurnRepaintsAndPresentsOnlyItsCell) {
  Deal();
  // A reference to the back end's own list, so it shows what is presented after each clear().
  auto& presented = Backend.Window(Form->WindowId())->Presented;
  // Presented rectangles are in window pixels, so the board's position and the form's frame are
  // added to the cell's place.
  auto onWindow = [&](TCell c) { return CellOnBoard(c).Offset(kLeft + Form->FrameWidth(), kTop + Form->FrameWidth()); };

  auto [a, b] = Mismatch();
  presented.clear();
  Dispatch(TInputEvent::MouseDown, X(a), Y(a));
  // The region is read before the paint: the press must invalidate this one cell, without an erase
  // and without involving the form.
  EXPECT_EQ(Board->UpdateRegion().Rects(), std::vector<TRect>{CellOnBoard(a)});
  EXPECT_FALSE(Board->EraseNeeded());
  EXPECT_TRUE(Form->UpdateRegion().IsEmpty());
  App->ProcessMessages();
  ASSERT_EQ(presented, std::vector<TRect>{onWindow(a)});
  EXPECT_EQ(presented[0].Width(), 80);
  EXPECT_EQ(presented[0].Height(), 70);

  Dispatch(TInputEvent::MouseUp, X(a), Y(a));
  App->ProcessMessages();
  EXPECT_TRUE(presented.size() == 1) << "the first release repaints nothing";

  presented.clear();
  Press(Form, X(b), Y(b));
  EXPECT_EQ(presented, std::vector<TRect>{onWindow(b)});
  presented.clear();
  Release(Form, X(b), Y(b));
  // Copied and sorted, since the order in which the two cells reach the window does not matter
  // here.
  std::vector<TRect> both = presented;
  std::sort(both.begin(), both.end(), [](const TRect& l, const TRect& r) { return l.Left * 1000 + l.Top < r.Left * 1000 + r.Top; });
  std::vector<TRect> want{onWindow(a), onWindow(b)};
  std::sort(want.begin(), want.end(), [](const TRect& l, const TRect& r) { return l.Left * 1000 + l.Top < r.Left * 1000 + r.Top; });
  EXPECT_EQ(both, want) << "turning both cards down sends those two cells and nothing else";
}

// That a move allocates nothing is shown in alloc/, a program of its own.

// ---- the keyboard ----

// A board dealt in reading order: picture p on the two cells 2p-2 and 2p-1
// counted row by row, so that pair p takes two neighbours of one row.
class BoardKeysTest : public BoardTest {
 protected:
  // Each card takes the next cell, column then row, starting over at each deal.
  class TReadingOrder : public board::TRandomSource {
   public:
    int32_t Random(int32_t) override {
      // A deal of 16 pairs takes 32 cards at two draws each, so the count wraps at 64 and the next
      // deal starts at cell 0 again. A deal of another size, or a redraw, would break this.
      int32_t draw = FDraws++ % (2 * kCells);
      // Even draws give the column and odd ones the row. Draws 18 and 19 belong to card 9: 9 % 8
      // is column 1 and 9 / 8 is row 1.
      return draw % 2 == 0 ? (draw / 2) % 8 : (draw / 2) / 8;
    }

   private:
    int32_t FDraws = 0;
  };

  void SetUp() override {
    BoardTest::SetUp();
    // Must follow the base SetUp, which installs a seeded source of its own.
    Board->SetRandomSource(std::make_unique<TReadingOrder>());
    Deal();
  }
  static TCell CellOfPair(int32_t picture, int which) {
    // Picture 5 takes cells 8 and 9, which are (0, 1) and (1, 1). Pair 2 is at (2, 0) and (3, 0),
    // pair 3 at (4, 0) and (5, 0).
    int32_t cell = 2 * picture - 2 + which;
    return {cell % 8, cell / 8};
  }
  void Tap(uint16_t key) {
    KeyDown(key);
    KeyUp(key);
  }
  TCell Cursor() const { return {Board->CursorCol(), Board->CursorRow()}; }

  // The cell shows the tile (or the board colour) inside a three-pixel yellow frame.
  ::testing::AssertionResult FrameLooks(TCell c, int32_t tile) {
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        // Columns 0 to 2 and 77 to 79, and rows 0 to 2 and 67 to 69. Inside it the tile must show
        // at its usual offset, not shrunk or moved.
        bool frame = x < 3 || y < 3 || x >= kW - 3 || y >= kH - 3;
        TPixel want = frame ? RGBPixel(255, 255, 0) : tile < 0 ? kNavy : TilePixel(tile, x, y);
        TPixel got = ScreenPixel(Form, X(c, x), Y(c, y));
        if (got != want)
          return ::testing::AssertionFailure() << "cell (" << c.Col << "," << c.Row << ") pixel (" << x << "," << y
                                               << ") is " << std::hex << got << ", wants " << want;
      }
    return ::testing::AssertionSuccess();
  }
};

// Left and Right follow the reading order and cross from row to row, while Up and Down keep to
// their column. With nothing in play further on, the cursor stays where it is.
TEST_F(BoardKeysTest, ArrowsSkipRemovedCellsAndStopAtTheEndsHomeAndEndFindTheEndCardsInPlay) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Removed;  // pairs taken before the keys
    std::vector<uint16_t> Keys;
    TCell Expected;
  };
  // To trace a case, turn the pairs into cells: 2, 3 and 4 empty columns 2 to 7 of the top row, so
  // Right from (1, 0) lands on (0, 1). Pairs 6 and 10 empty columns 2 and 3 of the two middle
  // rows, so Down from (2, 0) lands on (2, 3).
  const Case cases[] = {
      {"right along a row", {}, {VK_HOME, VK_RIGHT, VK_RIGHT, VK_RIGHT}, {3, 0}},
      {"left edge", {}, {VK_HOME, VK_LEFT}, {0, 0}},
      {"top edge", {}, {VK_HOME, VK_UP}, {0, 0}},
      {"bottom edge", {}, {VK_HOME, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, {0, 3}},
      {"right edge", {}, {VK_END, VK_RIGHT}, {7, 3}},
      {"end", {}, {VK_END}, {7, 3}},
      {"over a removed pair", {2}, {VK_HOME, VK_RIGHT, VK_RIGHT}, {4, 0}},
      {"back over it", {2}, {VK_HOME, VK_RIGHT, VK_RIGHT, VK_LEFT}, {1, 0}},
      {"right goes on to the next row", {2, 3, 4}, {VK_HOME, VK_RIGHT, VK_RIGHT}, {0, 1}},
      {"left back to the row above", {2, 3, 4}, {VK_HOME, VK_RIGHT, VK_RIGHT, VK_LEFT}, {1, 0}},
      {"down stops at the bottom", {14}, {VK_END, VK_UP, VK_UP, VK_UP, VK_DOWN, VK_DOWN, VK_DOWN}, {7, 3}},
      {"up over removed cells", {6, 10}, {VK_HOME, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_UP}, {2, 0}},
      {"down over removed cells", {6, 10}, {VK_HOME, VK_RIGHT, VK_RIGHT, VK_DOWN}, {2, 3}},
      {"home and end skip removed cards", {1, 16}, {VK_HOME}, {2, 0}},
      {"end skips removed cards", {1, 16}, {VK_END}, {5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Deal();
    for (int32_t p : c.Removed) RemovePair(p);
    // Removing pairs by mouse leaves the cursor hidden. Home and End both show it and move it, so
    // the cases start from a known cell with a single key.
    for (uint16_t k : c.Keys) Tap(k);
    EXPECT_EQ(Cursor(), c.Expected);
    EXPECT_TRUE(Board->CursorShown());
    // Each removed pair raised one "good"; the keys must not have added to that.
    EXPECT_TRUE(Events.size() == c.Removed.size() * 1) << "moving the cursor turns nothing";
    Events.clear();
  }
}

// However the removed cells lie, Right from Home visits every card in play, row
// by row, and stops at the last one: no card is out of the keyboard's reach.
TEST_F(BoardKeysTest, RightFromHomeReachesEveryCardInPlay) {
  std::mt19937 random(7);
  for (int game = 0; game < 20; ++game) {
    SCOPED_TRACE(game);
    Deal();
    std::vector<int32_t> pictures(16);
    std::iota(pictures.begin(), pictures.end(), 1);
    std::shuffle(pictures.begin(), pictures.end(), random);
    // Removes between 0 and 14 pairs, so at least two pairs stay in play and the game does not
    // end.
    for (size_t i = 0; i < size_t(game % 15); ++i) RemovePair(pictures[i]);
    std::vector<TCell> inPlay, visited;
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t c = 0; c < 8; ++c)
        if (CardAt({c, r}) >= 0) inPlay.push_back({c, r});
    Tap(VK_HOME);
    visited.push_back(Cursor());
    // One press more than the moves needed. The extra one must leave the cursor on the last card,
    // and the comparison below keeps that cell from being listed twice.
    for (size_t i = 0; i < inPlay.size(); ++i) {
      Tap(VK_RIGHT);
      if (Cursor() != visited.back()) visited.push_back(Cursor());
    }
    EXPECT_EQ(visited, inPlay);
    Events.clear();
  }
}

// Follows the cursor through hidden, shown by a key, hidden by the mouse and shown again. In the
// hidden state an arrow key is spent on showing it, which is why some taps here do not move.
TEST_F(BoardKeysTest, TheCursorShowsOnlyOnceTheKeyboardIsUsedAndTheMouseHidesIt) {
  TCell a = CellOfPair(1, 0), b = CellOfPair(1, 1), c = CellOfPair(3, 0);
  EXPECT_FALSE(Board->CursorShown());
  EXPECT_TRUE(CellLooks(a, 0));
  // The first arrow shows the cursor where it is; the next one moves it.
  Tap(VK_RIGHT);
  EXPECT_EQ(Cursor(), a);
  EXPECT_TRUE(FrameLooks(a, 0)) << "on a back";
  Tap(VK_RIGHT);
  EXPECT_EQ(Cursor(), b);
  EXPECT_TRUE(CellLooks(a, 0));
  EXPECT_TRUE(FrameLooks(b, 0));
  // A mouse press hides it and takes it along, still hidden.
  PickCell(c);
  EXPECT_FALSE(Board->CursorShown());
  EXPECT_EQ(Cursor(), c);
  EXPECT_TRUE(CellLooks(b, 0));
  EXPECT_TRUE(CellLooks(c, 3));
  Tap(VK_LEFT);
  EXPECT_TRUE(FrameLooks(c, 3)) << "on a face";
  // Moves on to (5, 0), the other card of pair 3. The mouse has already turned the first one, so
  // Space completes a move begun with another device.
  Tap(VK_RIGHT);
  Tap(VK_SPACE);
  ASSERT_EQ(EventNames(), std::vector<std::string>{"good"});
  EXPECT_TRUE(FrameLooks(CellOfPair(3, 1), -1)) << "on an empty cell";
}

// Counts what a cursor move costs: the cell left and the cell entered. An erase is wanted only if
// one of them is empty, since no tile then covers the old frame.
TEST_F(BoardKeysTest, MovingTheCursorRepaintsOnlyTheTwoCells) {
  RemovePair(2);
  // Taking the pair by mouse hid the cursor; these keys show it again and bring it to (1, 0), next
  // to the gap.
  Tap(VK_HOME);
  Tap(VK_RIGHT);
  App->ProcessMessages();
  auto& presented = Backend.Window(Form->WindowId())->Presented;
  auto onWindow = [&](TCell c) { return CellOnBoard(c).Offset(kLeft + Form->FrameWidth(), kTop + Form->FrameWidth()); };
  // Sends the key down and up without painting, so the pending region can be read before the paint
  // clears it.
  auto key = [&](uint16_t k) {
    TInputEvent e;
    e.Kind = TInputEvent::KeyDown;
    e.Key = k;
    App->DispatchInput(e);
    e.Kind = TInputEvent::KeyUp;
    App->DispatchInput(e);
  };
  // Between two cards: both cells, no erase.
  presented.clear();
  key(VK_RIGHT);
  ASSERT_EQ(Cursor(), (TCell{4, 0}));
  EXPECT_EQ(Board->UpdateRegion().Rects(), (std::vector<TRect>{CellOnBoard({1, 0}), CellOnBoard({4, 0})}));
  EXPECT_FALSE(Board->EraseNeeded());
  App->ProcessMessages();
  std::sort(presented.begin(), presented.end(), [](const TRect& l, const TRect& r) { return l.Left < r.Left; });
  EXPECT_EQ(presented, (std::vector<TRect>{onWindow({1, 0}), onWindow({4, 0})}));
  // Off an empty cell, which shows the board colour again.
  Tap(VK_SPACE);
  Tap(VK_RIGHT);
  Tap(VK_SPACE);
  ASSERT_EQ(CardAt({5, 0}), -1);
  presented.clear();
  key(VK_LEFT);
  // Columns 2 to 5 are empty by now, so one Left goes from 5 to 1.
  ASSERT_EQ(Cursor(), (TCell{1, 0}));
  std::vector<TRect> pending = Board->UpdateRegion().Rects();
  std::sort(pending.begin(), pending.end(), [](const TRect& l, const TRect& r) { return l.Left < r.Left; });
  EXPECT_EQ(pending, (std::vector<TRect>{CellOnBoard({1, 0}), CellOnBoard({5, 0})}));
  EXPECT_TRUE(Board->EraseNeeded());
  App->ProcessMessages();
  EXPECT_EQ(presented.size(), 2u);
  EXPECT_TRUE(CellLooks({5, 0}, -1));
  EXPECT_TRUE(FrameLooks({1, 0}, 0));
}

// The key's two halves do the work of the mouse's: down turns the card, up judges the move. This
// leaves the second face visible for as long as the key is held.
TEST_F(BoardKeysTest, SpaceAndEnterPressOnKeyDownAndJudgeOnKeyUpAsTheMouseDoes) {
  for (uint16_t key : {VK_SPACE, VK_RETURN}) {
    SCOPED_TRACE(key);
    Deal();
    TCell a = CellOfPair(1, 0), b = CellOfPair(2, 0), c = CellOfPair(2, 1);
    Tap(VK_HOME);
    KeyDown(key);
    EXPECT_EQ(Board->FirstPick().Value, 1);
    EXPECT_TRUE(FrameLooks(a, 1));
    KeyUp(key);
    EXPECT_EQ(ShownAt(a), 1);
    Tap(VK_RIGHT);
    Tap(VK_RIGHT);
    KeyDown(key);
    EXPECT_EQ(ShownAt(b), 2) << "the second card shows while the key is held";
    // The held key repeats: nothing more happens.
    KeyDown(key, 0, true);
    KeyDown(key, 0, true);
    EXPECT_TRUE(Events.empty());
    KeyUp(key);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"bad"});
    EXPECT_EQ(ShownAt(a), 0);
    EXPECT_EQ(ShownAt(b), 0);
    // A pair leaves the board, the cursor stays on its empty cell.
    Tap(key);
    Tap(VK_RIGHT);
    Tap(key);
    EXPECT_EQ(EventNames(), (std::vector<std::string>{"bad", "good"}));
    EXPECT_EQ(CardAt(b), -1);
    EXPECT_EQ(CardAt(c), -1);
    EXPECT_EQ(Cursor(), c);
    Events.clear();
  }
}

// A release judges a move only if the board took the matching press. Otherwise a key let go after
// a shortcut would end a move that the mouse is still holding open.
TEST_F(BoardKeysTest, KeysWithAltOrCtrlAndReleasesOfKeysNotPressedHereDoNothing) {
  Tap(VK_HOME);
  KeyDown(VK_SPACE, ssAlt);
  KeyDown(VK_RETURN, ssCtrl);
  KeyDown(VK_RIGHT, ssAlt);
  EXPECT_EQ(Board->FirstPick().Value, -1);
  EXPECT_EQ(Cursor(), (TCell{0, 0}));
  KeyUp(VK_SPACE);
  KeyUp(VK_RETURN);
  KeyUp(VK_RIGHT);
  // Leaves a second card held up by the mouse, the state in which a stray key release could do
  // harm.
  PickCell(CellOfPair(1, 0));
  PressCell(CellOfPair(2, 0));
  KeyUp(VK_SPACE);  // a release that the board never saw pressed judges nothing
  EXPECT_TRUE(Events.empty());
  ReleaseCell(CellOfPair(2, 0));
  EXPECT_EQ(EventNames(), std::vector<std::string>{"bad"});
}

// The release of a held key reaches the board wherever the keyboard went
// meanwhile, and judges the move as a held mouse button's release would.
TEST_F(BoardKeysTest, AKeyReleasedAfterTheFocusMovedOrTheWindowHidJudgesTheMove) {
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "window hidden" : "focus moved");
    Deal();
    // A second control that can take the keyboard away from the board. It is deleted at the end of
    // the round, so the next one starts with the board alone.
    auto* other = new TCustomControl(Form);
    other->SetParent(Form);
    other->SetBounds(0, 0, 5, 5);
    other->SetTabStop(true);
    PickCell(CellOfPair(1, 0));
    // The mouse pick hid the cursor at (0, 0): the first tap shows it there and the other two
    // bring it to (2, 0), the first card of pair 2.
    for (int i = 0; i < 3; ++i) Tap(VK_RIGHT);
    KeyDown(VK_SPACE);
    ASSERT_EQ(Board->SecondPick().Value, 2);
    if (hide)
      Form->Hide();
    else
      other->SetFocus();
    // Checked only for the moved focus; in the round that hides the window the cursor's state is
    // left open.
    EXPECT_FALSE(Board->CursorShown() && !hide) << "the cursor goes with the focus";
    // Without this release reaching the board, two cards would stay up with the move unjudged.
    KeyUp(VK_SPACE);
    EXPECT_EQ(EventNames(), std::vector<std::string>{"bad"});
    EXPECT_EQ(Board->FirstPick().Value, -1);
    EXPECT_EQ(Board->SecondPick().Value, -1);
    Form->Show();
    delete other;
    // The round took the focus or the window away; the next one needs the board to have the
    // keyboard again.
    Board->SetFocus();
    Events.clear();
  }
}

// ---- the main window ----

using MainWindowTest = HeadlessTest;

// Loads the real form and checks what the stored layout must give: sizes, colours, pictures, focus
// order, handlers, and a board that can be played with the embedded strip.
TEST_F(MainWindowTest, HoldsADealtBoardUnderTheTwoPanels) {
  app::RegisterClasses();
  App->CreateForm(app::Form1);
  app::TForm1* f = app::Form1;
  TMemoryGame* board = f->MemoryGame1;
  // Dealt while the layout was read, before anything was shown.
  EXPECT_EQ(board->PairsLeft(), 16);
  f->Show();
  App->ProcessMessages();

  EXPECT_EQ(f->Caption(), "Mirandelle");
  EXPECT_EQ(f->BorderStyle(), bsDialog);
  EXPECT_EQ(f->ClientWidth(), 652);
  EXPECT_EQ(f->ClientHeight(), 423);
  // Eight columns of 80 and four rows of 70, placed at (6, 136). The click and sample positions
  // below are built on this origin.
  EXPECT_EQ(board->BoundsRect(), Bounds(6, 136, 640, 280));
  EXPECT_EQ(board->Cursor(), crHandPoint);
  EXPECT_EQ(board->TabOrder(), 0);
  EXPECT_TRUE(board->Focused()) << "the board takes the keyboard";
  // Tab goes to the link and back: the only other control the keyboard works.
  KeyDown(VK_TAB);
  KeyUp(VK_TAB);
  EXPECT_TRUE(f->UrlLabel1->KeyboardStop()->Focused());
  KeyDown(VK_TAB);
  KeyUp(VK_TAB);
  EXPECT_TRUE(board->Focused());
  EXPECT_TRUE(board->CursorShown()) << "reached by Tab, the board shows where the keyboard is";
  EXPECT_EQ(board->PictureCount(), 16);
  EXPECT_EQ(board->Pictures().Width(), 1360);
  EXPECT_EQ(board->Pictures().Height(), 70);
  EXPECT_TRUE(board->ParentColor());
  EXPECT_EQ(board->Color(), clNavy);
  // The window reacts to the end of the game alone; the other three events have no handler here.
  EXPECT_TRUE(board->OnEndOfGame);
  EXPECT_FALSE(board->OnNewGame);
  EXPECT_FALSE(board->OnGoodMove);
  EXPECT_FALSE(board->OnBadMove);
  EXPECT_EQ(f->Panel1->BoundsRect(), Bounds(200, 8, 443, 121));
  EXPECT_EQ(f->Panel2->BoundsRect(), Bounds(8, 8, 185, 121));
  EXPECT_EQ(f->Panel1->Color(), clBtnFace);
  EXPECT_EQ(f->Panel2->Color(), clBtnFace);
  EXPECT_EQ(f->Image1->Parent(), f->Panel2);
  EXPECT_EQ(f->Image1->Picture().Width(), 185);
  EXPECT_EQ(f->Image1->Picture().Height(), 119);

  // Every cell shows the back; a removed pair shows the window's navy.
  const TSurface& strip = board->Pictures().Surface();
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r) {
      EXPECT_EQ(board->Shown(c, r), 0);
      // Compares the centre of each cell with the centre of tile 0, the back, in the strip.
      EXPECT_EQ(ScreenPixel(f, 6 + c * kW + 40, 136 + r * kH + 35), strip.At(40, 35));
    }
  // Two places are enough, as a deal puts each picture on exactly two cells.
  TCell p[2];
  int n = 0;
  for (int32_t c = 0; c < 8; ++c)
    for (int32_t r = 0; r < 4; ++r)
      if (board->Card(c, r) == 1) p[n++] = {c, r};
  // The two clicks turn and match the pair of picture 1. Its cells then show the navy that the
  // board takes from its parent.
  for (TCell c : p) Click(f, 6 + c.Col * kW + 40, 136 + c.Row * kH + 35);
  for (TCell c : p) EXPECT_EQ(ScreenPixel(f, 6 + c.Col * kW + 40, 136 + c.Row * kH + 35), kNavy);
  EXPECT_EQ(board->PairsLeft(), 15);
}

}  // namespace

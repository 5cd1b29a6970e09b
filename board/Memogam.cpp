// The memory board.
#include "Memogam.h"

#include <chrono>

namespace board {

using namespace plat;

TStdRandom::TStdRandom() {
  std::random_device device;
  auto clock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::seed_seq seq{device(), device(), static_cast<uint32_t>(clock), static_cast<uint32_t>(clock >> 32)};
  FEngine.seed(seq);
}

int32_t TStdRandom::Random(int32_t range) {
  // The distribution rejects out-of-range draws, so there is no modulo bias.
  return std::uniform_int_distribution<int32_t>(0, range - 1)(FEngine);
}

TMemoryGame::TMemoryGame(TComponent* AOwner)
    : TCustomControl(AOwner), FPictures(std::make_unique<TBitmap>()), FRandom(std::make_unique<TStdRandom>()) {}

TMemoryGame::~TMemoryGame() = default;

void TMemoryGame::SetPictures(const TBitmap* value) {
  FPictures->Assign(value);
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
  FCards.fill(0);
  FShown.fill(0);
  FPairsLeft = 0;
  // The grid holds 16 pairs: a larger count would never find an empty cell.
  int32_t count = std::min(FPictureCount, kMaxPictures);
  for (int32_t i = 1; i <= count; ++i) {
    PlaceCard(i);
    PlaceCard(i);
    ++FPairsLeft;
  }
  FFirstPick.Value = -1;
  FSecondPick.Value = -1;
  FDealt = true;
  ++FDeals;
  Invalidate();
  Fire(OnNewGame, this);
}

void TMemoryGame::PlaceCard(int32_t Value) {
  for (;;) {
    int32_t col = FRandom->Random(kCols);
    int32_t row = FRandom->Random(kRows);
    int32_t& cell = FCards[size_t(col * kRows + row)];
    if (cell == 0) {
      cell = Value;
      return;
    }
  }
}

void TMemoryGame::ShowCell(int32_t Col, int32_t Row, int32_t Value) {
  int32_t& shown = FShown[size_t(Col * kRows + Row)];
  if (shown == Value) return;
  shown = Value;
  TRect cell{Col * kCellWidth, Row * kCellHeight, Col * kCellWidth + kCellWidth, Row * kCellHeight + kCellHeight};
  // A tile covers its whole cell; only a removed cell needs the background.
  InvalidateRect(&cell, Value < 0);
}

void TMemoryGame::Paint() {
  HDC dc = CreateCompatibleDC(Canvas().Handle());
  SelectObject(dc, FPictures.get());
  for (int32_t col = 0; col < kCols; ++col)
    for (int32_t row = 0; row < kRows; ++row) {
      int32_t v = FShown[size_t(col * kRows + row)];
      if (v < 0) continue;
      int32_t x = col * kCellWidth, y = row * kCellHeight;
      // A tile the strip does not hold in full shows the board's colour where it is missing.
      if ((v + 1) * kCellWidth > FPictures->Width() || FPictures->Height() < kCellHeight) {
        Canvas().Brush().SetColor(Color());
        Canvas().Brush().SetStyle(bsSolid);
        Canvas().FillRect({x, y, x + kCellWidth, y + kCellHeight});
      }
      BitBlt(Canvas().Handle(), x, y, kCellWidth, kCellHeight, dc, v * kCellWidth, 0, SRCCOPY);
    }
  DeleteDC(dc);
}

void TMemoryGame::MouseDown(TMouseButton, TShiftState, int32_t X, int32_t Y) {
  if (FPairsLeft == 0) {
    NewGame();
    return;
  }
  // Only the 8 x 4 grid takes picks; a larger board ignores presses beyond it.
  if (X < 0 || Y < 0) return;
  int32_t col = X / kCellWidth, row = Y / kCellHeight;
  if (col >= kCols || row >= kRows) return;
  int32_t card = FCards[size_t(col * kRows + row)];
  if (FFirstPick.Value == -1) {
    FFirstPick = {card, col, row};
    ShowCell(col, row, card);
    return;
  }
  if (col == FFirstPick.Col && row == FFirstPick.Row) return;
  FSecondPick = {card, col, row};
  ShowCell(col, row, card);
}

void TMemoryGame::MouseUp(TMouseButton, TShiftState, int32_t, int32_t) {
  // Before the first deal the picks hold nothing real.
  if (!FDealt || FSecondPick.Value < 0) return;
  const uint64_t deal = FDeals;
  const TCellPick first = FFirstPick, second = FSecondPick;
  // Cells left empty by a small deal hold 0: two of them are no pair, or the
  // count of pairs left would run out while cards are still on the board.
  if (second.Value == first.Value && first.Value > 0) {
    Fire(OnGoodMove, this);
    // A handler that dealt again owns the board now: the old move is void.
    if (FDeals != deal) return;
    FCards[size_t(first.Col * kRows + first.Row)] = -1;
    FCards[size_t(second.Col * kRows + second.Row)] = -1;
    ShowCell(first.Col, first.Row, -1);
    ShowCell(second.Col, second.Row, -1);
    --FPairsLeft;
    if (FPairsLeft == 0) {
      Fire(OnEndOfGame, this);
      if (FDeals != deal) return;
    }
  } else {
    Fire(OnBadMove, this);
    if (FDeals != deal) return;
    ShowCell(first.Col, first.Row, 0);
    ShowCell(second.Col, second.Row, 0);
  }
  FFirstPick.Value = -1;
  FSecondPick.Value = -1;
}

const TClassInfo& TMemoryGame::ClassInfo() {
  static const TClassInfo info{
      "TMemoryGame",
      [](TComponent* owner) -> TComponent* { return new TMemoryGame(owner); },
      Props({ControlProps(),
             {{"Pictures",
               [](TComponent* c, const TPropValue& v, const TLoadContext&) {
                 TBitmap bmp;
                 LoadBitmapValue(bmp, v);
                 static_cast<TMemoryGame*>(c)->SetPictures(&bmp);
               }},
              {"PictureCount",
               [](TComponent* c, const TPropValue& v, const TLoadContext&) {
                 static_cast<TMemoryGame*>(c)->SetPictureCount(int32_t(AsInt(v)));
               }},
              {"OnNewGame",
               [](TComponent* c, const TPropValue& v, const TLoadContext& ctx) {
                 static_cast<TMemoryGame*>(c)->OnNewGame = AsEvent(v, ctx);
               }},
              {"OnBadMove",
               [](TComponent* c, const TPropValue& v, const TLoadContext& ctx) {
                 static_cast<TMemoryGame*>(c)->OnBadMove = AsEvent(v, ctx);
               }},
              {"OnGoodMove",
               [](TComponent* c, const TPropValue& v, const TLoadContext& ctx) {
                 static_cast<TMemoryGame*>(c)->OnGoodMove = AsEvent(v, ctx);
               }},
              {"OnEndOfGame",
               [](TComponent* c, const TPropValue& v, const TLoadContext& ctx) {
                 static_cast<TMemoryGame*>(c)->OnEndOfGame = AsEvent(v, ctx);
               }},
              {"Color", [](TComponent* c, const TPropValue& v, const TLoadContext&) {
                 static_cast<TMemoryGame*>(c)->SetColor(AsColor(v));
               }}}})};
  return info;
}

}  // namespace board

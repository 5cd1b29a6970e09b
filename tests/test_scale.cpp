// Drawing at 2 x and 3 x: the canvas's exact enlargement and sharp text, each scale's pictures and cursors, the
// choice of the scale, and the program's own windows at a scale.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "board/memory_board.h"
#include "controls/link_label.h"
#include "fixture.h"
#include "game.h"
#include "platform/ui/hints.h"
#include "platform/ui/menus.h"
#include "platform/core/resources.h"
#include "platform/core/scale.h"

namespace {

using namespace plat;
using testutil::HeadlessTest;

constexpr TPixel kWhite = RGBPixel(255, 255, 255);

// A surface of w x h logical pixels with a canvas bound to it at a scale,
// the canvas's origin at a logical point.
struct TScaledSurface {
  TSurface Pixels;
  TCanvas Canvas;
  TScaledSurface(int32_t w, int32_t h, int32_t scale, TPoint origin = {}) {
    Pixels.Resize(w * scale, h * scale, kWhite);
    TDrawTarget t;
    t.Surface = &Pixels;
    t.Scale = scale;
    t.Origin = {origin.X * scale, origin.Y * scale};
    t.Clip = TRegion({0, 0, w * scale, h * scale});
    Canvas.SetTarget(t);
  }
};

// Where the two pictures differ, if the larger is not the smaller with every pixel a k x k block.
std::string EnlargementMismatch(const TSurface& small, const TSurface& large, int32_t k) {
  if (large.Width != small.Width * k || large.Height != small.Height * k) return "the sizes differ";
  for (int32_t y = 0; y < large.Height; ++y)
    for (int32_t x = 0; x < large.Width; ++x)
      if (large.At(x, y) != small.At(x / k, y / k))
        return "device pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

// The smallest rectangle holding every pixel that is not white.
TRect InkBounds(const TSurface& s) {
  TRect r;
  for (int32_t y = 0; y < s.Height; ++y)
    for (int32_t x = 0; x < s.Width; ++x)
      if (s.At(x, y) != kWhite) r = r.Union({x, y, x + 1, y + 1});
  return r;
}

// Some k x k block holds more than one colour: the picture was not merely enlarged.
bool HasMixedBlock(const TSurface& s, const TRect& area, int32_t k) {
  for (int32_t by = area.Top; by + k <= area.Bottom; by += k)
    for (int32_t bx = area.Left; bx + k <= area.Right; bx += k)
      for (int32_t y = by; y < by + k; ++y)
        for (int32_t x = bx; x < bx + k; ++x)
          if (s.At(x, y) != s.At(bx, by)) return true;
  return false;
}

void Outline(TCanvas& c) {
  c.Pen().SetColor(clBlack);
  c.Brush().SetColor(clRed);
}

struct TDrawCase {
  const char* Name;
  std::function<void(TCanvas&)> Draw;
};

// Every call but text, as the controls make them.
const std::vector<TDrawCase>& DrawCases() {
  static const std::vector<TDrawCase> cases = {
      {"fill", [](TCanvas& c) { c.Brush().SetColor(clNavy); c.FillRect({2, 3, 17, 9}); }},
      {"thin lines", [](TCanvas& c) { c.Polyline({{1, 1}, {18, 7}, {4, 19}, {4, 2}}); }},
      {"wide pens", [](TCanvas& c) {
         for (int w : {2, 5, 6}) {
           c.Pen().SetWidth(w);
           c.MoveTo(3, 3 * w);
           c.LineTo(17, 2 * w + 1);
         }
       }},
      {"rectangle", [](TCanvas& c) { Outline(c); c.Rectangle(2, 2, 15, 11); }},
      {"rounded outline", [](TCanvas& c) { Outline(c); c.RoundRect(0, 0, 20, 18, 12, 12); }},
      {"rounded outline, wide pen", [](TCanvas& c) { Outline(c); c.Pen().SetWidth(2); c.RoundRect(1, 2, 19, 20, 12, 12); }},
      {"pixels", [](TCanvas& c) { c.SetPixel(0, 0, clRed); c.SetPixel(19, 19, clBlue); c.SetPixel(7, 11, clGreen); }},
      {"clipped", [](TCanvas& c) {
         TCanvasState keep(c);
         c.ClipTo({4, 5, 12, 14});
         c.Brush().SetColor(clTeal);
         c.FillRect({0, 0, 20, 20});
         c.Pen().SetWidth(7);
         c.MoveTo(0, 19);
         c.LineTo(19, 0);
       }},
      {"bitmap", [](TCanvas& c) {
         TBitmap b;
         b.SetSize(5, 4);
         for (int32_t i = 0; i < 20; ++i) b.Surface().Pixels[size_t(i)] = RGBPixel(i * 12, 255 - i * 12, i * 7);
         c.Draw(9, 3, b);
       }},
      {"block copy from a memory context", [](TCanvas& c) {
         TBitmap b;
         b.SetSize(6, 6);
         b.Canvas().Brush().SetColor(clOlive);
         b.Canvas().FillRect({0, 0, 6, 6});
         b.Canvas().SetPixel(4, 4, clFuchsia);
         c.CopyFrom(b.Canvas(), Bounds(2, 2, 6, 6), 12, 12);
       }},
  };
  return cases;
}

class CanvasScaleTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(CanvasScaleTest, EveryCallButTextIsAnExactEnlargementOfScaleOne) {
  const int32_t k = GetParam();
  for (const TDrawCase& c : DrawCases()) {
    for (TPoint origin : {TPoint{0, 0}, TPoint{3, 2}}) {
      TScaledSurface one(24, 24, 1, origin), large(24, 24, k, origin);
      c.Draw(one.Canvas);
      c.Draw(large.Canvas);
      EXPECT_EQ(EnlargementMismatch(one.Pixels, large.Pixels, k), "") << c.Name << " at origin " << origin.X;
    }
  }
}

TEST_P(CanvasScaleTest, TheClipIsGivenAndReadBackInLogicalPixels) {
  const int32_t k = GetParam();
  TScaledSurface s(30, 30, k, {4, 4});
  s.Canvas.ClipTo({-2, 3, 10, 12});
  EXPECT_EQ(s.Canvas.ClipRect(), Rect(-2, 3, 10, 12));
  EXPECT_EQ(s.Canvas.Target().Clip.Bounds(), Rect(2 * k, 7 * k, 14 * k, 16 * k));
}

TEST_P(CanvasScaleTest, TextIsDrawnAtFullResolutionOverExactlyItsEnlargedWidth) {
  const int32_t k = GetParam();
  auto draw = [](TScaledSurface& s) {
    TCanvas& c = s.Canvas;
    c.Font().SetName("Arial");
    c.Font().SetHeight(-16);
    c.Font().SetStyle(fsUnderline);
    c.Brush().SetStyle(bsClear);
    c.TextOut(3, 2, "Logiciel Freeware");
    return c.TextWidth("Logiciel Freeware");
  };
  TScaledSurface one(200, 30, 1), large(200, 30, k);
  const int32_t width = draw(one);
  EXPECT_EQ(draw(large), width) << "measuring does not depend on the scale";
  TRect a = InkBounds(one.Pixels), b = InkBounds(large.Pixels);
  // The underline runs under exactly the run's width, enlarged.
  EXPECT_EQ(b.Left, 3 * k);
  EXPECT_EQ(b.Right, (3 + width) * k);
  EXPECT_EQ(a.Right, 3 + width);
  // The glyphs are about k times as tall, and drawn at the finer grid, not as blocks.
  EXPECT_NEAR(b.Height(), a.Height() * k, k);
  EXPECT_TRUE(HasMixedBlock(large.Pixels, b, k));
}

TEST_P(CanvasScaleTest, FormattedTextKeepsItsLayoutAndItsAcceleratorIsALogicalPixelThick) {
  const int32_t k = GetParam();
  std::vector<TRect> lines[2];
  auto draw = [&](TScaledSurface& s, std::vector<TRect>& rows) {
    TCanvas& c = s.Canvas;
    c.Font().SetName("MS Sans Serif");
    c.Font().SetHeight(-11);
    c.Brush().SetStyle(bsClear);
    TRect r{0, 0, 90, 60};
    c.DrawText("&Quitter le jeu, puis rejouer une partie", r, DT_WORDBREAK | DT_CENTER);
    // Each row's ink, top to bottom.
    for (int32_t y = 0; y < s.Pixels.Height; ++y) {
      TRect row;
      for (int32_t x = 0; x < s.Pixels.Width; ++x)
        if (s.Pixels.At(x, y) != kWhite) row = row.Union({x, y, x + 1, y + 1});
      if (!row.IsEmpty()) rows.push_back(row);
    }
  };
  TScaledSurface one(100, 60, 1), large(100, 60, k);
  draw(one, lines[0]);
  draw(large, lines[1]);
  // The same lines, at k times the height: the last ink row of each picture.
  ASSERT_FALSE(lines[0].empty());
  ASSERT_FALSE(lines[1].empty());
  EXPECT_NEAR(lines[1].back().Top, (lines[0].back().Top + 1) * k - 1, k);
  // The accelerator's row under "m": at 1 a single row, at k exactly k rows of the same span.
  TScaledSurface q1(40, 20, 1), qk(40, 20, k);
  for (TScaledSurface* s : {&q1, &qk}) {
    s->Canvas.Font().SetName("MS Sans Serif");
    s->Canvas.Font().SetHeight(-11);
    s->Canvas.Brush().SetStyle(bsClear);
    TRect r{0, 0, 40, 20};
    s->Canvas.DrawText("&m", r, DT_SINGLELINE);
  }
  auto underline = [](const TSurface& s) {
    // The lowest rows of ink are the underline; count them and read their span.
    int32_t bottom = InkBounds(s).Bottom, rows = 0;
    TRect span;
    for (int32_t y = bottom - 1; y >= 0; --y) {
      TRect row;
      for (int32_t x = 0; x < s.Width; ++x)
        if (s.At(x, y) != kWhite) row = row.Union({x, y, x + 1, y + 1});
      if (row.IsEmpty() || (rows > 0 && (row.Left != span.Left || row.Right != span.Right))) break;
      span = row;
      ++rows;
    }
    return std::make_pair(rows, span);
  };
  auto [rows1, span1] = underline(q1.Pixels);
  auto [rowsK, spanK] = underline(qk.Pixels);
  EXPECT_EQ(rows1, 1);
  EXPECT_EQ(rowsK, k);
  EXPECT_EQ(spanK.Left, span1.Left * k);
  EXPECT_EQ(spanK.Right, span1.Right * k);
}

TEST_P(CanvasScaleTest, TurnedTextIsDrawnAtFullResolutionToo) {
  const int32_t k = GetParam();
  auto draw = [](TScaledSurface& s) {
    TCanvas& c = s.Canvas;
    TLogFont log{};
    log.lfHeight = -20;
    log.lfEscapement = 900;
    std::snprintf(log.lfFaceName, sizeof log.lfFaceName, "Arial");
    c.Font().SetHandle(CreateFontIndirectA(&log));
    c.Brush().SetStyle(bsClear);
    c.TextOut(5, 90, "Bravo");
  };
  TScaledSurface one(40, 100, 1), large(40, 100, k);
  draw(one);
  draw(large);
  TRect a = InkBounds(one.Pixels), b = InkBounds(large.Pixels);
  ASSERT_FALSE(a.IsEmpty());
  // Upright text turned a quarter: it runs upward from its start, k times as long.
  EXPECT_GT(a.Height(), a.Width());
  EXPECT_NEAR(b.Height(), a.Height() * k, 2 * k);
  EXPECT_NEAR(b.Width(), a.Width() * k, 2 * k);
  EXPECT_TRUE(HasMixedBlock(large.Pixels, b, k));
}

INSTANTIATE_TEST_SUITE_P(Scales, CanvasScaleTest, ::testing::Values(2, 3));

// ---- bitmaps and cursors for each scale ----

TEST(ScaledPictures, ABitmapOfTheProgramsPixelsIsEnlargedAndFollowsThem) {
  TBitmap b;
  b.SetSize(3, 2);
  for (int32_t i = 0; i < 6; ++i) b.Surface().Pixels[size_t(i)] = RGBPixel(40 * i, 0, 0);
  EXPECT_EQ(&b.Picture(1), &std::as_const(b).Surface()) << "nothing is made at scale 1";
  const TBitmap& seen = b;
  EXPECT_EQ(EnlargementMismatch(seen.Surface(), seen.Picture(2), 2), "");
  const TSurface* made = &b.Picture(3);
  EXPECT_EQ(&b.Picture(3), made) << "made once";
  // Drawn into through its canvas, or written through its pixels: the pictures follow.
  b.Canvas().SetPixel(1, 1, clYellow);
  EXPECT_EQ(b.Picture(2).At(3, 3), RGBPixel(255, 255, 0));
  b.Surface().Pixels[0] = RGBPixel(1, 2, 3);
  EXPECT_EQ(b.Picture(3).At(2, 2), RGBPixel(1, 2, 3));
}

TEST(ScaledPictures, ArtLoadedByNameTakesItsOwnDrawingUntilDrawnInto) {
  TBitmap strip;
  strip.LoadFromResourceName("cards.bmp");
  for (int32_t k : {2, 3}) {
    TBitmap drawing;
    std::string name = ScaledResourceName("cards.bmp", k);
    auto bytes = FindResource(name);
    drawing.LoadFromBMPData(bytes.data(), bytes.size(), name);
    TSurface shown = strip.Picture(k);  // a copy owns its pixels
    EXPECT_EQ(shown.Pixels, drawing.Surface().Pixels) << k;
    EXPECT_NE(EnlargementMismatch(std::as_const(strip).Surface(), strip.Picture(k), k), "") << "a drawing, not an enlargement";
  }
  // A copy shares the pictures made; drawing into the bitmap leaves its copy's.
  TBitmap copy;
  copy.Assign(&strip);
  EXPECT_EQ(&copy.Picture(2), &strip.Picture(2));
  strip.Canvas().Brush().SetColor(clBlack);
  strip.Canvas().FillRect({0, 0, 10, 10});
  EXPECT_EQ(EnlargementMismatch(std::as_const(strip).Surface(), strip.Picture(2), 2), "");
  EXPECT_NE(EnlargementMismatch(std::as_const(copy).Surface(), copy.Picture(2), 2), "");
}

// Each drawing fits its picture and holds device pixels (nothing in the fourth
// byte, which the largest, drawn from where they lie in the program, keep).
TEST(ScaledPictures, EveryDrawingForAScaleFitsItsPicture) {
  for (const char* name : {"cards.bmp", "logo.bmp", "icon.bmp"}) {
    TBitmap base;
    base.LoadFromResourceName(name);
    for (int32_t k : {2, 3}) {
      std::string scaled = ScaledResourceName(name, k);
      TBitmap drawing;
      drawing.LoadFromResourceName(scaled);
      EXPECT_EQ(drawing.Width(), base.Width() * k) << scaled;
      EXPECT_EQ(drawing.Height(), base.Height() * k) << scaled;
      const TSurface& picture = base.Picture(k);
      EXPECT_NE(EnlargementMismatch(std::as_const(base).Surface(), picture, k), "") << scaled << " is drawn, not enlarged";
      int32_t marked = 0;
      for (int32_t y = 0; y < picture.Height; ++y)
        for (int32_t x = 0; x < picture.Width; ++x) marked += (picture.At(x, y) >> 24) != 0;
      EXPECT_EQ(marked, 0) << scaled;
      if (std::string(name) == "cards.bmp") {
        auto bytes = FindResource(scaled);
        const auto* first = reinterpret_cast<const uint8_t*>(picture.Row(0));
        EXPECT_TRUE(picture.Borrowed() && first > bytes.data() && first < bytes.data() + bytes.size())
            << scaled << " is read where it lies";
      }
    }
  }
}

TEST(ScaledPictures, ResourceNamesForAScale) {
  EXPECT_EQ(ScaledResourceName("cards.bmp", 2), "cards@2x.bmp");
  EXPECT_EQ(ScaledResourceName("hand.cursor", 3), "hand@3x.cursor");
  EXPECT_EQ(ScaledResourceName("a.b.bmp", 2), "a.b@2x.bmp");
  EXPECT_EQ(ScaledResourceName("plain", 2), "plain@2x");
}

class CursorScaleTest : public HeadlessTest, public ::testing::WithParamInterface<int32_t> {};

// The hand comes drawn for 2 and 3, and is enlarged beyond: the size for the
// scale, with its hot spot in the middle of the block of its pixel, on ink.
TEST_P(CursorScaleTest, TheHandComesInTheSizeForTheScaleWithItsHotSpotScaled) {
  const int32_t k = GetParam();
  TCursorImage one = Backend.Cursors.at(LoadCursor("HAND"));
  Backend.SetScale(k);
  TCursorImage large = Backend.Cursors.at(LoadCursor("HAND"));
  EXPECT_EQ(large.Width, one.Width * k);
  EXPECT_EQ(large.Height, one.Height * k);
  EXPECT_EQ(large.HotX, one.HotX * k + k / 2);
  EXPECT_EQ(large.HotY, one.HotY * k + k / 2);
  EXPECT_EQ(large.Pixels[size_t(large.HotY * large.Width + large.HotX)], 1) << "the hot spot is on the black tip";
  // Drawn for the scale (smoothed diagonals) where there is a drawing, else each pixel a block.
  size_t blocks = 0;
  for (int32_t y = 0; y < large.Height; ++y)
    for (int32_t x = 0; x < large.Width; ++x)
      blocks += large.Pixels[size_t(y * large.Width + x)] == one.Pixels[size_t(y / k * one.Width + x / k)];
  if (k <= kMaxScale)
    EXPECT_LT(blocks, large.Pixels.size());
  else
    EXPECT_EQ(blocks, large.Pixels.size());
}

INSTANTIATE_TEST_SUITE_P(Scales, CursorScaleTest, ::testing::Values(2, 3, 4));

// ---- choosing the scale ----

TEST(ChooseScale, ThePlayersSettingThenXftDpiThenGdkScaleThenOne) {
  struct TCase {
    const char* Forced;
    const char* Resources;
    const char* Gdk;
    int32_t Scale;
    bool Complaint;
  };
  const TCase cases[] = {
      {nullptr, "", nullptr, 1, false},
      {"2", "Xft.dpi:\t96\n", "3", 2, false},
      {"3", "", nullptr, 3, false},
      {"1", "Xft.dpi:\t192\n", nullptr, 1, false},
      // A refused setting is said, and the game is drawn at 1 whatever the desktop says.
      {"4", "Xft.dpi:\t192\n", nullptr, 1, true},
      {"0", "", nullptr, 1, true},
      {"2.0", "", nullptr, 1, true},
      {" 2", "", nullptr, 1, true},
      {"deux", "", nullptr, 1, true},
      {"", "Xft.dpi:\t192\n", nullptr, 2, false},  // empty: not set
      // Xft.dpi rounds to the nearest scale, kept within 1..3, and wins over GDK_SCALE.
      {nullptr, "Xcursor.size:\t48\nXft.dpi:\t192\nXft.antialias:\t1\n", "1", 2, false},
      {nullptr, "Xft.dpi: 144", nullptr, 2, false},
      {nullptr, "Xft.dpi:\t120\n", nullptr, 1, false},
      {nullptr, "Xft.dpi:\t288.0\n", nullptr, 3, false},
      {nullptr, "Xft.dpi:\t480\n", nullptr, 3, false},
      {nullptr, "Xft.dpi:\t40\n", "2", 1, false},
      {nullptr, "Xft.dpi:\t96\n", "2", 1, false},
      // A value that is no number counts as none.
      {nullptr, "Xft.dpi:\tbig\n", "2", 2, false},
      {nullptr, "Xft.dpiX:\t192\n", nullptr, 1, false},
      {nullptr, "", "2", 2, false},
      {nullptr, "", "5", 3, false},
      {nullptr, "", "0", 1, false},
      {nullptr, "", "x", 1, false},
  };
  for (const TCase& c : cases) {
    TScaleChoice choice = ChooseScale(c.Forced, c.Resources, c.Gdk);
    std::string what = std::string(c.Forced ? c.Forced : "-") + " | " + c.Resources + " | " + (c.Gdk ? c.Gdk : "-");
    EXPECT_EQ(choice.Scale, c.Scale) << what;
    EXPECT_EQ(!choice.Complaint.empty(), c.Complaint) << what;
  }
}

TEST(ChooseScale, TheComplaintIsOneFrenchLineNamingTheValue) {
  TScaleChoice c = ChooseScale("9\n\x1b[2J", "", nullptr);
  EXPECT_EQ(c.Complaint.find('\n'), std::string::npos);
  EXPECT_EQ(c.Complaint.find('\x1b'), std::string::npos);
  EXPECT_NE(c.Complaint.find("MIRANDELLE_SCALE"), std::string::npos);
  EXPECT_EQ(c.Complaint.rfind("mirandelle: ", 0), 0u) << c.Complaint;
  EXPECT_NE(c.Complaint.find("\"9?"), std::string::npos) << c.Complaint;
  EXPECT_NE(c.Complaint.find("1, 2 ou 3"), std::string::npos) << c.Complaint;
}

TEST(ChooseScale, WindowsTakesTheNearestScaleAtWhichTheMainWindowFits) {
  // Rooms: a 1920 x 1080 screen less a taskbar and a frame; 1366 x 768 and
  // 1024 x 768 likewise; a 4K screen; and rooms just around 2 x and 3 x.
  constexpr int32_t kFullHd[] = {1914, 1010}, kLaptop[] = {1360, 698}, kSmall[] = {1018, 698},
                    k4K[] = {3834, 2090}, kTwo[] = {2 * 652, 2 * 423}, kNotTwo[] = {2 * 652, 2 * 423 - 1},
                    kThree[] = {3 * 652, 3 * 423}, kNarrow[] = {3 * 652 - 1, 3 * 423};
  struct TCase {
    uint32_t Dpi;
    const int32_t* Room;
    int32_t Scale;
  };
  const TCase cases[] = {
      {0, kFullHd, 1},    {96, kFullHd, 1},    {119, kFullHd, 1},  {120, kFullHd, 1},  // 125 %: 1.25 is nearer 1
      {143, kFullHd, 1},  {144, kFullHd, 2},   {168, kFullHd, 2},  {192, kFullHd, 2},  // 150 %, 175 %, 200 %
      {240, kFullHd, 2},  {288, kFullHd, 2},   {288, k4K, 3},      {240, k4K, 3},      // 3 does not fit 1080
      {960, k4K, 3},      {144, kLaptop, 1},   {144, kSmall, 1},   {192, kSmall, 1},   // 2 does not fit 768
      {144, kTwo, 2},     {144, kNotTwo, 1},   {192, kNotTwo, 1},  {288, kThree, 3},
      {288, kNarrow, 2},  {288, kNotTwo, 1},   {144, k4K, 2},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ScaleForDpi(c.Dpi, c.Room[0], c.Room[1]), c.Scale) << c.Dpi << " dpi, " << c.Room[0] << " x " << c.Room[1];
  EXPECT_FALSE(ForcedScale(nullptr));
  EXPECT_FALSE(ForcedScale(""));
  EXPECT_EQ(ForcedScale("3")->Scale, 3);
}

// ---- the program's windows at a scale ----

class ScaledGameTest : public HeadlessTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    K = GetParam();
    Backend.LendsPixels = Lent;
    Start(K);
  }

  // The program's windows on a display of the given scale, the main one shown.
  void Start(int32_t scale) {
    Backend.SetScale(scale);
    testutil::StartGame(*App);
    Board = app::Form1->MemoryGame1;
  }

  // A mouse event at a device pixel of the main window.
  void DeviceMouse(TInputEvent::TKind kind, int32_t dx, int32_t dy, int button = 0) {
    TInputEvent e;
    e.Kind = kind;
    e.Window = app::Form1->WindowId();
    TPoint o = Backend.WindowPosition(app::Form1->WindowId());
    e.ScreenX = o.X + dx;
    e.ScreenY = o.Y + dy;
    e.Button = uint8_t(button);
    Backend.Push(e);
    App->ProcessMessages();
  }

  static TRect ClientOf(TControl* c) {
    TPoint o = c->FormOrigin();
    return Bounds(o.X, o.Y, c->Width(), c->Height());
  }

  // With a card turned, the main window goes to a screen of the other scale.
  void MoveToAnotherScale() {
    const int32_t other = K == 2 ? 3 : 2;
    TForm* f = app::Form1;
    Press(f, 6 + 40, 136 + 35);
    Release(f, 6 + 40, 136 + 35);
    Backend.ChangeWindowScale(f->WindowId(), other);
    App->ProcessMessages();
    EXPECT_EQ(f->Scale(), other);
    EXPECT_EQ(f->Buffer().Width, 652 * other);
    const TSurface& screen = Backend.Window(f->WindowId())->Screen;
    ASSERT_EQ(screen.Width, f->Buffer().Width);
    ASSERT_EQ(screen.Height, f->Buffer().Height);
    int32_t differ = 0;
    for (int32_t y = 0; y < screen.Height; ++y)
      differ += !std::equal(screen.Row(y), screen.Row(y) + screen.Width, f->Buffer().Row(y));
    EXPECT_EQ(differ, 0) << "all of it sent again";
    // The turned card is still up, in its cell at the new scale; presses land by the new scale.
    TBitmap cards;
    cards.LoadFromResourceName(ScaledResourceName("cards.bmp", other));
    int32_t face = Board->Card(0, 0);
    EXPECT_EQ(ScreenPixel(f, 6 + 40, 136 + 35), cards.Surface().At((face * 80 + 40) * other, 35 * other));
    Press(f, 6 + 80 + 40, 136 + 35);
    EXPECT_EQ(Board->SecondPick().Col, 1);
  }

  int32_t K = 1;
  bool Lent = false;  // the display lends each window its memory, as SDL's does
  board::TMemoryGame* Board = nullptr;
};

TEST_P(ScaledGameTest, EachWindowIsDrawnAtTheScaleFrameIncluded) {
  TForm* f1 = app::Form1;
  EXPECT_EQ(f1->Scale(), K);
  // The size the Windows scale is chosen to fit.
  EXPECT_EQ(f1->Buffer().Width, kMainClientWidth * K);
  EXPECT_EQ(f1->Buffer().Height, kMainClientHeight * K);
  auto* w = Backend.Window(f1->WindowId());
  EXPECT_EQ(w->Params.Width, 652 * K);
  EXPECT_EQ(w->Params.Scale, K);
  app::EndWindow().Show();
  App->ProcessMessages();
  const TSurface& b = app::Form2->Buffer();
  EXPECT_EQ(b.Width, (239 + 6) * K);
  EXPECT_EQ(b.Height, (276 + 6) * K);
  // Each ring of the raised frame is a logical pixel wide.
  EXPECT_EQ(b.At(K - 1, 10 * K), ColorToPixel(cl3DLight));
  EXPECT_EQ(b.At(K, 10 * K), ColorToPixel(clBtnHighlight));
  EXPECT_EQ(b.At(b.Width - 1 - K, 10 * K), ColorToPixel(clBtnShadow));
  EXPECT_EQ(b.At(b.Width - 1, b.Height - 1), ColorToPixel(cl3DDkShadow));
}

// Compared with the same window drawn at scale 1: everything but text and art
// is the same pixels enlarged; the art is its own drawing for the scale; text
// is drawn at full resolution.
TEST_P(ScaledGameTest, TheMainWindowIsItsPixelsEnlargedButForTextAndArt) {
  TSurface large = app::Form1->Buffer();
  app::TForm1* f = app::Form1;
  const std::vector<TRect> text = {ClientOf(f->ProLabel2), ClientOf(f->UrlLabel1), ClientOf(f->Label1)};
  const TRect board = ClientOf(f->MemoryGame1), logo = ClientOf(f->Image1);
  App.reset();
  NewApplication();
  Start(1);
  const TSurface& one = app::Form1->Buffer();

  auto inAny = [](const std::vector<TRect>& rects, int32_t x, int32_t y) {
    return std::any_of(rects.begin(), rects.end(), [&](const TRect& r) { return r.Contains(x, y); });
  };
  int32_t mismatches = 0;
  for (int32_t y = 0; y < one.Height; ++y)
    for (int32_t x = 0; x < one.Width; ++x) {
      if (inAny(text, x, y) || board.Contains(x, y) || logo.Contains(x, y)) continue;
      for (int32_t j = 0; j < K; ++j)
        for (int32_t i = 0; i < K; ++i) mismatches += large.At(x * K + i, y * K + j) != one.At(x, y);
    }
  EXPECT_EQ(mismatches, 0);

  // Every cell shows the back drawn for the scale; the logo is its own drawing.
  TBitmap cards, logoArt;
  cards.LoadFromResourceName(ScaledResourceName("cards.bmp", K));
  logoArt.LoadFromResourceName(ScaledResourceName("logo.bmp", K));
  for (int32_t col : {0, 7})
    for (int32_t row : {0, 3})
      for (TPoint p : {TPoint{0, 0}, TPoint{40 * K, 35 * K}, TPoint{80 * K - 1, 70 * K - 1}})
        EXPECT_EQ(large.At((board.Left + col * 80) * K + p.X, (board.Top + row * 70) * K + p.Y), cards.Surface().At(p.X, p.Y));
  EXPECT_EQ(large.At(logo.Left * K + 50 * K + 1, logo.Top * K + 30 * K), logoArt.Surface().At(50 * K + 1, 30 * K));
  for (const TRect& r : text) EXPECT_TRUE(HasMixedBlock(large, r.Scaled(K), K));
}

TEST_P(ScaledGameTest, ACardTurnRepaintsAndSendsOnlyItsOwnCell) {
  auto* w = Backend.Window(app::Form1->WindowId());
  w->Presented.clear();
  // The cell (2, 1), pressed on its middle.
  Press(app::Form1, 6 + 2 * 80 + 40, 136 + 70 + 35);
  EXPECT_EQ(Board->Shown(2, 1), Board->Card(2, 1));
  ASSERT_EQ(w->Presented.size(), 1u);
  EXPECT_EQ(w->Presented[0], Bounds((6 + 2 * 80) * K, (136 + 70) * K, 80 * K, 70 * K));
}

TEST_P(ScaledGameTest, APressOnTheLastDevicePixelOfACardLandsOnThatCard) {
  // Cell (0, 0) ends at logical x = 86: its last device column is 86 K - 1.
  DeviceMouse(TInputEvent::MouseDown, 86 * K - 1, 140 * K);
  EXPECT_EQ(Board->FirstPick().Col, 0);
  DeviceMouse(TInputEvent::MouseUp, 86 * K - 1, 140 * K);
  DeviceMouse(TInputEvent::MouseDown, 86 * K, 140 * K);
  EXPECT_EQ(Board->SecondPick().Col, 1);
  // One device pixel above the board is no card.
  DeviceMouse(TInputEvent::MouseUp, 86 * K, 140 * K);
  int32_t firstBefore = Board->FirstPick().Value;
  DeviceMouse(TInputEvent::MouseDown, 10 * K, 136 * K - 1);
  EXPECT_EQ(Board->FirstPick().Value, firstBefore);
}

TEST_P(ScaledGameTest, TheLinksMenuAndHintAreDrawnAtTheScaleWhereThePointerIs) {
  app::TForm1* f = app::Form1;
  TRect link = ClientOf(f->UrlLabel1);
  TPoint at{link.Left + 20, link.Top + 10};
  // The hint: below the pointer by the margin, enlarged like the cursor, and drawn at the scale.
  Move(f, at.X, at.Y);
  Advance(kHintPauseMs + 10);
  THintWindow* hint = HintWindow();
  ASSERT_TRUE(hint && hint->Visible());
  EXPECT_EQ(hint->Scale(), K);
  EXPECT_EQ(hint->Buffer().Width, hint->Width() * K);
  TPoint p = ScreenOf(f, at.X, at.Y);
  EXPECT_EQ(Backend.WindowPosition(hint->WindowId()), (TPoint{p.X, p.Y + kHintCursorMargin * K}));

  Click(f, at.X, at.Y, 1);
  TMenuWindow* menu = MenuWindow();
  ASSERT_TRUE(menu && menu->Visible());
  EXPECT_EQ(menu->Scale(), K);
  EXPECT_EQ(menu->Buffer().Width, menu->Width() * K);
  EXPECT_EQ(Backend.WindowPosition(menu->WindowId()), ScreenOf(f, at.X, at.Y));
  // The entry under a device point of its block is chosen: the address goes to the clipboard.
  TRect item = menu->ItemRect(0);
  TPoint o = Backend.WindowPosition(menu->WindowId());
  TInputEvent e;
  e.Window = menu->WindowId();
  e.ScreenX = o.X + (item.Left + 10) * K + K - 1;
  e.ScreenY = o.Y + item.Bottom * K - 1;
  e.Button = 0;
  for (auto kind : {TInputEvent::MouseMove, TInputEvent::MouseDown, TInputEvent::MouseUp}) {
    e.Kind = kind;
    Backend.Push(e);
    App->ProcessMessages();
  }
  EXPECT_EQ(Backend.Clipboard, "http://www.example.com/");
  EXPECT_FALSE(menu->Visible());
}

TEST_P(ScaledGameTest, MovedToAScreenOfAnotherScaleTheWindowIsDrawnAgainAtIt) { MoveToAnotherScale(); }

INSTANTIATE_TEST_SUITE_P(Scales, ScaledGameTest, ::testing::Values(2, 3));

// Memory the display lent for the old size is given back, and the window
// draws in the memory it lends for the new one.
class LentScaledGameTest : public ScaledGameTest {
 public:
  LentScaledGameTest() { Lent = true; }
};

TEST_P(LentScaledGameTest, MovedToAScreenOfAnotherScaleTheWindowIsDrawnAgainAtIt) {
  EXPECT_TRUE(app::Form1->Buffer().Borrowed());
  MoveToAnotherScale();
  EXPECT_TRUE(app::Form1->Buffer().Borrowed());
}

INSTANTIATE_TEST_SUITE_P(Scales, LentScaledGameTest, ::testing::Values(2, 3));

}  // namespace

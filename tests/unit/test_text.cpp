// Tests of the text engine, whichever the system has: fallback, metrics, drawing rules and the formatted layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "font.h"
#include "platform/draw/text.h"

using namespace plat;
using testutil::InkedPixels;
using testutil::MakeFont;

namespace {

constexpr TPixel kPaper = RGBPixel(200, 100, 0);
constexpr TPixel kInk = RGBPixel(0, 100, 200);
// Green is 0 here but 100 in both paper and ink, so a background fill can't be mistaken for
// untouched paper or for a blended glyph edge.
constexpr TPixel kBack = RGBPixel(255, 0, 255);

// A surface of known colour to draw on, and what changed on it.
class TextSurface : public testing::Test {
 protected:
  TSurface S;
  // Draws report into this through the pointer that Target() hands out. Wiping S leaves it alone,
  // so a test that checks it after several draws clears it first.
  TRect Damage;
  // The null clip leaves the surface's own edges as the limit. The pointers lead into the fixture,
  // so a target must not outlive its test.
  TTextTarget Target() { return {&S, nullptr, &Damage}; }

  // Tests that draw more than once repeat this Resize at the same size to wipe S, so they rely on
  // it refilling the pixels even when the dimensions stay the same.
  void SetUp() override { S.Resize(320, 200, kPaper); }

  // A pixel drawn in exactly the paper colour counts as untouched, so inks and backgrounds in
  // these tests must differ from kPaper.
  bool Changed(int32_t x, int32_t y) const { return S.At(x, y) != kPaper; }

  // The bounding box of every pixel that is no longer paper.
  TRect Ink() const {
    // Starts empty and relies on Union ignoring an empty rectangle. If (0, 0) were merged in, no
    // result could equal a cell at (30, 20), as the opaque test demands. With nothing drawn the
    // box stays empty.
    TRect box;
    for (int32_t y = 0; y < S.Height; ++y)
      for (int32_t x = 0; x < S.Width; ++x)
        if (Changed(x, y)) box = box.Union(Bounds(x, y, 1, 1));
    return box;
  }

  // Right and bottom edges of r are exclusive, so a run that ends at r.Right has its last pixel at
  // r.Right - 1.
  int CountChangedOutside(const TRect& r) const {
    int n = 0;
    for (int32_t y = 0; y < S.Height; ++y)
      for (int32_t x = 0; x < S.Width; ++x)
        if (Changed(x, y) && !r.Contains(x, y)) ++n;
    return n;
  }

  // Used mostly as a guard: a check that nothing was drawn outside an area would also pass if
  // nothing were drawn at all.
  int CountChangedInside(const TRect& r) const {
    int n = 0;
    for (int32_t y = 0; y < S.Height; ++y)
      for (int32_t x = 0; x < S.Width; ++x)
        if (Changed(x, y) && r.Contains(x, y)) ++n;
    return n;
  }

  // The longest stretch of pure ink along one row (or one column).
  int LongestInkRun(bool rows) const {
    int best = 0;
    // The two axes swap roles here, so one pair of loops serves both directions: outer picks the
    // row or column, inner walks along it.
    int32_t outer = rows ? S.Height : S.Width, inner = rows ? S.Width : S.Height;
    for (int32_t a = 0; a < outer; ++a) {
      int run = 0;
      for (int32_t b = 0; b < inner; ++b) {
        TPixel p = rows ? S.At(b, a) : S.At(a, b);
        // A blended pixel ends the run just as paper does. Ink, ink, edge, ink gives 1, 2, 0, 1
        // and a best of 2. Starting run afresh for each outer step keeps the end of one line from
        // joining the start of the next.
        run = p == kInk ? run + 1 : 0;
        best = std::max(best, run);
      }
    }
    return best;
  }
};

// ---------------------------------------------------------------- fallback

TEST(FontFallback, MissingFaceStillMeasuresAndDraws) {
  // A face that can't be found must still resolve to some font file, and that substitute has to
  // serve measuring and drawing alike.
  TLogFont f = MakeFont("No Such Face Anywhere", -16);
  EXPECT_FALSE(ResolvedFontFile(f).empty());
  EXPECT_GT(TextRunWidth(f, "Quitter ..."), 20);
  EXPECT_GT(InkedPixels(f), 0);
}

// ---------------------------------------------------------------- metrics

struct TMetricsCase {
  // Negative asks for a character height, positive for a whole cell height. Both cell bounds below
  // are inclusive.
  int32_t Height;
  int32_t MinCell, MaxCell;
};

class FontMetrics : public testing::TestWithParam<TMetricsCase> {};

TEST_P(FontMetrics, CellHeightFollowsTheRequestedHeight) {
  const TMetricsCase& c = GetParam();
  TTextMetrics m = GetTextMetrics(MakeFont("MS Sans Serif", c.Height));
  EXPECT_GE(m.Height(), c.MinCell) << "lfHeight " << c.Height;
  EXPECT_LE(m.Height(), c.MaxCell) << "lfHeight " << c.Height;
  // Checked for the extreme heights as well, so limiting the size must not upset the proportions
  // of the cell.
  EXPECT_GT(m.Ascent, m.Descent);
  EXPECT_GE(m.Descent, 0);
}

// A request of -16 gives characters of 16 pixels, and the font's internal leading brings the cell
// to 17 to 19. INT_MIN has no positive counterpart in 32 bits, so it can't simply be negated; the
// height has to be limited first. A positive request is limited to a cell of exactly 1000, a
// negative one to a cell that may exceed 1000 by the leading.
INSTANTIATE_TEST_SUITE_P(Heights, FontMetrics,
                         testing::Values(TMetricsCase{-16, 17, 19},  // character height: cell is taller
                                         TMetricsCase{-11, 12, 14},
                                         TMetricsCase{-37, 41, 44},
                                         TMetricsCase{16, 16, 16},  // cell height: exactly that
                                         TMetricsCase{19, 19, 19},
                                         TMetricsCase{37, 37, 37},
                                         TMetricsCase{INT_MIN, 1000, 1200},  // damaged records stay bounded
                                         TMetricsCase{INT_MAX, 1000, 1000}));

TEST(FontMetricsDefault, ZeroHeightIsThirteenPixelCharacters) {
  EXPECT_EQ(GetTextMetrics(MakeFont("Arial", 0)).Height(), GetTextMetrics(MakeFont("Arial", -13)).Height());
  // Cells of equal height could still come from different sizes, so the width of a run is compared
  // too.
  EXPECT_EQ(TextRunWidth(MakeFont("Arial", 0), "Quitter"), TextRunWidth(MakeFont("Arial", -13), "Quitter"));
}

// ---------------------------------------------------------------- widths

TEST(TextWidth, PlayAgainCaptionFitsItsButton) {
  // The upper bound is the room the caption has. The lower one, about 5.5 pixels for each of its
  // 18 characters, catches a run measured too small or with glyphs left out.
  int32_t w = TextRunWidth(MakeFont("MS Sans Serif", -16), "Rejouer une partie");
  EXPECT_LE(w, 145);
  EXPECT_GE(w, 100);
  EXPECT_EQ(TextRunWidth(MakeFont("MS Sans Serif", -16), ""), 0);
}

TEST(TextWidth, BoldIsWiderAndEscapementDoesNotChangeTheWidth) {
  TLogFont regular = MakeFont("Arial", -16);
  TLogFont bold = MakeFont("Arial", -16, FW_BOLD);
  EXPECT_GT(TextRunWidth(bold, "Logiciel Freeware"), TextRunWidth(regular, "Logiciel Freeware"));
  TLogFont turned = regular;
  // Tenths of a degree, so 45 degrees. The width is measured along the baseline and the height
  // across it, which is why turning the text changes neither and layout can ignore the angle.
  turned.lfEscapement = 450;
  EXPECT_EQ(TextRunWidth(turned, "Logiciel Freeware"), TextRunWidth(regular, "Logiciel Freeware"));
  EXPECT_EQ(GetTextMetrics(turned).Height(), GetTextMetrics(regular).Height());
}

// Each pair holds the same characters twice: as raw bytes that fail as UTF-8, and as the UTF-8 for
// those bytes read one by one as Latin-1. The lone byte E9, for instance, must measure like the
// sequence C3 A9. Bytes that merely look like UTF-8, such as overlong forms and surrogates, must
// fall back as well.
TEST(TextWidth, BytesThatAreNotUtf8AreLatin1) {
  TLogFont f = MakeFont("Arial", -16);
  struct {
    const char* Raw;
    const char* Utf8;
  } cases[] = {
      {"\xE9t\xE9", "\xC3\xA9t\xC3\xA9"},            // Latin-1 "été"
      {"caf\xC3", "caf\xC3\x83"},                   // sequence cut short at the end
      {"\xC3(", "\xC3\x83("},                       // lead byte without continuation
      {"\xE0\x80\x80", "\xC3\xA0\xC2\x80\xC2\x80"},  // overlong encoding
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(TextRunWidth(f, c.Raw), TextRunWidth(f, c.Utf8)) << c.Utf8;
  // Without this the loop above would also pass if characters beyond ASCII were dropped on both
  // sides.
  EXPECT_GT(TextRunWidth(f, "\xE9"), 0);
}

// ---------------------------------------------------------------- drawing

TEST_F(TextSurface, GlyphsBlendBetweenPaperAndInk) {
  // A size that each engine smooths (GDI follows the font's own table, which
  // leaves small sizes sharp).
  DrawTextRun(MakeFont("Arial", -24), Target(), 10, 10, "Mirandelle", kInk, false, 0);
  // Counts pixels that are neither paper nor pure ink, which only smoothing produces.
  int partial = 0;
  for (TPixel p : S.Pixels) {
    if (p == kPaper) continue;
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. A linear half blend of paper
    // and ink would read (100, 100, 100).
    int r = int(p >> 16) & 0xFF, g = int(p >> 8) & 0xFF, b = int(p) & 0xFF;
    // Paper (200,100,0) to ink (0,100,200): red falls and blue rises, green
    // stays (by how much is the engine's: FreeType blends linearly, GDI by gamma).
    EXPECT_EQ(g, 100);
    // Paper has the most red and ink the most blue, 200 each, so a higher value means that the
    // blend overshot its two ends.
    EXPECT_LE(r, 200);
    EXPECT_LE(b, 200);
    partial += p != kInk;
  }
  EXPECT_GT(partial, 0) << "edges are anti-aliased";
  // A.Union(B) equals A exactly when B lies within A. The drawing tests use this form throughout
  // to check containment.
  EXPECT_EQ(Damage.Union(Ink()), Damage) << "the damage holds every changed pixel";
}

TEST_F(TextSurface, DrawingStaysInsideTheClipAndTheSurface) {
  TRegion clip;
  // Rect takes four edges, whereas Bounds takes a corner and a size. The two clip parts leave a
  // gap from x = 60 to 90, which the run crosses and must leave blank.
  clip.Add(Rect(20, 10, 60, 40));
  clip.Add(Rect(90, 15, 130, 25));
  TTextTarget t{&S, &clip, &Damage};
  TLogFont f = MakeFont("Arial", -24, FW_BOLD);
  // Starts left of and above the first part and, with ten wide bold letters, runs on into the
  // second, so glyphs are cut at several clip edges.
  DrawTextRun(f, t, 5, 8, "WWWWWWWWWW", kInk, false, 0);
  for (int32_t y = 0; y < S.Height; ++y)
    for (int32_t x = 0; x < S.Width; ++x)
      if (Changed(x, y)) {
        EXPECT_TRUE(clip.Contains(x, y)) << x << "," << y;
      }
  // Both parts must receive ink, or the loop above would pass for a run that was dropped or
  // stopped at the gap.
  EXPECT_GT(CountChangedInside(Rect(20, 10, 60, 40)), 0);
  EXPECT_GT(CountChangedInside(Rect(90, 15, 130, 25)), 0);
  // Bounds() is the box (20, 10) to (130, 40) around both parts. Damage may therefore cover the
  // gap between them, though no pixel there may change.
  EXPECT_EQ(clip.Bounds().Union(Damage), clip.Bounds()) << "damage is clipped too";
  EXPECT_EQ(Damage.Union(Ink()), Damage);

  // Runs hanging off every edge of the surface.
  Damage = {};
  TTextTarget whole{&S, nullptr, &Damage};
  // Opaque, so the background fill has to be cut at the edges as well as the glyphs.
  DrawTextRun(f, whole, -30, -10, "WWWW", kInk, true, kBack);
  DrawTextRun(f, whole, S.Width - 20, S.Height - 10, "WWWW", kInk, true, kBack);
  // Pixels beyond the surface can't be inspected, so the damage stands in for them: it must stay
  // within the surface even for runs that start at negative positions.
  EXPECT_EQ(Rect(0, 0, S.Width, S.Height).Union(Damage), Rect(0, 0, S.Width, S.Height));
}

// Layout places runs by their measured width: the glyphs drawn must take that
// room, at a sharp size as at a smooth one, or a caption ends short of its underline.
TEST_F(TextSurface, GlyphsTakeTheWidthTheRunMeasures) {
  for (int32_t height : {-11, -16, -24}) {
    // Wipes the previous size's run. Otherwise its ink would still count in Ink() below.
    S.Resize(S.Width, S.Height, kPaper);
    TLogFont f = MakeFont("MS Sans Serif", height);
    const int32_t w = TextRunWidth(f, "http://www.example.com/");
    DrawTextRun(f, Target(), 10, 10, "http://www.example.com/", kInk, false, 0);
    // The last glyph's ink reaches the end of its advance.
    EXPECT_NEAR(Ink().Right, 10 + w, 2) << "height " << height << ", width " << w;
  }
}

// The text is all thin letters and a blank, so glyph ink alone could not cover the cell; the
// background has to.
TEST_F(TextSurface, OpaqueFillsExactlyTheCell) {
  TLogFont f = MakeFont("MS Sans Serif", -16);
  TRect cell = Bounds(30, 20, TextRunWidth(f, "il ai"), GetTextMetrics(f).Height());
  DrawTextRun(f, Target(), cell.Left, cell.Top, "il ai", kInk, true, kBack);
  EXPECT_EQ(Ink(), cell);
  // A bounding box says nothing about holes, so each pixel of the cell is looked at too.
  for (int32_t y = cell.Top; y < cell.Bottom; ++y)
    for (int32_t x = cell.Left; x < cell.Right; ++x) EXPECT_NE(S.At(x, y), kPaper) << x << "," << y;
  // Equality rather than containment: one draw into a fresh fixture must report precisely the cell
  // it filled.
  EXPECT_EQ(Damage, cell);
}

struct TLineCase {
  bool Underline, StrikeOut;
};

class TextLines : public TextSurface, public testing::WithParamInterface<TLineCase> {};

TEST_P(TextLines, LineSpansTheRunAtItsPlace) {
  TLogFont f = MakeFont("MS Sans Serif", -16);
  f.lfUnderline = GetParam().Underline;
  f.lfStrikeOut = GetParam().StrikeOut;
  const int32_t x = 10, y = 30, w = TextRunWidth(f, "a   b   c");
  const TTextMetrics m = GetTextMetrics(f);
  DrawTextRun(f, Target(), x, y, "a   b   c", kInk, false, 0);
  // Blanks between the letters leave gaps unless a line crosses them.
  int fullRows = 0;
  // Looks for rows of the cell that are pure ink from x to x + w - 1. Three blanks between letters
  // break any row that no line crosses, so a full row must belong to an underline or a strike-out.
  for (int32_t row = y; row < y + m.Height(); ++row) {
    bool full = true;
    for (int32_t col = x; col < x + w; ++col) full = full && S.At(col, row) == kInk;
    if (!full) continue;
    ++fullRows;
    // Position is checked only when one style is set, since with both a full row could belong to
    // either. Row y + Ascent is the first one below the baseline.
    if (GetParam().Underline && !GetParam().StrikeOut) {
      EXPECT_GE(row, y + m.Ascent) << "underline below the baseline";
    }
    if (GetParam().StrikeOut && !GetParam().Underline) {
      EXPECT_LT(row, y + m.Ascent) << "strike-out above it";
    }
    // Column x + w is the first past the run, so a line longer than the measured width fails here.
    EXPECT_NE(S.At(x + w, row), kInk) << "the line stops at the run's end";
  }
  // A lower bound, because a line may be more than one pixel thick. With both styles at least two
  // rows are needed, so the lines must not fall on the same row.
  EXPECT_GE(fullRows, int(GetParam().Underline) + int(GetParam().StrikeOut));
}

INSTANTIATE_TEST_SUITE_P(Lines, TextLines,
                         testing::Values(TLineCase{true, false}, TLineCase{false, true}, TLineCase{true, true}));

TEST_F(TextSurface, RedrawAfterTheCacheGrewGivesTheSamePixels) {
  TLogFont f = MakeFont("MS Sans Serif", -16);
  DrawTextRun(f, Target(), 5, 5, "Rejouer une partie", kInk, false, 0);
  // A copy, since S is wiped and drawn again before the comparison.
  std::vector<TPixel> first = S.Pixels;
  // Many new glyphs in the same and other sizes grow the caches in between.
  for (int h : {-11, -16, -23, -37})
    for (int w : {FW_NORMAL, FW_BOLD})
      TextRunWidth(MakeFont("MS Sans Serif", h, w), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \xC3\xA9\xC3\xA0\xC3\xA7");
  S.Resize(S.Width, S.Height, kPaper);
  DrawTextRun(f, Target(), 5, 5, "Rejouer une partie", kInk, false, 0);
  // Exact equality: a cached glyph that was lost, moved or overwritten while the caches grew would
  // show as differing pixels.
  EXPECT_EQ(S.Pixels, first);
}

// ---------------------------------------------------------------- turned text

struct TTurnCase {
  // In tenths of a degree, counter-clockwise.
  int32_t Escapement;
  const char* Where;
};

class TurnedText : public TextSurface, public testing::WithParamInterface<TTurnCase> {};

// The upright cell (0..w, 0..h) turned counter-clockwise about (x, y), on a screen whose y grows down.
TRect TurnedCell(int32_t x, int32_t y, int32_t w, int32_t h, double degrees) {
  double rad = degrees * std::numbers::pi / 180, c = std::cos(rad), s = std::sin(rad);
  double xs[4], ys[4];
  const double us[4] = {0, double(w), double(w), 0}, vs[4] = {0, 0, double(h), double(h)};
  // At 90 degrees c is 0 and s is 1: corner (w, 0) lands on (x, y - w) and corner (0, h) on (x +
  // h, y). The cell then spans x to x + h and y - w to y, above and to the right of the origin.
  for (int k = 0; k < 4; ++k) xs[k] = x + c * us[k] + s * vs[k], ys[k] = y - s * us[k] + c * vs[k];
  // Rounds outwards, down for the left and top and up for the right and bottom, so that a partly
  // covered pixel still counts as inside.
  return {int32_t(std::floor(*std::min_element(xs, xs + 4))), int32_t(std::floor(*std::min_element(ys, ys + 4))),
          int32_t(std::ceil(*std::max_element(xs, xs + 4))), int32_t(std::ceil(*std::max_element(ys, ys + 4)))};
}

TEST_P(TurnedText, InkLiesInTheTurnedCell) {
  TLogFont f = MakeFont("Arial", -16);
  f.lfEscapement = GetParam().Escapement;
  // The centre of the 320 by 200 surface, which leaves at least 100 pixels in each direction. A
  // run cut off by an edge would fail the length check below.
  const int32_t x = 160, y = 100;
  const int32_t w = TextRunWidth(f, "Mirandelle"), h = GetTextMetrics(f).Height();
  DrawTextRun(f, Target(), x, y, "Mirandelle", kInk, false, 0);
  TRect ink = Ink(), cell = TurnedCell(x, y, w, h, GetParam().Escapement / 10.0);
  SCOPED_TRACE(GetParam().Where);
  ASSERT_FALSE(ink.IsEmpty());
  // Two pixels of slack allow for smoothed edges and for glyphs that reach slightly past their
  // cell.
  TRect slack{cell.Left - 2, cell.Top - 2, cell.Right + 2, cell.Bottom + 2};
  EXPECT_EQ(slack.Union(ink), slack) << "ink " << ink.Left << "," << ink.Top << "-" << ink.Right << "," << ink.Bottom;
  // The run is as long turned as upright: the ink covers most of the cell's long side.
  EXPECT_GE(std::max(ink.Width(), ink.Height()), std::max(cell.Width(), cell.Height()) * 7 / 10);
  EXPECT_EQ(Damage.Union(ink), Damage);
}

// 4500 and -900 test that angles outside one turn are accepted. TurnedCell needs no reduction for
// them, since sine and cosine repeat by themselves.
INSTANTIATE_TEST_SUITE_P(Angles, TurnedText,
                         testing::Values(TTurnCase{0, "upright: right and below"},
                                         TTurnCase{900, "90: going up, above and to the right"},
                                         TTurnCase{1800, "180: upside down, to the left and above"},
                                         TTurnCase{2700, "270: going down, to the left and below"},
                                         TTurnCase{450, "45: up and to the right"},
                                         TTurnCase{3600 + 900, "a whole turn more is the same"},
                                         TTurnCase{-900, "-90 is 270"}),
                         [](const testing::TestParamInfo<TTurnCase>& p) {
                           int32_t e = p.param.Escapement;
                           // Test names can't hold a minus sign, so it is spelled out: -900
                           // becomes Minus900 and 450 becomes Tenths450. Each name has to be
                           // unique within the suite.
                           return (e < 0 ? "Minus" : "Tenths") + std::to_string(e < 0 ? -e : e);
                         });

TEST_F(TextSurface, TurnedUnderlineFollowsTheRun) {
  TLogFont f = MakeFont("Arial", -16);
  f.lfUnderline = 1;
  f.lfEscapement = 900;
  const int32_t w = TextRunWidth(f, "a   b   c");
  DrawTextRun(f, Target(), 100, 150, "a   b   c", kInk, false, 0);
  // Turned by 90 degrees the run climbs from (100, 150), so its underline is a column. Passing
  // false scans columns, and one pixel is allowed for rounding at the ends.
  EXPECT_GE(LongestInkRun(false), w - 1) << "a vertical underline as long as the run";
  EXPECT_LT(LongestInkRun(true), w / 2) << "and no horizontal one";
}

// ---------------------------------------------------------------- formatted text

struct TCalcCase {
  const char* Name;
  const char* Text;
  uint32_t Flags;
  // The wrapping limit when DT_WORDBREAK is set. The other cases pass 10, less than their text
  // needs, to show that the result doesn't depend on it.
  int32_t RectWidth;
  const char* Widest;  // the widest line, measured as a plain run
  int32_t Lines;
};

class CalcRect : public testing::TestWithParam<TCalcCase> {};

TEST_P(CalcRect, SizesTheRectangleToTheText) {
  const TCalcCase& c = GetParam();
  TLogFont f = MakeFont("MS Sans Serif", -16);
  // Away from the origin, so that an unchanged left and top mean something, and 5 pixels high,
  // less than a line, so that the bottom has to be recomputed.
  TRect r = Bounds(7, 9, c.RectWidth, 5);
  int32_t h = DrawTextFormatted(f, nullptr, c.Text, r, c.Flags | DT_CALCRECT, 0, false, 0);
  int32_t lineHeight = GetTextMetrics(f).Height();
  // Empty text has no lines, so the height is 0 and the bottom ends up equal to the top.
  EXPECT_EQ(h, c.Lines * lineHeight);
  EXPECT_EQ(r.Left, 7);
  EXPECT_EQ(r.Top, 9);
  EXPECT_EQ(r.Bottom, 9 + h);
  EXPECT_EQ(r.Width(), TextRunWidth(f, c.Widest));
}

// A break ends a line instead of starting one, so two bare breaks make two lines and a trailing
// one adds none. Wrapping at 80 gives "Rejouer" and "une partie", and the width shrinks to the
// latter. A word longer than the limit isn't split; the rectangle grows past 40 to hold it. With
// paragraphs, each wraps by itself: two of them at 50 give "une" and "partie" twice, four lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, CalcRect,
    testing::Values(TCalcCase{"OneLine", "Rejouer une partie", 0, 10, "Rejouer une partie", 1},
                    TCalcCase{"Lines", "ab\ncdef\nx", 0, 10, "cdef", 3},
                    TCalcCase{"CrLfIsOneBreak", "ab\r\ncdef", 0, 10, "cdef", 2},
                    TCalcCase{"LoneCrBreaks", "ab\rcdef", 0, 10, "cdef", 2},
                    TCalcCase{"TrailingBreakAddsNoLine", "ab\n", 0, 10, "ab", 1},
                    TCalcCase{"EmptyLines", "\n\n", 0, 10, "", 2},
                    TCalcCase{"Empty", "", 0, 10, "", 0},
                    TCalcCase{"SingleLineIgnoresBreaks", "ab\ncdef", DT_SINGLELINE, 10, "abcdef", 1},
                    TCalcCase{"PrefixNotCounted", "&File", 0, 10, "File", 1},
                    TCalcCase{"DoublePrefixIsOneAmpersand", "a&&b", 0, 10, "a&b", 1},
                    TCalcCase{"TrailingPrefixDropped", "File&", 0, 10, "File", 1},
                    TCalcCase{"NoPrefix", "&File", DT_NOPREFIX, 10, "&File", 1},
                    TCalcCase{"TabNotExpanded", "a\tb", 0, 10, "ab", 1},
                    TCalcCase{"WrapFitsTheWidestLine", "Rejouer une partie", DT_WORDBREAK, 80, "une partie", 2},
                    TCalcCase{"WrapNarrowerThanTheRectangle", "Quillore  -  Freewares, sharewares.", DT_WORDBREAK,
                              300, "Quillore  -  Freewares, sharewares.", 1},
                    TCalcCase{"WrapWidensForOneLongWord", "Anticonstitutionnellement oui", DT_WORDBREAK, 40,
                              "Anticonstitutionnellement", 2},
                    TCalcCase{"WrapEachParagraph", "une partie\nune partie", DT_WORDBREAK, 50, "partie", 4}),
    [](const testing::TestParamInfo<TCalcCase>& p) { return std::string(p.param.Name); });

TEST(CalcRectTabs, TabsGoToMultiplesOfEightAverageCharacters) {
  TLogFont f = MakeFont("MS Sans Serif", -16);
  int32_t stop = 8 * TextRunWidth(f, "x");
  TRect r = Bounds(0, 0, 10, 10);
  DrawTextFormatted(f, nullptr, "a\tb", r, DT_EXPANDTABS | DT_CALCRECT, 0, false, 0);
  EXPECT_EQ(r.Width(), stop + TextRunWidth(f, "b"));
  // The previous call wrote its result into r, so it is set afresh.
  r = Bounds(0, 0, 10, 10);
  DrawTextFormatted(f, nullptr, "a\t\tb", r, DT_EXPANDTABS | DT_CALCRECT, 0, false, 0);
  // The first tab stops exactly on a tab stop, and the second must still move on by a whole one,
  // so b starts at 2 * stop.
  EXPECT_EQ(r.Width(), 2 * stop + TextRunWidth(f, "b"));
}

class FormattedText : public TextSurface {
 protected:
  TLogFont F = MakeFont("MS Sans Serif", -16);
  int32_t LineHeight() { return GetTextMetrics(F).Height(); }
  // The rectangle is taken by value, so a caller's r stays as it was whatever the flags. The
  // result is the height of the text.
  int32_t Draw(std::string_view text, TRect r, uint32_t flags, bool opaque = false) {
    TTextTarget t = Target();
    return DrawTextFormatted(F, &t, text, r, flags, kInk, opaque, kBack);
  }
};

TEST_F(FormattedText, HorizontalAlignmentPlacesTheInk) {
  const TRect r = Rect(20, 10, 300, 40);
  struct {
    uint32_t Flags;
    const char* Name;
  } cases[] = {{DT_LEFT, "left"}, {DT_CENTER, "centre"}, {DT_RIGHT, "right"}};
  for (const auto& c : cases) {
    S.Resize(S.Width, S.Height, kPaper);
    Draw("Quitter ...", r, c.Flags);
    TRect ink = Ink();
    SCOPED_TRACE(c.Name);
    ASSERT_FALSE(ink.IsEmpty());
    // Compared whole because DT_LEFT is 0 in the Windows API and can't be found with a bit test.
    // This works while each case carries a single flag.
    if (c.Flags == DT_LEFT) {
      EXPECT_NEAR(ink.Left, r.Left, 3);
    } else if (c.Flags == DT_CENTER) {
      // Compares sums of edges, which are twice the centres, to avoid halving integers. The
      // tolerance of 6 thus lets the centre be off by 3 pixels.
      EXPECT_NEAR(ink.Left + ink.Right, r.Left + r.Right, 6);
    } else {
      EXPECT_NEAR(ink.Right, r.Right, 3);
    }
    EXPECT_GE(ink.Top, r.Top);
  }
}

TEST_F(FormattedText, SingleLineVerticalPlacement) {
  const TRect r = Rect(10, 20, 300, 120);
  // The rectangle is 100 high. With a line of 18 pixels, for example, the expected tops would be
  // 20, 61, 102 and 20.
  struct {
    uint32_t Flags;
    int32_t Top;  // of the line's cell
  } cases[] = {{DT_SINGLELINE, 20},
               {DT_SINGLELINE | DT_VCENTER, 20 + (100 - LineHeight()) / 2},
               {DT_SINGLELINE | DT_BOTTOM, 120 - LineHeight()},
               {DT_VCENTER, 20}};  // only a single line is placed vertically
  for (const auto& c : cases) {
    S.Resize(S.Width, S.Height, kPaper);
    // Vertical placement must not alter the result: it is the height of the text, not the distance
    // from the top of r.
    EXPECT_EQ(Draw("Quitter", r, c.Flags), LineHeight());
    TRect ink = Ink();
    EXPECT_GE(ink.Top, c.Top) << "flags " << c.Flags;
    EXPECT_LE(ink.Bottom, c.Top + LineHeight()) << "flags " << c.Flags;
  }
}

TEST_F(FormattedText, AcceleratorIsUnderlinedUnderItsCharacterOnly) {
  const TRect r = Rect(10, 10, 200, 40);
  Draw("File", r, DT_LEFT);
  // The same caption without a prefix serves as reference, so that any difference from it is the
  // underline.
  std::vector<TPixel> plain = S.Pixels;
  S.Resize(S.Width, S.Height, kPaper);
  Draw("&File", r, DT_LEFT);
  // The second row below the baseline, as row Ascent counted from the top is the first.
  const int32_t row = r.Top + GetTextMetrics(F).Ascent + 1, fw = TextRunWidth(F, "F");
  int extra = 0;
  for (int32_t y = 0; y < S.Height; ++y)
    for (int32_t x = 0; x < S.Width; ++x) {
      if (S.At(x, y) == plain[size_t(y) * size_t(S.Width) + size_t(x)]) continue;
      ++extra;
      EXPECT_EQ(y, row) << x;
      EXPECT_GE(x, r.Left);
      EXPECT_LT(x, r.Left + fw);
    }
  // All differences lie in one row and within fw columns, so a count of fw means an unbroken line,
  // one pixel thick, as wide as the F.
  EXPECT_EQ(extra, fw);

  // "&&" draws an ampersand and underlines nothing; "&" then "&x" underlines x.
  S.Resize(S.Width, S.Height, kPaper);
  Draw("a&&b", r, DT_LEFT);
  std::vector<TPixel> doubled = S.Pixels;
  S.Resize(S.Width, S.Height, kPaper);
  Draw("a&b", r, DT_NOPREFIX);
  EXPECT_EQ(S.Pixels, doubled);
}

TEST_F(FormattedText, WordWrapStacksLines) {
  // 80 pixels wide, the width at which the same text takes two lines in the measuring cases, so
  // drawing and measuring must break it alike.
  const TRect r = Rect(10, 10, 90, 150);
  EXPECT_EQ(Draw("Rejouer une partie", r, DT_WORDBREAK), 2 * LineHeight());
  EXPECT_GT(CountChangedInside(Rect(r.Left, r.Top, r.Right, r.Top + LineHeight())), 0);
  EXPECT_GT(CountChangedInside(Rect(r.Left, r.Top + LineHeight(), r.Right, r.Top + 2 * LineHeight())), 0);
  // Spans the whole width of the surface, so a third line would be caught wherever it started.
  EXPECT_EQ(CountChangedInside(Rect(0, r.Top + 2 * LineHeight(), S.Width, S.Height)), 0);
  EXPECT_EQ(CountChangedOutside(r), 0);
}

TEST_F(FormattedText, ClipsToTheRectangleUnlessNoClip) {
  const TRect r = Rect(40, 30, 70, 38);  // narrower and lower than the text
  struct {
    uint32_t Flags;
    bool Outside;
  } cases[] = {{DT_LEFT, false}, {DT_CENTER, false}, {DT_LEFT | DT_NOCLIP, true}};
  for (const auto& c : cases) {
    S.Resize(S.Width, S.Height, kPaper);
    // Damage left from the previous case would otherwise take part in this one's check.
    Damage = {};
    Draw("Rejouer une partie", r, c.Flags, true);
    // Works both ways: with DT_NOCLIP the text has to spill out of r, and without it not a single
    // pixel may. Drawing opaque makes a spill show even where a glyph is blank.
    EXPECT_EQ(CountChangedOutside(r) > 0, c.Outside) << "flags " << c.Flags;
    EXPECT_GT(CountChangedInside(r), 0);
    if (!c.Outside) {
      EXPECT_EQ(r.Union(Damage), r);
    }
  }
}

TEST_F(FormattedText, OpaqueFillsEachLineCell) {
  const TRect r = Rect(10, 10, 300, 100);
  Draw("ab\nlonger line", r, DT_LEFT, true);
  TRect first = Bounds(r.Left, r.Top, TextRunWidth(F, "ab"), LineHeight());
  TRect second = Bounds(r.Left, r.Top + LineHeight(), TextRunWidth(F, "longer line"), LineHeight());
  // The two checks on the first line show that its fill ends with its own text, not with the
  // longer line below or the edge of r. Corners of the cell are sampled because glyph ink isn't
  // expected there.
  EXPECT_EQ(S.At(first.Right - 1, first.Top), kBack);
  EXPECT_EQ(S.At(first.Right, first.Top), kPaper);
  EXPECT_EQ(S.At(second.Right - 1, second.Bottom - 1), kBack);
  EXPECT_EQ(Ink(), first.Union(second));
}

TEST_F(FormattedText, TabsDrawAtTheirStops) {
  const TRect r = Rect(10, 10, 300, 40);
  Draw("a\tI", r, DT_EXPANDTABS);
  TRect ink = Ink();
  EXPECT_NEAR(ink.Right, r.Left + 8 * TextRunWidth(F, "x") + TextRunWidth(F, "I"), 3);
}

TEST(FormattedTextTarget, NoTargetOnlyMeasures) {
  TLogFont f = MakeFont("Arial", -16);
  TRect r = Rect(0, 0, 100, 100);
  // With no target and no DT_CALCRECT, the returned height is the sole result of the call.
  EXPECT_EQ(DrawTextFormatted(f, nullptr, "a\nb", r, DT_LEFT, 0, false, 0), 2 * GetTextMetrics(f).Height());
  EXPECT_EQ(r, Rect(0, 0, 100, 100)) << "the rectangle changes only with DT_CALCRECT";
}

}  // namespace

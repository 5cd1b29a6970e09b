// The FreeType engine's own choices: the font file each old face name resolves to, linear
// blending, and text when the best font file is broken or not a single one can be found.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "font.h"
#include "platform/draw/text.h"

using namespace plat;
using testutil::InkedPixels;
using testutil::MakeFont;

namespace {

std::string BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

struct TResolveCase {
  const char* Face;
  int32_t Weight;
  bool Italic;
  const char* File;
};

class FontResolution : public testing::TestWithParam<TResolveCase> {};

TEST_P(FontResolution, OldFaceNamesAndStylesResolveToLiberationSans) {
  const TResolveCase& c = GetParam();
  EXPECT_EQ(BaseName(ResolvedFontFile(MakeFont(c.Face, -16, c.Weight, c.Italic))), c.File)
      << "face \"" << c.Face << "\" weight " << c.Weight << " italic " << c.Italic;
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FontResolution,
    testing::Values(TResolveCase{"Arial", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
                    TResolveCase{"MS Sans Serif", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
                    TResolveCase{"System", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
                    TResolveCase{"Tahoma", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
                    TResolveCase{"Helvetica", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
                    TResolveCase{"", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
                    TResolveCase{"ms sans serif", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
                    TResolveCase{"Arial", FW_BOLD, false, "LiberationSans-Bold.ttf"},
                    TResolveCase{"Arial", 600, false, "LiberationSans-Bold.ttf"},
                    TResolveCase{"Arial", 599, false, "LiberationSans-Regular.ttf"},
                    TResolveCase{"System", FW_NORMAL, true, "LiberationSans-Italic.ttf"},
                    TResolveCase{"Arial", FW_BOLD, true, "LiberationSans-BoldItalic.ttf"}));

TEST(FreeTypeBlending, GlyphEdgesMixPaperAndInkLinearly) {
  constexpr TPixel kPaper = RGBPixel(200, 100, 0), kInk = RGBPixel(0, 100, 200);
  TSurface s;
  s.Resize(200, 40, kPaper);
  TTextTarget t{&s, nullptr, nullptr};
  DrawTextRun(MakeFont("Arial", -16), t, 4, 4, "Mirandelle", kInk, false, 0);
  int partial = 0;
  for (TPixel p : s.Pixels) {
    int r = int(p >> 16) & 0xFF, b = int(p) & 0xFF;
    EXPECT_NEAR(r + b, 200, 1) << "red and blue trade places";
    partial += p != kPaper && p != kInk;
  }
  EXPECT_GT(partial, 0) << "edges are anti-aliased at every size";
}

// Run in a child process: a configuration without a single font file makes every match fail.
[[noreturn]] void MeasureAndDrawWithoutFonts() {
  FcInit();
  FcConfigSetCurrent(FcConfigCreate());
  TLogFont f = MakeFont("Nothing Like It", -16);
  bool ok = InkedPixels(f) == 0 && ResolvedFontFile(f).empty() && TextRunWidth(f, "Quitter") > 20 &&
            GetTextMetrics(f).Height() > 10;
  std::exit(ok ? 0 : 1);
}

TEST(FontFallbackDeathTest, NoFontsAtAllDrawsNothingButKeepsRoom) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(MeasureAndDrawWithoutFonts(), testing::ExitedWithCode(0), "Nothing Like It");
}

// Run in a child process: a configuration of two faces whose best match for
// every family and style is a file broken since fontconfig read it (as when a
// font package goes and its cache stays); the other face draws the text.
[[noreturn]] void DrawWithTheBestMatchBroken() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("font-test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path broken = dir / "best.ttf", other = dir / "other.ttf";
  fs::copy_file(std::string(ResolvedFontFile(MakeFont("Arial", -16))), broken);
  fs::copy_file(std::string(ResolvedFontFile(MakeFont("Arial", -16, FW_BOLD, true))), other);
  FcConfig* config = FcConfigCreate();
  FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(broken.c_str()));
  FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(other.c_str()));
  FcConfigSetCurrent(config);
  std::ofstream(broken, std::ios::trunc) << "no longer a font";

  TLogFont f = MakeFont("Nothing Like It", -16);
  bool ok = InkedPixels(f) > 20 && ResolvedFontFile(f) == other.string();
  fs::remove_all(dir);
  std::exit(ok ? 0 : 1);
}

TEST(FontFallbackDeathTest, ABrokenBestMatchFallsBackToAnotherFace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DrawWithTheBestMatchBroken(), testing::ExitedWithCode(0), "Nothing Like It");
}

}  // namespace

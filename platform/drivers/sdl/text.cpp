// Font resolution through fontconfig and anti-aliased glyph drawing with FreeType.
#include "platform/draw/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/utf8.h"
#include "platform/draw/textraster.h"

namespace plat {

namespace {

// One face file, opened once for the whole process.
struct TFace {
  std::string File;
  int Index = 0;
  FT_Face Face = nullptr;
};

// A glyph as drawn: 8-bit coverage in the owner's pool, placed relative to
// the pen on the baseline (Top is above the baseline, as FreeType has it).
using TGlyph = TCoverageGlyph;

using TFontKey = TFontRequest;

struct TFontInstance : TCoverageFont {
  TFontKey Key;
  TFace* Face = nullptr;  // null: no face could be loaded at all
  FT_Size Size = nullptr;
  int32_t CrudeAdvance = 0;  // used only without a face
  TFontInstance* Upright = nullptr;  // self when not turned
};

struct TResolution {
  std::string Family;  // after the old-name mapping, lower case
  bool Bold = false, Italic = false;
  TFace* Face = nullptr;
};

struct TEngine {
  FT_Library Library = nullptr;
  bool LibraryFailed = false;
  std::vector<std::unique_ptr<TFace>> Faces;
  std::vector<TResolution> Resolutions;
  std::vector<std::unique_ptr<TFontInstance>> Instances;
  TFontInstance* Last = nullptr;

  ~TEngine() {
    Instances.clear();
    for (auto& f : Faces)
      if (f->Face) FT_Done_Face(f->Face);
    if (Library) FT_Done_FreeType(Library);
  }
};

// Fontconfig reads its whole configuration (dozens of files) on first use:
// the most costly step before the first frame, and one that needs nothing
// from the display. It runs on a thread whose stack is given back after.
struct TPreparation {
  pthread_t Thread{};
  void* Stack = nullptr;
  bool Running = false;
};
constexpr size_t kPreparationStack = size_t(1) << 20;

TPreparation& Preparation() {
  static TPreparation preparation;
  return preparation;
}

void FinishPreparation() {
  TPreparation& p = Preparation();
  if (!p.Running) return;
  pthread_join(p.Thread, nullptr);
  munmap(p.Stack, kPreparationStack);
  p.Running = false;
}

TEngine& Engine() {
  static TEngine engine;
  FinishPreparation();
  return engine;
}

FT_Library Library() {
  TEngine& e = Engine();
  if (!e.Library && !e.LibraryFailed) {
    if (FT_Init_FreeType(&e.Library) != 0) {
      e.Library = nullptr;
      e.LibraryFailed = true;
      std::fprintf(stderr, "%s: FreeType ne peut démarrer ; aucun texte ne sera dessiné\n", program_invocation_short_name);
    }
  }
  return e.Library;
}

std::string_view FaceName(const char (&name)[32]) { return {name, strnlen(name, sizeof name)}; }

// The program's faces are those of an old desktop; their metric-compatible
// stand-in keeps captions inside the buttons they were laid out for.
std::string MapFamily(std::string_view name) {
  static const char* const kOldFaces[] = {"Arial", "MS Sans Serif", "System", "Tahoma", "Helvetica"};
  if (name.empty()) return "Liberation Sans";
  for (const char* old : kOldFaces)
    if (SameFaceName(name, old)) return "Liberation Sans";
  return std::string(name);
}

TFace* OpenFace(const std::string& file, int index) {
  TEngine& e = Engine();
  for (auto& f : e.Faces)
    if (f->File == file && f->Index == index) return f->Face ? f.get() : nullptr;
  auto face = std::make_unique<TFace>();
  face->File = file;
  face->Index = index;
  FT_Library lib = Library();
  if (lib && FT_New_Face(lib, file.c_str(), index, &face->Face) != 0) face->Face = nullptr;
  TFace* result = face->Face ? face.get() : nullptr;
  e.Faces.push_back(std::move(face));
  return result;
}

// Asks fontconfig for the best file for a family and style; null when it
// names nothing that FreeType can open.
TFace* MatchFace(const std::string& family, bool bold, bool italic) {
  if (!FcInit()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  TFace* face = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    face = OpenFace(reinterpret_cast<const char*>(file), index);
  }
  FcPatternDestroy(match);
  return face;
}

// The first face, in fontconfig's order of preference for the style, that
// FreeType opens and can scale: a family's best match may be a file gone or
// broken since fontconfig listed it, and captions must not go blank for that.
TFace* AnyScalableFace(bool bold, bool italic) {
  if (!FcInit()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  TFace* face = nullptr;
  for (int i = 0; fonts && i < fonts->nfont && !face; ++i) {
    FcChar8* file = nullptr;
    FcBool scalable = FcFalse;
    int index = 0;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    if (FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
    face = OpenFace(reinterpret_cast<const char*>(file), index);
  }
  if (fonts) FcFontSetDestroy(fonts);
  return face;
}

TFace* ResolveFace(const TFontKey& key) {
  TEngine& e = Engine();
  std::string family = MapFamily(FaceName(key.Face));
  std::string folded = family;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const TResolution& r : e.Resolutions)
    if (r.Family == folded && r.Bold == key.Bold && r.Italic == key.Italic) return r.Face;

  TFace* face = MatchFace(family, key.Bold, key.Italic);
  if (!face) {
    face = MatchFace("sans-serif", key.Bold, key.Italic);
    if (!face) face = AnyScalableFace(key.Bold, key.Italic);
    std::fprintf(stderr, "%s: aucune police ne peut être chargée pour \"%.*s\" ; %s\n", program_invocation_short_name,
                 static_cast<int>(FaceName(key.Face).size()), key.Face,
                 face ? "une autre la remplace" : "son texte ne sera pas dessiné");
  }
  e.Resolutions.push_back({std::move(folded), key.Bold, key.Italic, face});
  return face;
}

int32_t CeilPixels(FT_Pos v26_6) { return static_cast<int32_t>((v26_6 + 63) >> 6); }
double UnitsToPixels(FT_Face face, FT_Long units) { return FT_MulFix(units, face->size->metrics.y_scale) / 64.0; }

// Sets the size of a fresh instance and works out its metrics.
void SizeInstance(TFontInstance& inst) {
  int32_t h = inst.Key.Height;
  FT_Face face = inst.Face ? inst.Face->Face : nullptr;
  bool sized = false;
  if (face && FT_New_Size(face, &inst.Size) == 0 && FT_Activate_Size(inst.Size) == 0) {
    if (FT_IS_SCALABLE(face)) {
      int32_t em = -h;
      if (h > 0) {
        // The cell (ascender + descender) is asked for: find the em size that gives it.
        FT_Long cellUnits = face->ascender - face->descender;
        em = cellUnits > 0 ? static_cast<int32_t>(std::lround(double(h) * face->units_per_EM / double(cellUnits))) : h;
        em = std::max(1, em);
      }
      sized = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0;
    } else if (face->num_fixed_sizes > 0) {
      // Bitmap-only faces: take the strike nearest to the height asked for.
      int best = 0;
      int32_t want = std::abs(h);
      for (int i = 1; i < face->num_fixed_sizes; ++i)
        if (std::abs(face->available_sizes[i].height - want) < std::abs(face->available_sizes[best].height - want))
          best = i;
      sized = FT_Select_Size(face, best) == 0;
    }
  }
  if (!sized) {
    if (inst.Size) FT_Done_Size(inst.Size);
    inst.Size = nullptr;
    inst.Face = nullptr;
  }

  if (!inst.Face) {
    // No face at all: blank text that still takes room, so layouts hold.
    int32_t em = h < 0 ? -h : std::max(1, h * 7 / 8);
    inst.Metrics.Ascent = (em * 9 + 9) / 10;
    inst.Metrics.Descent = h > 0 ? std::max(0, h - inst.Metrics.Ascent) : (em + 4) / 5;
    inst.CrudeAdvance = std::max(1, em / 2);
    inst.UnderlineTop = inst.Metrics.Ascent + 1;
    inst.StrikeTop = inst.Metrics.Ascent - std::max(1, em / 3);
    inst.UnderlineThickness = inst.StrikeThickness = std::max(1, em / 14);
    return;
  }

  const FT_Size_Metrics& m = face->size->metrics;
  inst.Metrics.Ascent = std::max(0, CeilPixels(m.ascender));
  inst.Metrics.Descent = std::max(0, CeilPixels(-m.descender));
  if (h > 0) {
    // A cell height asked for is the cell height given, whatever the rounding of the em size.
    inst.Metrics.Ascent = std::min(inst.Metrics.Ascent, h);
    inst.Metrics.Descent = h - inst.Metrics.Ascent;
  }
  int32_t cell = inst.Metrics.Height();

  if (FT_IS_SCALABLE(face)) {
    // FreeType gives the centre of the underline stem, below the baseline when negative.
    double thick = std::max(1.0, std::round(UnitsToPixels(face, face->underline_thickness)));
    double centre = -UnitsToPixels(face, face->underline_position);
    inst.UnderlineThickness = static_cast<int32_t>(thick);
    inst.UnderlineTop = inst.Metrics.Ascent + static_cast<int32_t>(std::lround(centre - thick / 2));
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
      inst.StrikeThickness = std::max<int32_t>(1, static_cast<int32_t>(std::lround(UnitsToPixels(face, os2->yStrikeoutSize))));
      inst.StrikeTop = inst.Metrics.Ascent - static_cast<int32_t>(std::lround(UnitsToPixels(face, os2->yStrikeoutPosition)));
    } else {
      inst.StrikeThickness = inst.UnderlineThickness;
      inst.StrikeTop = inst.Metrics.Ascent - static_cast<int32_t>(std::lround(m.ascender / 64.0 * 0.3));
    }
  } else {
    inst.UnderlineTop = inst.Metrics.Ascent + 1;
    inst.StrikeTop = inst.Metrics.Ascent * 2 / 3;
  }
  // Keep both lines inside the cell so that they stay within what a run damages.
  auto keepInCell = [cell](int32_t& top, int32_t& thick) {
    thick = std::clamp(thick, 1, std::max(1, cell));
    top = std::clamp(top, 0, std::max(0, cell - thick));
  };
  keepInCell(inst.UnderlineTop, inst.UnderlineThickness);
  keepInCell(inst.StrikeTop, inst.StrikeThickness);
}

TFontInstance* FindInstance(const TFontKey& key) {
  TEngine& e = Engine();
  if (e.Last && e.Last->Key == key) return e.Last;
  for (auto& inst : e.Instances)
    if (inst->Key == key) return e.Last = inst.get();
  return nullptr;
}

TFontInstance* Instance(const TLogFont& font, bool turned) {
  TFontKey key = FontRequestOf(font, turned);
  if (TFontInstance* found = FindInstance(key)) return found;

  TFontInstance* upright = nullptr;
  if (key.Escapement != 0) upright = Instance(font, false);

  auto inst = std::make_unique<TFontInstance>();
  inst->Key = key;
  if (upright) {
    // A turned instance shares the upright one's face, size and advances, so
    // that a turned run is exactly as long as the upright run it replaces.
    inst->Face = upright->Face;
    inst->CrudeAdvance = upright->CrudeAdvance;
    inst->Size = nullptr;
    inst->Upright = upright;
    TurnCoverageFont(*inst, *upright, key.Escapement);
  } else {
    inst->Face = ResolveFace(key);
    SizeInstance(*inst);
    inst->Upright = inst.get();
  }
  TEngine& e = Engine();
  e.Instances.push_back(std::move(inst));
  return e.Last = e.Instances.back().get();
}

// Loads and renders one glyph into the instance's cache.
const TGlyph& Glyph(TFontInstance& inst, uint32_t cp) {
  auto it = inst.Glyphs.find(cp);
  if (it != inst.Glyphs.end()) return it->second;

  TGlyph g;
  // Control characters have no picture and take no room: a stray CR or a tab
  // that is not expanded should not show as a missing-glyph box.
  bool control = cp < 0x20 || cp == 0x7F;
  if (!inst.Face) {
    g.Advance = control ? 0 : inst.CrudeAdvance;
  } else if (!control) {
    FT_Face face = inst.Face->Face;
    TFontInstance& upright = *inst.Upright;
    bool turned = &upright != &inst;
    FT_Activate_Size(upright.Size);
    if (turned) {
      // FreeType's y grows upward, so this counter-clockwise matrix turns the
      // glyph counter-clockwise on the screen as well.
      FT_Matrix m;
      m.xx = static_cast<FT_Fixed>(std::lround(inst.Cos * 65536.0));
      m.xy = static_cast<FT_Fixed>(std::lround(-inst.Sin * 65536.0));
      m.yx = static_cast<FT_Fixed>(std::lround(inst.Sin * 65536.0));
      m.yy = m.xx;
      FT_Set_Transform(face, &m, nullptr);
    }
    FT_UInt index = FT_Get_Char_Index(face, cp);
    // Light hinting keeps stems sharp vertically without the distorted shapes
    // of full hinting at caption sizes.
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) == 0) {
      FT_GlyphSlot slot = face->glyph;
      if (!turned) g.Advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.num_grays == 256 && bm.buffer) {
          g.Left = slot->bitmap_left;
          g.Top = slot->bitmap_top;
          g.Width = static_cast<int32_t>(bm.width);
          g.Height = static_cast<int32_t>(bm.rows);
          g.Offset = inst.Pool.size();
          inst.Pool.resize(g.Offset + size_t(g.Width) * size_t(g.Height));
          for (int32_t row = 0; row < g.Height; ++row) {
            const uint8_t* src = bm.pitch >= 0 ? bm.buffer + size_t(row) * size_t(bm.pitch)
                                               : bm.buffer + size_t(g.Height - 1 - row) * size_t(-bm.pitch);
            std::memcpy(inst.Pool.data() + g.Offset + size_t(row) * size_t(g.Width), src, size_t(g.Width));
          }
        }
      }
    }
    if (turned) {
      FT_Set_Transform(face, nullptr, nullptr);
      g.Advance = Glyph(upright, cp).Advance;
    }
  }
  return inst.Glyphs.emplace(cp, g).first->second;
}

int32_t RunWidth(TFontInstance& upright, std::string_view text) {
  int64_t w = 0;
  for (size_t i = 0; i < text.size();) w += Glyph(upright, NextChar(text, i)).Advance;
  return static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
}

}  // namespace

TTextMetrics GetTextMetrics(const TLogFont& font) { return Instance(font, false)->Metrics; }

int32_t TextRunWidth(const TLogFont& font, std::string_view text) { return RunWidth(*Instance(font, false), text); }

void PrepareText() {
  TPreparation& p = Preparation();
  if (p.Running) return;
  // One heap for both threads: a second one would keep its own pages.
  mallopt(M_ARENA_MAX, 1);
  p.Stack = mmap(nullptr, kPreparationStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (p.Stack == MAP_FAILED) return;
  mprotect(p.Stack, 4096, PROT_NONE);  // an overflow faults rather than writes below
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, p.Stack, kPreparationStack);
  p.Running = pthread_create(&p.Thread, &attr, [](void*) -> void* { FcInit(); return nullptr; }, nullptr) == 0;
  pthread_attr_destroy(&attr);
  if (!p.Running) {
    munmap(p.Stack, kPreparationStack);
    return;  // the first use of text does it
  }
  std::atexit(FinishPreparation);  // a program that ends before any text waits for it
}

std::string_view ResolvedFontFile(const TLogFont& font) {
  TFontInstance* inst = Instance(font, false);
  return inst->Face ? std::string_view(inst->Face->File) : std::string_view();
}

void DrawTextRunInRect(const TLogFont& font, const TTextTarget& target, const TRect* bounds, int32_t x, int32_t y,
                       std::string_view text, TPixel color, bool opaque, TPixel background) {
  if (!target.Surface || text.empty()) return;
  // At a scale the glyphs come from the font that many times as high.
  const int32_t k = std::max(1, target.Scale);
  TFontInstance& inst = *Instance(k == 1 ? font : ScaledFont(font, k), IsTurned(font));
  TFontInstance& upright = k == 1 ? *inst.Upright : *Instance(font, false);
  DrawCoverageRun(font, target, bounds, inst, upright, x, y, text, color, opaque, background, inst.Face != nullptr,
                  [](TFontInstance& f, uint32_t cp) -> const TGlyph& { return Glyph(f, cp); });
}

}  // namespace plat

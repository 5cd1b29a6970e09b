// Text through GDI: fonts from CreateFontIndirectW, runs drawn by ExtTextOutW into a DIB
// section holding a copy of the surface's pixels under the run.
#include "platform/draw/text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/drivers/win32/wide.h"

// Last, so that its macros (DT_*, FW_*, GetTextMetrics) cannot rewrite the platform's names.
#include <windows.h>
#undef GetTextMetrics

namespace plat {

namespace {

// What GDI is asked for; two equal keys share one font.
struct TFontKey {
  TFontRequest Request;
  bool Underline = false, StrikeOut = false;
  uint8_t Charset = 0;
  friend bool operator==(const TFontKey&, const TFontKey&) = default;
};

struct TFontInstance {
  TFontKey Key;
  HFONT Font = nullptr;
  TTextMetrics Metrics;
  std::string FaceName;  // what GDI chose, UTF-8
  TFontInstance* Upright = nullptr;  // self when not turned
};

struct TEngine {
  HDC Dc = nullptr;
  HBITMAP Dib = nullptr;
  HGDIOBJ FirstBitmap = nullptr;
  uint32_t* Bits = nullptr;
  int32_t DibWidth = 0, DibHeight = 0;
  std::vector<std::unique_ptr<TFontInstance>> Instances;
  TFontInstance* Last = nullptr;
  int SansSerif = -1;  // whether the TrueType sans serif face is installed

  TEngine() { Dc = CreateCompatibleDC(nullptr); }
  ~TEngine() {
    if (Dc) {
      SelectObject(Dc, GetStockObject(SYSTEM_FONT));
      if (FirstBitmap) SelectObject(Dc, FirstBitmap);
      DeleteDC(Dc);
    }
    if (Dib) DeleteObject(Dib);
    for (auto& inst : Instances) DeleteObject(inst->Font);
  }

  // A 32-bit top-down DIB of at least w x h, selected into the engine's DC.
  bool Scratch(int32_t w, int32_t h) {
    if (Dib && w <= DibWidth && h <= DibHeight) return true;
    w = std::max(w, DibWidth), h = std::max(h, DibHeight);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(Dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) return false;
    HGDIOBJ old = SelectObject(Dc, dib);
    if (!FirstBitmap) FirstBitmap = old;
    if (Dib) DeleteObject(Dib);
    Dib = dib;
    Bits = static_cast<uint32_t*>(bits);
    DibWidth = w, DibHeight = h;
    return true;
  }
};

TEngine& Engine() {
  static TEngine engine;
  return engine;
}

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM found) {
  if (type & TRUETYPE_FONTTYPE) *reinterpret_cast<bool*>(found) = true;
  return 1;
}

bool HasTrueTypeFace(const wchar_t* face) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  EnumFontFamiliesExW(Engine().Dc, &lf, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// The old bitmap faces draw wrongly when large or turned: their TrueType
// successor stands in, or Arial where it is missing.
std::wstring MapFamily(std::string_view name) {
  if (name.empty() || SameFaceName(name, "MS Sans Serif") || SameFaceName(name, "System")) {
    int& sans = Engine().SansSerif;
    if (sans < 0) sans = HasTrueTypeFace(L"Microsoft Sans Serif");
    return sans ? L"Microsoft Sans Serif" : L"Arial";
  }
  return ToWide(name);
}

// UTF-16 for GDI. Control characters have no picture and take no room, as in
// the FreeType engine.
std::wstring Wide(std::string_view text) {
  std::wstring out = ToWide(text);
  std::erase_if(out, [](wchar_t c) { return c < 0x20 || c == 0x7F; });
  return out;
}

TFontKey KeyOf(const TLogFont& font, bool turned) {
  return {FontRequestOf(font, turned), font.lfUnderline != 0, font.lfStrikeOut != 0, font.lfCharSet};
}

TFontInstance* MakeInstance(const TFontKey& key) {
  TEngine& e = Engine();
  LOGFONTW lf{};
  const TFontRequest& r = key.Request;
  lf.lfHeight = r.Height;
  lf.lfEscapement = lf.lfOrientation = r.Escapement;
  lf.lfWeight = r.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = r.Italic;
  lf.lfUnderline = key.Underline;
  lf.lfStrikeOut = key.StrikeOut;
  lf.lfCharSet = key.Charset;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lf.lfQuality = ANTIALIASED_QUALITY;
  std::wstring family = MapFamily({r.Face, strnlen(r.Face, sizeof r.Face)});
  wcsncpy(lf.lfFaceName, family.c_str(), LF_FACESIZE - 1);
  auto inst = std::make_unique<TFontInstance>();
  inst->Key = key;
  inst->Font = CreateFontIndirectW(&lf);
  if (!inst->Font) inst->Font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ old = SelectObject(e.Dc, inst->Font);
  TEXTMETRICW tm{};
  GetTextMetricsW(e.Dc, &tm);
  inst->Metrics.Ascent = tm.tmAscent;
  inst->Metrics.Descent = tm.tmDescent;
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(e.Dc, LF_FACESIZE, face);
  inst->FaceName = FromWide(face);
  SelectObject(e.Dc, old);
  e.Instances.push_back(std::move(inst));
  return e.Last = e.Instances.back().get();
}

TFontInstance& Instance(const TLogFont& font, bool turned) {
  TEngine& e = Engine();
  TFontKey key = KeyOf(font, turned);
  if (e.Last && e.Last->Key == key) return *e.Last;
  for (auto& inst : e.Instances)
    if (inst->Key == key) return *(e.Last = inst.get());
  TFontInstance* upright = key.Request.Escapement != 0 ? &Instance(font, false) : nullptr;
  TFontInstance* inst = MakeInstance(key);
  // A turned run keeps the upright run's metrics and length.
  inst->Upright = upright ? upright : inst;
  if (upright) inst->Metrics = upright->Metrics;
  return *inst;
}

// Where each character of a run ends, from its start: the widths that layout
// measures are the advances that drawing uses (GDI may otherwise place the
// glyphs of a sharp, hinted run closer than it measures them).
std::vector<INT> RunExtents(TFontInstance& upright, const std::wstring& text) {
  std::vector<INT> ends(text.size());
  if (text.empty()) return ends;
  TEngine& e = Engine();
  HGDIOBJ old = SelectObject(e.Dc, upright.Font);
  SIZE size{};
  GetTextExtentExPointW(e.Dc, text.data(), int(text.size()), 0, nullptr, ends.data(), &size);
  SelectObject(e.Dc, old);
  return ends;
}

int32_t RunWidth(TFontInstance& upright, const std::wstring& text) {
  std::vector<INT> ends = RunExtents(upright, text);
  return ends.empty() ? 0 : ends.back();
}

// The pixels a run may touch: its cell, turned about (x, y), with room around
// it for overhanging glyphs (italics, and ink that leaves its advance).
TRect RunBox(const TFontInstance& inst, int32_t x, int32_t y, int32_t width) {
  const int32_t h = inst.Metrics.Height(), m = h / 2 + 2;
  if (inst.Key.Request.Escapement == 0) return Rect(x - m, y - m, x + width + m, y + h + m);
  double rad = inst.Key.Request.Escapement / 10.0 * std::numbers::pi / 180.0, c = std::cos(rad), s = std::sin(rad);
  double xs[4], ys[4];
  const double us[4] = {-double(m), double(width + m), double(width + m), -double(m)};
  const double vs[4] = {-double(m), -double(m), double(h + m), double(h + m)};
  for (int k = 0; k < 4; ++k) xs[k] = x + c * us[k] + s * vs[k], ys[k] = y - s * us[k] + c * vs[k];
  return {int32_t(std::floor(*std::min_element(xs, xs + 4))), int32_t(std::floor(*std::min_element(ys, ys + 4))),
          int32_t(std::ceil(*std::max_element(xs, xs + 4))) + 1, int32_t(std::ceil(*std::max_element(ys, ys + 4))) + 1};
}

// Where pixels may go: within the surface, the bounds and the target's clip.
TRegion Allowed(const TTextTarget& target, const TRect* bounds, const TRect& area) {
  TRect limit = area.Intersect({0, 0, target.Surface->Width, target.Surface->Height});
  if (bounds) limit = limit.Intersect(*bounds);
  TRegion allowed(limit);
  if (target.Clip) allowed.Intersect(*target.Clip);
  return allowed;
}

COLORREF ColorRef(TPixel p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

}  // namespace

TTextMetrics GetTextMetrics(const TLogFont& font) { return Instance(font, false).Metrics; }

int32_t TextRunWidth(const TLogFont& font, std::string_view text) { return RunWidth(Instance(font, false), Wide(text)); }

// GDI has nothing slow to set up.
void PrepareText() {}

std::string_view ResolvedFontFile(const TLogFont& font) { return Instance(font, false).FaceName; }

void DrawTextRunInRect(const TLogFont& font, const TTextTarget& target, const TRect* bounds, int32_t x, int32_t y,
                       std::string_view text, TPixel color, bool opaque, TPixel background) {
  if (!target.Surface || text.empty()) return;
  // At a scale GDI draws with the font that many times as high, and each
  // glyph goes where the font itself, times the scale, puts it: a run covers
  // exactly the width it measures, enlarged.
  const int32_t k = std::max(1, target.Scale);
  const bool turned = IsTurned(font);
  TFontInstance& inst = Instance(k == 1 ? font : ScaledFont(font, k), turned);
  TFontInstance& upright = k == 1 ? *inst.Upright : Instance(font, false);
  std::wstring wide = Wide(text);
  std::vector<INT> advances = RunExtents(upright, wide);
  for (INT& a : advances) a *= k;
  TRegion allowed = Allowed(target, bounds, RunBox(inst, x, y, advances.empty() ? 0 : advances.back()));
  if (allowed.IsEmpty()) return;
  const TRect box = allowed.Bounds();
  TEngine& e = Engine();
  if (!e.Scratch(box.Width(), box.Height())) return;

  // The pixels under the run go into the DIB, GDI draws over them, and what
  // changed comes back within the allowed area.
  TSurface& s = *target.Surface;
  for (int32_t row = box.Top; row < box.Bottom; ++row)
    std::memcpy(e.Bits + size_t(row - box.Top) * size_t(e.DibWidth), s.Row(row) + box.Left, size_t(box.Width()) * 4);
  HGDIOBJ old = SelectObject(e.Dc, inst.Font);
  SetTextAlign(e.Dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  SetTextColor(e.Dc, ColorRef(color));
  SetBkColor(e.Dc, ColorRef(background));
  SetBkMode(e.Dc, opaque ? OPAQUE : TRANSPARENT);
  for (size_t i = advances.size(); i-- > 1;) advances[i] -= advances[i - 1];
  ExtTextOutW(e.Dc, x - box.Left, y - box.Top, 0, nullptr, wide.data(), UINT(wide.size()), advances.data());
  SelectObject(e.Dc, old);
  GdiFlush();

  TRect changed{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const TRect& piece : allowed.Rects())
    for (int32_t row = piece.Top; row < piece.Bottom; ++row) {
      const uint32_t* src = e.Bits + size_t(row - box.Top) * size_t(e.DibWidth) + size_t(piece.Left - box.Left);
      TPixel* dst = s.Row(row) + piece.Left;
      for (int32_t col = piece.Left; col < piece.Right; ++col, ++src, ++dst) {
        TPixel p = *src & 0xFFFFFF;
        if (p == *dst) continue;
        *dst = p;
        changed = {std::min(changed.Left, col), std::min(changed.Top, row), std::max(changed.Right, col + 1),
                   std::max(changed.Bottom, row + 1)};
      }
    }
  if (target.Damage && !changed.IsEmpty()) *target.Damage = target.Damage->Union(changed);
}

}  // namespace plat

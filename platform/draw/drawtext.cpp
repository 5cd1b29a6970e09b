// Text laid out in a rectangle (line breaks, word wrap, tabs, alignment and
// accelerator prefixes), and what every text engine shares.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/draw/text.h"
#include "platform/core/utf8.h"
#include "platform/draw/textraster.h"

namespace plat {

// What every engine shares: names and font requests, a run without bounds,
// filling, and blending coverage.

bool SameFaceName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

TFontRequest FontRequestOf(const TLogFont& font, bool turned) {
  TFontRequest request;
  std::string_view face = FaceNameOf(font);
  std::memcpy(request.Face, face.data(), face.size());
  request.Height = RequestedHeight(font);
  request.Bold = font.lfWeight >= 600;
  request.Italic = font.lfItalic != 0;
  if (turned) request.Escapement = RequestedEscapement(font);
  return request;
}

void DrawTextRun(const TLogFont& font, const TTextTarget& target, int32_t x, int32_t y, std::string_view text,
                 TPixel color, bool opaque, TPixel background) {
  DrawTextRunInRect(font, target, nullptr, x, y, text, color, opaque, background);
}

void FillTextRect(const TTextClipper& clip, const TRect& r, TPixel color) {
  TSurface& s = *clip.Target.Surface;
  color &= 0xFFFFFF;
  clip.ForEach(r, [&](const TRect& p) {
    for (int32_t y = p.Top; y < p.Bottom; ++y) std::fill(s.Row(y) + p.Left, s.Row(y) + p.Right, color);
  });
}

void FillTextRect(const TTextTarget& target, const TRect* bounds, const TRect& r, TPixel color) {
  if (!target.Surface) return;
  FillTextRect(TTextClipper(target, bounds), r, color);
}

void BlendCoverageImage(const TTextClipper& clip, const uint8_t* bits, int32_t x, int32_t y, int32_t width,
                        int32_t height, TPixel color) {
  if (width <= 0 || height <= 0) return;
  TSurface& s = *clip.Target.Surface;
  clip.ForEach(Bounds(x, y, width, height), [&](const TRect& r) {
    for (int32_t row = r.Top; row < r.Bottom; ++row) {
      const uint8_t* src = bits + size_t(row - y) * size_t(width) + size_t(r.Left - x);
      TPixel* dst = s.Row(row) + r.Left;
      for (int32_t col = r.Left; col < r.Right; ++col) BlendCoverage(*dst++, color, *src++);
    }
  });
}

namespace {

struct TLine {
  size_t Begin = 0, End = 0;  // bytes of the drawn text
  int32_t Width = 0;
};

// Kept between calls so that laying out the same caption again (a blinking
// button redraws it twice a second) allocates nothing.
struct TLayout {
  std::string Drawn;           // the text as drawn: prefix marks taken out
  std::vector<size_t> Accels;  // where in Drawn the underlined characters start
  std::vector<TLine> Lines;
};

TLayout& Scratch() {
  static TLayout layout;
  return layout;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Length of the character at i, as the text engine reads it.
size_t CharLen(std::string_view s, size_t i) {
  size_t next = i;
  NextChar(s, next);
  return next - i;
}

// "&x" underlines x, "&&" is one "&", and an "&" with nothing after it on its
// line is dropped.
void StripPrefixes(std::string_view text, bool prefixes, TLayout& out) {
  out.Drawn.clear();
  out.Accels.clear();
  if (!prefixes) {
    out.Drawn.assign(text);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '&') {
      out.Drawn.push_back(c);
      continue;
    }
    if (i + 1 >= text.size()) break;
    char next = text[i + 1];
    if (next == '&') {
      out.Drawn.push_back('&');
      ++i;
    } else if (next != '\n' && next != '\r') {
      out.Accels.push_back(out.Drawn.size());
    }
  }
}

struct TMeasure {
  const TLogFont& Font;
  const std::string& Text;
  bool ExpandTabs;
  int32_t TabWidth;

  // The pen after [a, b) drawn from x, x counted from the start of the line
  // so that tab stops line up across lines.
  int32_t Advance(int32_t x, size_t a, size_t b) const {
    std::string_view s(Text);
    if (!ExpandTabs) return x + TextRunWidth(Font, s.substr(a, b - a));
    size_t seg = a;
    for (size_t i = a; i < b; ++i) {
      if (s[i] != '\t') continue;
      x += TextRunWidth(Font, s.substr(seg, i - seg));
      x = (x / TabWidth + 1) * TabWidth;
      seg = i + 1;
    }
    return x + TextRunWidth(Font, s.substr(seg, b - seg));
  }
};

// Greedy wrap of one paragraph: each line ends at the last blank before the
// text overflows; a word wider than the rectangle keeps a line of its own.
void WrapParagraph(const TMeasure& m, size_t p0, size_t p1, int32_t width, std::vector<TLine>& lines) {
  const std::string& s = m.Text;
  size_t pos = p0;
  for (;;) {
    size_t fit = std::string::npos, firstEnd = std::string::npos;
    int32_t fitWidth = 0, firstWidth = 0;
    int32_t x = 0;
    size_t measured = pos;
    for (size_t e = pos + 1; e <= p1; ++e) {
      bool end = e == p1 || (IsBlank(s[e]) && !IsBlank(s[e - 1]));
      if (!end) continue;
      x = m.Advance(x, measured, e);
      measured = e;
      if (firstEnd == std::string::npos) firstEnd = e, firstWidth = x;
      if (x > width) break;
      fit = e, fitWidth = x;
    }
    if (firstEnd == std::string::npos) firstEnd = p1, firstWidth = 0;  // empty paragraph
    size_t end = fit != std::string::npos ? fit : firstEnd;
    lines.push_back({pos, end, fit != std::string::npos ? fitWidth : firstWidth});
    if (end >= p1) return;
    size_t next = end;
    while (next < p1 && IsBlank(s[next])) ++next;
    if (next >= p1) return;
    pos = next;
  }
}

void LayOut(const TMeasure& m, uint32_t flags, int32_t width, std::vector<TLine>& lines) {
  lines.clear();
  const std::string& s = m.Text;
  bool single = flags & DT_SINGLELINE;
  bool wrap = (flags & DT_WORDBREAK) && !single;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = pos, next = s.size();
    if (single) {
      end = s.size();
    } else {
      while (end < s.size() && s[end] != '\n' && s[end] != '\r') ++end;
      next = end;
      if (next < s.size()) next += (s[next] == '\r' && next + 1 < s.size() && s[next + 1] == '\n') ? 2 : 1;
    }
    if (wrap)
      WrapParagraph(m, pos, end, width, lines);
    else
      lines.push_back({pos, end, m.Advance(0, pos, end)});
    pos = next;
  }
}

}  // namespace

TLogFont ScaledFont(const TLogFont& font, int32_t scale) {
  TLogFont scaled = font;
  if (scale == 1) return scaled;
  scaled.lfHeight = (font.lfHeight != 0 ? font.lfHeight : GetTextMetrics(font).Height()) * scale;
  scaled.lfWidth = font.lfWidth * scale;
  return scaled;
}

int32_t DrawTextFormatted(const TLogFont& font, const TTextTarget* target, std::string_view text, TRect& rect,
                          uint32_t flags, TPixel color, bool opaque, TPixel background) {
  // The layout is upright: only single runs are drawn turned.
  TLogFont upright = font;
  upright.lfEscapement = 0;
  const int32_t lineHeight = GetTextMetrics(upright).Height();

  TLayout& layout = Scratch();
  StripPrefixes(text, !(flags & DT_NOPREFIX), layout);
  int32_t tabWidth = 1;
  if (flags & DT_EXPANDTABS) tabWidth = std::max(1, 8 * TextRunWidth(upright, "x"));
  const TMeasure measure{upright, layout.Drawn, (flags & DT_EXPANDTABS) != 0, tabWidth};
  LayOut(measure, flags, rect.Width(), layout.Lines);

  const int32_t total = static_cast<int32_t>(layout.Lines.size()) * lineHeight;
  if (flags & DT_CALCRECT) {
    // As wide as the widest line laid out, wrapped or not: wrapped text
    // narrower than its rectangle measures narrower.
    int32_t widest = 0;
    for (const TLine& l : layout.Lines) widest = std::max(widest, l.Width);
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + total;
    return total;
  }
  if (!target || !target->Surface) return total;

  int32_t y = rect.Top;
  if (flags & DT_SINGLELINE) {
    if (flags & DT_VCENTER)
      y = rect.Top + (rect.Height() - lineHeight) / 2;
    else if (flags & DT_BOTTOM)
      y = rect.Bottom - lineHeight;
  }
  // Placed in logical pixels, drawn in device ones.
  const int32_t scale = target->Scale;
  const TPoint origin = target->Origin;
  auto device = [&](const TRect& r) { return r.Scaled(scale).Offset(origin.X, origin.Y); };
  const TRect deviceRect = device(rect);
  const TRect* bounds = (flags & DT_NOCLIP) ? nullptr : &deviceRect;
  const int32_t ascent = GetTextMetrics(ScaledFont(upright, scale)).Ascent;
  std::string_view drawn(layout.Drawn);

  for (const TLine& line : layout.Lines) {
    int32_t x = rect.Left;
    if (flags & DT_CENTER)
      x = rect.Left + (rect.Width() - line.Width) / 2;
    else if (flags & DT_RIGHT)
      x = rect.Right - line.Width;
    const TRect cell = device(Bounds(x, y, line.Width, lineHeight));

    if (opaque) FillTextRect(*target, bounds, cell, background);

    // One run per stretch between tabs, each at its tab stop.
    size_t seg = line.Begin;
    for (size_t i = line.Begin; i <= line.End; ++i) {
      bool tab = i < line.End && drawn[i] == '\t' && measure.ExpandTabs;
      if (i < line.End && !tab) continue;
      if (i > seg) {
        int32_t sx = measure.Advance(0, line.Begin, seg) * scale;
        DrawTextRunInRect(upright, *target, bounds, cell.Left + sx, cell.Top, drawn.substr(seg, i - seg), color, false,
                          0);
      }
      seg = i + 1;
    }

    // The accelerator: one (logical) pixel below the baseline's first row,
    // under its character only.
    for (size_t a : layout.Accels) {
      if (a < line.Begin || a >= line.End) continue;
      int32_t x0 = measure.Advance(0, line.Begin, a) * scale;
      int32_t x1 = measure.Advance(0, line.Begin, a + CharLen(drawn, a)) * scale;
      int32_t row = cell.Top + std::min(ascent + scale, std::max(0, cell.Height() - scale));
      FillTextRect(*target, bounds, Rect(cell.Left + x0, row, cell.Left + x1, row + scale), color);
    }
    y += lineHeight;
  }
  return total;
}

}  // namespace plat

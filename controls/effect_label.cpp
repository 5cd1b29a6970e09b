// The effect label: its properties, shadow style presets, mouse enter and leave, and its painting.
#include "effect_label.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string>


namespace controls {

using namespace plat;

namespace {

struct TPreset {
  TDirection HighlightDirection;
  int32_t HighlightDepth;
  TColor HighlightColor;
  TDirection ShadowDirection;
  TShadowDepth ShadowDepth;
  TShadowSize ShadowSize;
  TColor ShadowColor;
  bool FaceColoredFont;  // the label's font colour becomes clBtnFace
};

// Indexed by TShadowStyle; the ssCustom row is never applied.
constexpr TPreset kPresets[] = {
    /* ssNone */ {drNone, 0, clBtnHighlight, drNone, 0, 0, clBtnShadow, false},
    /* ssCustom */ {drNone, 0, clBtnHighlight, drNone, 0, 0, clBtnShadow, false},
    /* ssRaised */ {drUpLeft, 1, clBtnHighlight, drNone, 0, 0, clBtnShadow, false},
    /* ssRaisedColor */ {drUpLeft, 1, clBtnHighlight, drDownRight, 1, 1, clBtnShadow, true},
    /* ssRaisedShadow */ {drUpLeft, 1, clBtnHighlight, drDownRight, 1, 1, clBtnShadow, false},
    /* ssRaisedThickShadow */ {drUpLeft, 1, clBtnHighlight, drDownRight, 1, 4, clBtnShadow, false},
    /* ssRecessed */ {drDownRight, 1, clBtnHighlight, drNone, 0, 0, clBtnShadow, false},
    /* ssRecessedColor */ {drDownRight, 1, clBtnHighlight, drUpLeft, 1, 1, clBtnShadow, true},
    /* ssRecessedShadow */ {drDownRight, 1, clBtnHighlight, drUpLeft, 1, 1, clBtnShadow, false},
    /* ssShadow */ {drNone, 0, clBtnHighlight, drDownRight, 2, 1, clBtnShadow, false},
    /* ssThickShadow */ {drNone, 0, clBtnHighlight, drDownRight, 1, 4, clBtnShadow, false},
};
constexpr size_t kPresetCount = sizeof kPresets / sizeof kPresets[0];
static_assert(kPresetCount == size_t(ssThickShadow) + 1);

constexpr TPoint kSteps[] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Moves a rectangle the way the system call does, wrapping rather than
// overflowing when a stored offset or depth is extreme.
void MoveRect(TRect& r, int64_t dx, int64_t dy) {
  auto add = [](int32_t v, int64_t d) { return int32_t(uint32_t(v) + uint32_t(uint64_t(d))); };
  r = {add(r.Left, dx), add(r.Top, dy), add(r.Right, dx), add(r.Bottom, dy)};
}

// W times the cosine or sine, formed in extended precision and truncated toward zero.
int32_t Scaled(int32_t extent, double factor) {
  return int32_t(std::trunc(static_cast<long double>(extent) * static_cast<long double>(factor)));
}

// Clears a flag when the scope ends, also by an error.
struct TFlagReset {
  bool& Flag;
  ~TFlagReset() { Flag = false; }
};

}  // namespace

TPoint DirectionStep(TDirection d) { return size_t(d) < std::size(kSteps) ? kSteps[d] : TPoint{0, 0}; }

TProCustomLabel::TProCustomLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
  FHighlightColor = clBtnHighlight;
  FShadowColor = clBtnShadow;
}

// ---- properties ----

void TProCustomLabel::SetAngle(int32_t value) {
  int32_t r = value % 360;
  if (r < 0) r += 360;
  if (r == FAngle) return;
  FAngle = r;
  // Worked out here once, so that painting never calls the trigonometry.
  long double rad = static_cast<long double>(r) * std::numbers::pi_v<long double> / 180.0L;
  FCosAngle = static_cast<double>(std::cos(rad));
  FSinAngle = static_cast<double>(std::sin(rad));
  // The platform would size the label for upright text.
  if (r > 0 && FAutoSize) SetAutoSize(false);
  Invalidate();
}

void TProCustomLabel::SetOffsetX(int32_t value) {
  if (value == FOffsetX) return;
  FOffsetX = value;
  if (value > 0 && FAutoSize) SetAutoSize(false);
  Invalidate();
}

void TProCustomLabel::SetOffsetY(int32_t value) {
  if (value == FOffsetY) return;
  FOffsetY = value;
  if (value > 0 && FAutoSize) SetAutoSize(false);
  Invalidate();
}

template <class T>
void TProCustomLabel::SetEffectValue(T& field, T value) {
  if (field == value) return;
  field = value;
  // A value chosen by hand no longer matches a preset; a preset being applied keeps its name.
  if (!FApplyingShadowStyle) FShadowStyle = ssCustom;
  Invalidate();
}

void TProCustomLabel::SetHighlightDirection(TDirection value) { SetEffectValue(FHighlightDirection, value); }
void TProCustomLabel::SetHighlightDepth(int32_t value) { SetEffectValue(FHighlightDepth, value); }
void TProCustomLabel::SetHighlightColor(TColor value) { SetEffectValue(FHighlightColor, value); }
void TProCustomLabel::SetShadowDirection(TDirection value) { SetEffectValue(FShadowDirection, value); }
void TProCustomLabel::SetShadowDepth(TShadowDepth value) { SetEffectValue(FShadowDepth, value); }
void TProCustomLabel::SetShadowSize(TShadowSize value) { SetEffectValue(FShadowSize, value); }
void TProCustomLabel::SetShadowColor(TColor value) { SetEffectValue(FShadowColor, value); }

void TProCustomLabel::SetShadowStyle(TShadowStyle value) {
  if (value == FShadowStyle) return;
  FShadowStyle = value;
  FApplyingShadowStyle = true;
  TFlagReset reset{FApplyingShadowStyle};
  // A style outside the table, like ssCustom, leaves the values alone.
  if (value == ssCustom || size_t(value) >= kPresetCount) return;
  const TPreset& p = kPresets[value];
  SetHighlightDirection(p.HighlightDirection);
  SetHighlightDepth(p.HighlightDepth);
  SetHighlightColor(p.HighlightColor);
  SetShadowDirection(p.ShadowDirection);
  SetShadowDepth(p.ShadowDepth);
  SetShadowSize(p.ShadowSize);
  SetShadowColor(p.ShadowColor);
  if (p.FaceColoredFont) Font().SetColor(clBtnFace);
}

void TProCustomLabel::SetVerticalAlignment(TVerticalAlignment value) {
  if (value == FVerticalAlignment) return;
  FVerticalAlignment = value;
  // Kept equal, so the label reads the same through its platform base.
  FLayout = TTextLayout(value);
  Invalidate();
}

void TProCustomLabel::SetLayout(TTextLayout value) { SetVerticalAlignment(TVerticalAlignment(value)); }

// ---- mouse enter and leave ----

void TProCustomLabel::WndProc(TMessage& m) {
  // The platform passes the notification on to the parent first.
  TCustomLabel::WndProc(m);
  if (m.Msg == CM_MOUSEENTER)
    MouseEnter();
  else if (m.Msg == CM_MOUSELEAVE)
    MouseLeave();
}

void TProCustomLabel::MouseEnter() { Fire(OnMouseEnter, this); }

void TProCustomLabel::MouseLeave() { Fire(OnMouseLeave, this); }

// ---- painting ----

void TProCustomLabel::Paint() {
  TCanvas& canvas = Canvas();
  uint32_t align = FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
  FTextFlags = align | DT_EXPANDTABS;
  if (FWordWrap) FTextFlags |= DT_WORDBREAK;
  if (!FShowAccelChar) FTextFlags |= DT_NOPREFIX;
  FTextRect = ClientRect();
  canvas.Font().Assign(Font());
  if (!FTransparent) {
    canvas.Brush().SetColor(FColor);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(FTextRect);
  }
  canvas.Brush().SetStyle(bsClear);

  if (FAngle != 0)
    PlaceRotatedText();
  else if (FVerticalAlignment != vaTop)
    PlaceTextVertically();
  MoveRect(FTextRect, FOffsetX, FOffsetY);

  if (!FEnabled) {
    // The system's disabled look: an embossed copy, whatever the effects.
    MoveRect(FTextRect, 1, 1);
    canvas.Font().SetColor(clBtnHighlight);
    DrawCaptionPass();
    MoveRect(FTextRect, -1, -1);
    canvas.Font().SetColor(clBtnShadow);
    DrawCaptionPass();
  } else {
    if (FShadowStyle != ssNone) {
      TRect saved = FTextRect;
      TPoint step = DirectionStep(FShadowDirection);
      MoveRect(FTextRect, int64_t(FShadowDepth) * step.X, int64_t(FShadowDepth) * step.Y);
      canvas.Font().SetColor(FShadowColor);
      for (uint32_t i = 0; i < FShadowSize; ++i) {
        DrawCaptionPass();
        MoveRect(FTextRect, step.X, step.Y);
      }
      // Drawn even with no direction or depth: the text then covers it.
      FTextRect = saved;
      step = DirectionStep(FHighlightDirection);
      MoveRect(FTextRect, int64_t(FHighlightDepth) * step.X, int64_t(FHighlightDepth) * step.Y);
      canvas.Font().SetColor(FHighlightColor);
      DrawCaptionPass();
      FTextRect = saved;
    }
    canvas.Font().SetColor(Font().Color());
    DrawCaptionPass();
  }
  if (FAngle != 0) SetCanvasFontAngle(canvas, 0);
}

void TProCustomLabel::PlaceRotatedText() {
  TCanvas& canvas = Canvas();
  SetCanvasFontAngle(canvas, FAngle);
  // Upright extents: the turn does not change them.
  int32_t w = canvas.TextWidth(FCaption);
  int32_t h = canvas.TextHeight(FCaption);
  int32_t wc = Scaled(w, FCosAngle), ws = Scaled(w, FSinAngle);
  int32_t hc = Scaled(h, FCosAngle), hs = Scaled(h, FSinAngle);
  // The box around the turned text, by quadrant.
  int32_t bw, bh;
  if (FAngle < 90) {
    bw = wc + hs;
    bh = ws + hc;
  } else if (FAngle < 180) {
    bw = hs - wc;
    bh = ws - hc;
  } else if (FAngle < 270) {
    bw = -wc - hs;
    bh = -ws - hc;
  } else {
    bw = wc - hs;
    bh = hc - ws;
  }
  TRect& r = FTextRect;
  if (bw > r.Right) bw = r.Right;
  if (bh > r.Bottom) bh = r.Bottom;
  // Where the upright cell's top-left corner lies in the (clamped) box.
  TPoint start;
  if (FAngle < 90)
    start = {0, ws};
  else if (FAngle < 180)
    start = {-wc, bh};
  else if (FAngle < 270)
    start = {bw, -hc};
  else
    start = {-hs, 0};
  TRect saved = r;
  r = {r.Left, r.Top, r.Left + bw, r.Top + bh};
  if (FAlignment == taCenter)
    MoveRect(r, (saved.Right - bw) / 2, 0);
  else if (FAlignment == taRightJustify)
    MoveRect(r, saved.Right - bw, 0);
  if (FVerticalAlignment == vaCenter)
    MoveRect(r, 0, (saved.Bottom - bh) / 2);
  else if (FVerticalAlignment == vaBottom)
    MoveRect(r, 0, saved.Bottom - bh);
  MoveRect(r, start.X, start.Y);
}

void TProCustomLabel::PlaceTextVertically() {
  TRect measured = FTextRect;
  int32_t h = Canvas().Handle()->DrawText(FCaption, measured, FTextFlags | DT_CALCRECT);
  int32_t old = FTextRect.Bottom;
  FTextRect.Bottom = FTextRect.Top + h;
  // Integer halves truncate toward zero: text taller than the label moves up.
  if (FVerticalAlignment == vaCenter)
    MoveRect(FTextRect, 0, (int64_t(old) - FTextRect.Bottom) / 2);
  else if (FVerticalAlignment == vaBottom)
    MoveRect(FTextRect, 0, int64_t(old) - FTextRect.Bottom);
}

void TProCustomLabel::DrawCaptionPass() {
  TCanvas& canvas = Canvas();
  if (FAngle != 0)
    // Turned text is one run: no alignment, wrapping or accelerator.
    canvas.TextOut(FTextRect.Left, FTextRect.Top, FCaption);
  else
    canvas.Handle()->DrawText(FCaption, FTextRect, FTextFlags);
}

void TProCustomLabel::SetCanvasFontAngle(TCanvas& canvas, int32_t angle) {
  TLogFont log;
  GetObjectA(canvas.Font().Handle(), sizeof log, &log);
  log.lfEscapement = angle * 10;
  log.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  // The canvas font owns the new handle and frees the one it replaces.
  canvas.Font().SetHandle(CreateFontIndirectA(&log));
}

// ---- layouts ----

namespace {

int32_t AsInt32(const TPropValue& v) {
  return int32_t(AsIntIn(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TDirection AsDirection(const TPropValue& v) {
  return TDirection(AsEnum(v, {"drNone", "drUp", "drDown", "drLeft", "drRight", "drUpLeft", "drUpRight",
                               "drDownLeft", "drDownRight"}));
}

// The label's whole-number properties, each read into an int32_t.
template <void (TProCustomLabel::*Setter)(int32_t)>
TPropInfo IntProp(std::string_view name) {
  return Published<TProCustomLabel>(name, [](TProCustomLabel* self, const TPropValue& v) { (self->*Setter)(AsInt32(v)); });
}

}  // namespace

const TClassInfo& TProLabel::ClassInfo() {
  static const std::vector<TPropInfo> label = LabelProps();
  static const TClassInfo info{
      "TProLabel",
      [](TComponent* owner) -> TComponent* { return new TProLabel(owner); },
      Props({ControlProps(),
             {Prop(label, "Align"), Prop(label, "Alignment"),
              IntProp<&TProCustomLabel::SetAngle>("Angle"), Prop(label, "AutoSize"), Prop(label, "Caption"),
              Prop(label, "Color"), Prop(label, "Enabled"), Prop(label, "FocusControl")},
             FontProps(),
             {Published<TProCustomLabel>("HighlightDirection", [](TProCustomLabel* self, const TPropValue& v) { self->SetHighlightDirection(AsDirection(v)); }),
              IntProp<&TProCustomLabel::SetHighlightDepth>("HighlightDepth"),
              Published<TProCustomLabel>("HighlightColor", [](TProCustomLabel* self, const TPropValue& v) { self->SetHighlightColor(AsColor(v)); }),
              Published<TProCustomLabel>("Layout", [](TProCustomLabel* self, const TPropValue& v) { self->SetLayout(TTextLayout(AsEnum(v, {"tlTop", "tlCenter", "tlBottom"}))); }),
              IntProp<&TProCustomLabel::SetOffsetX>("OffsetX"), IntProp<&TProCustomLabel::SetOffsetY>("OffsetY"),
              Prop(label, "ParentColor"), Prop(label, "ParentFont"), Prop(label, "ParentShowHint"),
              Published<TProCustomLabel>("ShadowStyle", [](TProCustomLabel* self, const TPropValue& v) { self->SetShadowStyle(TShadowStyle(AsEnum(v, {"ssNone", "ssCustom", "ssRaised", "ssRaisedColor", "ssRaisedShadow", "ssRaisedThickShadow", "ssRecessed", "ssRecessedColor", "ssRecessedShadow", "ssShadow", "ssThickShadow"}))); }),
              Published<TProCustomLabel>("ShadowDirection", [](TProCustomLabel* self, const TPropValue& v) { self->SetShadowDirection(AsDirection(v)); }),
              Published<TProCustomLabel>("ShadowDepth", [](TProCustomLabel* self, const TPropValue& v) { self->SetShadowDepth(TShadowDepth(AsIntIn(v, 0, 65535))); }),
              Published<TProCustomLabel>("ShadowSize", [](TProCustomLabel* self, const TPropValue& v) { self->SetShadowSize(TShadowSize(AsIntIn(v, 0, 65535))); }),
              Published<TProCustomLabel>("ShadowColor", [](TProCustomLabel* self, const TPropValue& v) { self->SetShadowColor(AsColor(v)); }),
              Prop(label, "ShowAccelChar"), Prop(label, "ShowHint"), Prop(label, "Transparent"),
              Published<TProCustomLabel>("VerticalAlignment", [](TProCustomLabel* self, const TPropValue& v) { self->SetVerticalAlignment(TVerticalAlignment(AsEnum(v, {"vaTop", "vaCenter", "vaBottom"}))); }),
              Prop(label, "Visible"), Prop(label, "WordWrap"), Prop(label, "OnClick"), Prop(label, "OnDblClick"),
              PublishedEvent<TProCustomLabel, &TProCustomLabel::OnMouseEnter>("OnMouseEnter"),
              PublishedEvent<TProCustomLabel, &TProCustomLabel::OnMouseLeave>("OnMouseLeave")}})};
  return info;
}

}  // namespace controls

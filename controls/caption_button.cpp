// The caption button.
#include "caption_button.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/utf8.h"
#include "platform/ui/access.h"

namespace controls {

using namespace plat;

namespace {

// Latin-1 letters fold to lower case; other codes are their own.
int FoldLatin1(int c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// The button's outline in its three states, as strokes of a pen: one table
// per shape, drawn by one loop. A coordinate written kFar - n lies n pixels
// in from the right (or bottom) edge; lines leave out their end point, so a
// stroke that goes on from the last one's end with another pen draws as one
// path would.
constexpr int32_t kFar = 1 << 20;

struct TStroke {
  TColor Color;
  int Width;
  std::vector<TPoint> Points;
};

struct TOutline {
  std::vector<TStroke> Body, Focus, Pressed;
};

const TOutline kSquareOutline = {
    {{clBtnHighlight, 1, {{0, kFar}, {0, 0}, {kFar, 0}}},
     {clInactiveCaption, 1, {{2, kFar - 2}, {kFar - 2, kFar - 2}, {kFar - 2, 1}}}},
    {{clInactiveCaption, 1, {{0, kFar - 3}, {kFar - 3, kFar - 3}, {kFar - 3, 0}}},
     {clBtnHighlight, 1, {{1, kFar}, {1, 1}, {kFar, 1}}},
     {clBlack, 5, {{0, kFar}, {kFar, kFar}, {kFar, 0}}},
     {clBlack, 0, {{0, kFar}, {0, 0}, {kFar, 0}}}},
    {{clBlack, 6, {{0, 0}, {kFar, 0}, {kFar, kFar}, {0, kFar}}},
     {clBlack, 5, {{0, kFar}, {0, 0}}}},
};

const TOutline kRoundOutline = {
    {{clBtnHighlight, 1, {{0, kFar - 6}, {0, 4}, {4, 0}, {kFar - 4, 0}}},
     {clInactiveCaption, 1,
      {{1, kFar - 5}, {4, kFar - 2}, {kFar - 5, kFar - 2}, {kFar - 2, kFar - 5}, {kFar - 2, 4}, {kFar - 5, 1}}}},
    {{clBlack, 1, {{0, kFar - 5}, {0, 4}, {4, 0}, {kFar - 4, 0}}},
     {clBtnHighlight, 1, {{1, kFar - 5}, {1, 4}, {4, 1}, {kFar - 4, 1}}},
     {clBlack, 2, {{1, kFar - 6}, {7, kFar}}},
     {clBlack, 5, {{7, kFar}, {kFar - 7, kFar}}},
     {clBlack, 2, {{kFar - 7, kFar}, {kFar, kFar - 7}}},
     {clBlack, 5, {{kFar, kFar - 7}, {kFar, 5}}},
     {clBlack, 2, {{kFar, 5}, {kFar - 5, 0}}},
     {clInactiveCaption, 1,
      {{2, kFar - 6}, {5, kFar - 3}, {kFar - 6, kFar - 3}, {kFar - 3, kFar - 6}, {kFar - 3, 5}, {kFar - 6, 2}}}},
    {{clBlack, 5, {{8, 0}, {kFar - 7, 0}}},
     {clBlack, 2, {{kFar - 7, 0}, {kFar, 7}}},
     {clBlack, 6, {{kFar, 7}, {kFar, kFar - 7}}},
     {clBlack, 2, {{kFar, kFar - 7}, {kFar - 7, kFar}}},
     {clBlack, 6, {{kFar - 7, kFar}, {7, kFar}}},
     {clBlack, 2, {{7, kFar}, {0, kFar - 7}}},
     {clBlack, 6, {{0, kFar - 7}, {0, 7}}},
     {clBlack, 2, {{0, 6}, {6, 0}}}},
};

void DrawStrokes(TCanvas& cv, const std::vector<TStroke>& strokes, int32_t w, int32_t h) {
  auto at = [](int32_t v, int32_t size) { return v > kFar / 2 ? size - (kFar - v) : v; };
  std::vector<TPoint> points;
  for (const TStroke& stroke : strokes) {
    cv.Pen().SetColor(stroke.Color);
    cv.Pen().SetWidth(stroke.Width);
    points.clear();
    for (TPoint p : stroke.Points) points.push_back({at(p.X, w), at(p.Y, h)});
    cv.Polyline(points.data(), points.size());
  }
}

}  // namespace

int AccelChar(std::string_view caption) {
  size_t amp = caption.find('&');
  if (amp == std::string_view::npos || amp + 1 >= caption.size()) return -1;
  // Captions are read as the text engine draws them; typed characters are Latin-1.
  size_t i = amp + 1;
  return int(NextChar(caption, i));
}

TCustBtn::TCustBtn(TComponent* AOwner) : TCustomControl(AOwner) {
  SetWidth(75);
  SetHeight(25);
  SetBodyColor(clBtnFace);
  FPressed = false;
  FTextHidden = false;
  FKeyLatch = false;
  // No csCaptureMouse: a release off the button must not reach it.
  SetControlStyle(csClickEvents | csSetCaption | csDoubleClicks);
  SetTabStop(true);
  Font().SetColor(clBlack);
  FHideTimer = new TTimer(this);
  FHideTimer->SetOnTimer([this](TObject*) { HideTick(); });
  FHideTimer->SetInterval(500);
  FHideTimer->SetEnabled(false);
  FShowTimer = new TTimer(this);
  FShowTimer->SetOnTimer([this](TObject*) { ShowTick(); });
  FShowTimer->SetEnabled(false);
  FShowTimer->SetInterval(500);
  SetFrequence(500);
}

// ---- properties: every setter acts, even on the value already held ----

void TCustBtn::SetBodyColor(TColor Value) {
  FBodyColor = Value;
  Invalidate();
}

void TCustBtn::SetForme(Tforme Value) {
  FForme = Value;
  Invalidate();
}

void TCustBtn::SetText3D(T3D Value) {
  FText3D = Value;
  Invalidate();
}

void TCustBtn::SetDefault(bool Value) {
  FDefault = Value;
  // Every button of the form recomputes which of them answers Enter.
  if (!HandleAllocated()) return;
  if (TForm* form = GetParentForm(this))
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(form->ActiveControl()));
}

void TCustBtn::SetFrequence(TTextFreq Value) {
  FFrequence = Value;
  // The timers restart a running countdown only when the value changes.
  FHideTimer->SetInterval(Value);
  FShowTimer->SetInterval(Value);
}

void TCustBtn::SetClignoText(bool Value) {
  FClignoText = Value;
  // A player who asked the system for less motion sees a steady caption.
  const bool blink = Value && !LessMotion();
  FHideTimer->SetEnabled(blink);
  FShowTimer->SetEnabled(blink);
  FTextHidden = false;
  CaptionDrawnRule();
  InvalidateCaption();
  Fire(OnTextYes, this);
}

void TCustBtn::CreateWnd() {
  TCustomControl::CreateWnd();
  FActiveDefault = FDefault;
}

// ---- notifications ----

void TCustBtn::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      TCustomControl::WndProc(m);
      Invalidate();
      return;
    case CM_ENABLEDCHANGED:
      TCustomControl::WndProc(m);
      FTextHidden = false;
      CaptionDrawnRule();
      InvalidateCaption();
      return;
    case CM_MOUSELEAVE:
      TCustomControl::WndProc(m);
      if (FPressed) {
        FPressed = false;
        Invalidate();
      }
      return;
    case CM_FOCUSCHANGED:
      TCustomControl::WndProc(m);
      Repaint();
      FocusChanged(reinterpret_cast<TWinControl*>(m.LParam));
      return;
    case CM_DIALOGKEY: {
      bool mine = (m.WParam == VK_ESCAPE && FCancel) || (m.WParam == VK_RETURN && FActiveDefault);
      TShiftState keys = Application ? Application->KeyboardShift() : 0;
      bool shifted = (keys & (ssShift | ssCtrl)) != 0 || (m.LParam & KF_ALTDOWN_BIT) != 0;
      if (mine && !shifted && CanFocus()) {
        Click();
        m.Result = 1;
        return;
      }
      TCustomControl::WndProc(m);
      return;
    }
    case CM_DIALOGCHAR: {
      int accel = AccelChar(Caption());
      // Only the button's own Enabled counts: a hidden button still takes its key.
      if (accel >= 0 && FoldLatin1(accel) == FoldLatin1(int(m.WParam & 0xFF)) && Enabled()) {
        Click();
        m.Result = 1;
        return;
      }
      TCustomControl::WndProc(m);
      return;
    }
    default:
      TCustomControl::WndProc(m);
  }
}

void TCustBtn::FocusChanged(TControl* focused) {
  // Only push buttons take Enter for themselves; other controls leave it to the default button.
  if (dynamic_cast<TCustBtn*>(focused))
    FActiveDefault = focused == this;
  else
    FActiveDefault = FDefault;
}

// ---- input ----

void TCustBtn::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FPressed = true;
  SetFocus();
  Invalidate();
}

void TCustBtn::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FPressed = false;
  Invalidate();
}

void TCustBtn::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The latch keeps the repeats of a held space bar from clicking again.
  if (FKeyLatch) return;
  if (Key == VK_SPACE) {
    FKeyLatch = true;
    FPressed = true;
    Invalidate();
    Click();
  }
}

void TCustBtn::KeyUp(uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  if (Key == VK_SPACE) {
    FPressed = false;
    FKeyLatch = false;
    Invalidate();
  }
}

void TCustBtn::Click() {
  if (TForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TCustomControl::Click();
}

// ---- a screen reader's view ----

void TCustBtn::DescribeAccess(TAccessList& list, uint32_t parent) {
  uint32_t states = 0;
  if (!Enabled()) states |= asDisabled;
  else if (TabStop()) states |= asFocusable;
  if (Focused()) states |= asFocused;
  if (FPressed) states |= asPressed;
  list.Add(*this, AccessId(), parent, TAccessRole::Button, SpokenCaption(Caption()), states, ClientRect(), "Appuyer");
}

void TCustBtn::AccessAction(uint32_t) {
  if (!Enabled()) return;
  SetFocus();
  Click();
}

void TCustBtn::AccessFocus(uint32_t) {
  if (CanFocus()) SetFocus();
}

// ---- painting ----

void TCustBtn::Paint() {
  TCanvas& cv = Canvas();
  const int32_t W = Width(), H = Height();
  // A paint of more than the caption draws it anew as a full paint does.
  const TRect box = CaptionBox(), clip = cv.ClipRect();
  if (!(clip.Left >= box.Left && clip.Top >= box.Top && clip.Right <= box.Right && clip.Bottom <= box.Bottom))
    CaptionDrawnRule();
  cv.Brush().SetColor(FBodyColor);
  cv.Handle()->SetBkMode(TRANSPARENT);
  cv.Pen().SetStyle(psSolid);
  cv.Pen().SetColor(clBlack);
  cv.Pen().SetWidth(1);
  if (FForme == Rectangle) {
    // A rounded outline left from an earlier CoinsRabotes would clip the corners.
    SetWindowRgn(std::nullopt, true);
    cv.Rectangle(0, 0, W, H);
  } else {
    // Applied at every paint so the outline follows size changes; an unchanged
    // region costs nothing, as the platform drops it.
    if (!Designing()) SetWindowRgn(CreateRoundRectRgn(0, 0, W + 1, H + 1, 12, 12), true);
    cv.RoundRect(0, 0, W, H, 12, 12);
  }
  PaintCaption();
  const TOutline& outline = FForme == Rectangle ? kSquareOutline : kRoundOutline;
  DrawStrokes(cv, outline.Body, W, H);
  if (Focused()) DrawStrokes(cv, outline.Focus, W, H);
  if (FPressed) DrawStrokes(cv, outline.Pressed, W, H);
}

// The text's box, centred; measured with any "&" in it, so an accelerator
// centres in a slightly wider box.
static TRect CenteredText(TCanvas& cv, const std::string& text, int32_t W, int32_t H) {
  const int32_t tw = cv.TextWidth(text), th = cv.TextHeight(text);
  TRect C;
  C.Left = (W - tw) / 2;
  C.Top = (H - th) / 2;
  C.Right = C.Left + tw;
  C.Bottom = C.Top + th;
  return C;
}

TRect TCustBtn::CaptionBox() {
  Canvas().Font().Assign(Font());
  const TRect C = CenteredText(Canvas(), Caption(), Width(), Height());
  // The passes reach a pixel past C, the cover's outline one more.
  return {C.Left - 2, C.Top - 2, C.Right + 2, C.Bottom + 2};
}

void TCustBtn::InvalidateCaption() {
  if (!HandleAllocated()) return;
  const TRect box = CaptionBox();
  InvalidateRect(&box, false);
}

bool TCustBtn::LessMotion() { return Application && Application->Backend().ReducedMotion(); }

void TCustBtn::CaptionDrawnRule() {
  // Drawing the caption shown is what starts the next shown phase.
  if (!Enabled())
    FHideTimer->SetEnabled(false);
  else if (FClignoText && !LessMotion())
    FHideTimer->SetEnabled(true);
}

void TCustBtn::PaintCaption() {
  TCanvas& cv = Canvas();
  const std::string& text = Caption();
  cv.Font().Assign(Font());
  const TRect C = CenteredText(cv, text, Width(), Height());
  const TRect A = C.Offset(-1, -1), B = C.Offset(1, 1);

  auto mode = [&](int bkMode) { cv.Handle()->SetBkMode(bkMode); };
  auto pass = [&](TColor color, const TRect& at) {
    cv.Font().SetColor(color);
    TRect r = at;
    cv.Handle()->DrawText(text, r, DT_CENTER);
  };

  if (Enabled()) {
    const TColor ink = Font().Color();
    switch (FText3D) {
      case Aucun:
        mode(OPAQUE);
        pass(ink, C);
        break;
      case Relief:
        mode(TRANSPARENT);
        pass(clInactiveCaption, B);
        pass(clBtnHighlight, A);
        pass(ink, C);
        break;
      case Graver:
        mode(TRANSPARENT);
        pass(clBtnHighlight, B);
        pass(ink, C);
        break;
      case Contour:
        mode(TRANSPARENT);
        pass(clWhite, B);
        pass(clWhite, A);
        pass(ink, C);
        break;
    }
  } else {
    mode(TRANSPARENT);
    pass(clBtnHighlight, B);
    pass(clInactiveCaption, C);
  }

  if (FTextHidden) {
    // Covers A, B and C together; the pen keeps the width the last paint left.
    mode(TRANSPARENT);
    cv.Brush().SetColor(FBodyColor);
    cv.Pen().SetColor(FBodyColor);
    cv.Rectangle(C.Left - 1, C.Top - 1, C.Right + 1, C.Bottom + 1);
  }
}

// ---- blinking ----

void TCustBtn::HideTick() {
  if (!FClignoText || !Enabled()) return;
  Fire(OnTextNo, this);
  FTextHidden = true;
  CaptionDrawnRule();
  InvalidateCaption();
  FHideTimer->SetEnabled(false);
  FShowTimer->SetEnabled(true);
}

void TCustBtn::ShowTick() {
  if (!FClignoText || !Enabled()) return;
  Fire(OnTextYes, this);
  FTextHidden = false;
  // Starts HideTimer, which times the shown phase.
  CaptionDrawnRule();
  InvalidateCaption();
  FShowTimer->SetEnabled(false);
  FHideTimer->SetEnabled(true);
}

// ---- stored layouts ----

const TClassInfo& TCustBtn::ClassInfo() {
  static const TClassInfo info{
      "TCustBtn",
      [](TComponent* owner) -> TComponent* { return new TCustBtn(owner); },
      Props({ControlProps(),
             {Published<TCustBtn>("Caption", [](TCustBtn* self, const TPropValue& v) { self->SetCaption(AsString(v)); }),
              Published<TCustBtn>("Enabled", [](TCustBtn* self, const TPropValue& v) { self->SetEnabled(AsBool(v)); })},
             FontProps(),
             {Published<TCustBtn>("ParentFont", [](TCustBtn* self, const TPropValue& v) { self->SetParentFont(AsBool(v)); }),
              Published<TCustBtn>("ParentShowHint", [](TCustBtn* self, const TPropValue& v) { self->SetParentShowHint(AsBool(v)); }),
              Published<TCustBtn>("ShowHint", [](TCustBtn* self, const TPropValue& v) { self->SetShowHint(AsBool(v)); }),
              Published<TCustBtn>("TabOrder", [](TCustBtn* self, const TPropValue& v) { self->SetTabOrder(int(AsInt(v))); }),
              Published<TCustBtn>("TabStop", [](TCustBtn* self, const TPropValue& v) { self->SetTabStop(AsBool(v)); }),
              Published<TCustBtn>("Visible", [](TCustBtn* self, const TPropValue& v) { self->SetVisible(AsBool(v)); }),
              PublishedEvent<TCustBtn, &TCustBtn::OnClick>("OnClick"),
              PublishedEvent<TCustBtn, &TCustBtn::OnEnter>("OnEnter"),
              PublishedEvent<TCustBtn, &TCustBtn::OnExit>("OnExit")},
             {Published<TCustBtn>("Frequence", [](TCustBtn* self, const TPropValue& v) { self->SetFrequence(TTextFreq(AsIntIn(v, 0, 0xFFFF))); }),
              Published<TCustBtn>("ClignoText", [](TCustBtn* self, const TPropValue& v) { self->SetClignoText(AsBool(v)); }),
              Published<TCustBtn>("Forme", [](TCustBtn* self, const TPropValue& v) { self->SetForme(Tforme(AsEnum(v, {"Rectangle", "CoinsRabotes"}))); }),
              Published<TCustBtn>("Color", [](TCustBtn* self, const TPropValue& v) { self->SetBodyColor(AsColor(v)); }),
              Published<TCustBtn>("ModalResult", [](TCustBtn* self, const TPropValue& v) { self->SetModalResult(TModalResult(AsIntIn(v, INT32_MIN, INT32_MAX))); }),
              Published<TCustBtn>("Text3D", [](TCustBtn* self, const TPropValue& v) { self->SetText3D(T3D(AsEnum(v, {"Aucun", "Relief", "Graver", "Contour"}))); }),
              Published<TCustBtn>("Cancel", [](TCustBtn* self, const TPropValue& v) { self->SetCancel(AsBool(v)); }),
              Published<TCustBtn>("Default", [](TCustBtn* self, const TPropValue& v) { self->SetDefault(AsBool(v)); }),
              PublishedEvent<TCustBtn, &TCustBtn::OnTextNo>("OnTextNo"),
              PublishedEvent<TCustBtn, &TCustBtn::OnTextYes>("OnTextYes")}})};
  return info;
}

}  // namespace controls

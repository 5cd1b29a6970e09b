// Panels with 3D bevels, images drawn unscaled, and labels.
#include "platform/ui/stdctrls.h"

#include <utility>

#include "platform/ui/access.h"

namespace plat {

// Draws panels, images and labels, and keeps their size and repainting in step with their
// properties. Setters store a value, then realign, resize or invalidate as that property needs,
// and the Paint methods read the stored fields. The bevel routine narrows the rect it is given, so
// a panel can chain two bevels and fill what is left. Labels measure and draw through one text
// routine, so that fitting and vertical layout follow the same text rules as painting.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
  canvas.Pen().SetWidth(1);
  // Right and Bottom lie just outside the rect, so they step in by one for drawing and out again
  // after the loop. A 10 x 10 rect at 0, 0 with width 1 gets its lines at 0 and 9 and comes back
  // as 1, 1, 9, 9.
  --rect.Bottom;
  --rect.Right;
  while (width-- > 0) {
    canvas.Pen().SetColor(topColor);
    canvas.Polyline({{rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right, rect.Top}});
    canvas.Pen().SetColor(bottomColor);
    canvas.Polyline({{rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left - 1, rect.Bottom}});
    rect = {rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
  }
  ++rect.Bottom;
  ++rect.Right;
}

// ---- TPanel ----

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks;
  FWidth = 185;
  FHeight = 41;
  SetColor(clBtnFace);
}

void TPanel::SetBevelInner(TBevelCut v) {
  FBevelInner = v;
  // AdjustClientRect depends on the bevels, so aligned children need placing again besides the
  // repaint.
  Realign();
  Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut v) {
  FBevelOuter = v;
  Realign();
  Invalidate();
}

void TPanel::SetBevelWidth(int v) {
  FBevelWidth = v;
  Realign();
  Invalidate();
}

void TPanel::SetAlignment(TAlignment a) {
  FAlignment = a;
  Invalidate();
}

void TPanel::AdjustClientRect(TRect& r) const {
  // Must equal what the Frame3D calls in Paint take off: with both bevels on and a width of 2,
  // each side loses 4.
  int inset = 0;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  r = {r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
}

void TPanel::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  if (FBevelOuter != bvNone)
    Frame3D(c, r, FBevelOuter == bvLowered ? clBtnShadow : clBtnHighlight,
            FBevelOuter == bvLowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
  if (FBevelInner != bvNone)
    Frame3D(c, r, FBevelInner == bvLowered ? clBtnShadow : clBtnHighlight,
            FBevelInner == bvLowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
  c.Brush().SetColor(FColor);
  c.Brush().SetStyle(bsSolid);
  c.FillRect(r);
  if (!FCaption.empty()) {
    c.Font().Assign(Font());
    c.Brush().SetStyle(bsClear);
    uint32_t align = FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
    c.DrawText(FCaption, r, DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | align);
  }
}

void TPanel::WndProc(TMessage& m) {
  TCustomControl::WndProc(m);
  if (m.Msg == CM_TEXTCHANGED) Invalidate();
}

// ---- TImage ----

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  FWidth = 105;
  FHeight = 105;
}

void TImage::SetPicture(const TBitmap* bmp) {
  FPicture.Assign(bmp);
  PictureChanged();
}

void TImage::SetPicture(TBitmap&& bmp) {
  FPicture.Assign(std::move(bmp));
  PictureChanged();
}

void TImage::PictureChanged() {
  // A bitmap covers every pixel it has: no erase is needed under it.
  if (FPicture.Empty())
    FControlStyle &= ~csOpaque;
  else
    FControlStyle |= csOpaque;
  AdjustSize();
  Invalidate();
}

void TImage::SetAutoSize(bool v) {
  FAutoSize = v;
  AdjustSize();
}

void TImage::AdjustSize() {
  // An aligned image keeps the size its alignment gives it.
  if (FAutoSize && !FPicture.Empty() && FAlign == alNone) SetBounds(FLeft, FTop, FPicture.Width(), FPicture.Height());
}

void TImage::Paint() { Canvas().Draw(0, 0, FPicture); }

// ---- TCustomLabel ----

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // Agrees with FTransparent starting as false; SetTransparent keeps this bit opposite to that
  // flag, since only a label that fills its background hides what is behind it.
  FControlStyle |= csOpaque;
  FWidth = 65;
  FHeight = 17;
}

void TCustomLabel::SetAlignment(TAlignment a) {
  if (a == FAlignment) return;
  FAlignment = a;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool v) {
  if (v == FAutoSize) return;
  FAutoSize = v;
  AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout l) {
  if (l == FLayout) return;
  FLayout = l;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  FWordWrap = v;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool v) {
  if (v == FShowAccelChar) return;
  FShowAccelChar = v;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  if (v)
    FControlStyle &= ~csOpaque;
  else
    FControlStyle |= csOpaque;
  Invalidate();
}

void TCustomLabel::DoDrawText(TRect& rect, uint32_t flags) {
  std::string text = FCaption;
  // An empty caption still measures as one line.
  if ((flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += ' ';
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  TCanvas& c = Canvas();
  // Assigned afresh on each call, so the colours set below for a disabled label do not carry over
  // to the next drawing.
  c.Font().Assign(Font());
  if (flags & DT_CALCRECT) {
    c.DrawText(text, rect, flags);
    return;
  }
  if (!FEnabled) {
    // Disabled text looks engraved: a highlight copy one pixel down and right, then the shadow
    // copy over it. The order matters, and the rect is moved back so the caller finds it
    // unshifted.
    rect = rect.Offset(1, 1);
    c.Font().SetColor(clBtnHighlight);
    c.DrawText(text, rect, flags);
    rect = rect.Offset(-1, -1);
    c.Font().SetColor(clBtnShadow);
    c.DrawText(text, rect, flags);
  } else {
    c.DrawText(text, rect, flags);
  }
}

TKeyboardStop::TKeyboardStop(TComponent* AOwner, TControl* standsFor) : TWinControl(AOwner), FFor(standsFor) {
  SetTabStop(true);
}

void TCustomLabel::Paint() {
  TCanvas& c = Canvas();
  if (!FTransparent) {
    c.Brush().SetColor(FColor);
    c.Brush().SetStyle(bsSolid);
    c.FillRect(ClientRect());
  }
  c.Brush().SetStyle(bsClear);
  TRect rect = ClientRect();
  uint32_t align = FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
  uint32_t flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | align;
  if (FLayout != tlTop) {
    // Measures a copy, then moves the text down by the spare height. In a label 40 high, text 17
    // high starts at 23 for tlBottom and at 11 for tlCenter; text taller than the label gives a
    // negative offset and starts above it.
    TRect calc = rect;
    DoDrawText(calc, flags | DT_CALCRECT);
    int32_t dy = FLayout == tlBottom ? rect.Height() - calc.Height() : (rect.Height() - calc.Height()) / 2;
    rect = {rect.Left, rect.Top + dy, rect.Right, rect.Top + dy + calc.Height()};
  }
  DoDrawText(rect, flags);
}

void TCustomLabel::AdjustBounds() {
  // While loading, properties may still change; Loaded calls this again once its base has run.
  if (Loading() || !FAutoSize) return;
  TRect rect = ClientRect();
  DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
  int32_t x = FLeft;
  // Keeps the right edge still: at left 100 and width 65, text measured 40 wide moves the label to
  // 125, and the edge stays at 165.
  if (FAlignment == taRightJustify) x += FWidth - rect.Right;
  SetBounds(x, FTop, rect.Right, rect.Bottom);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::WndProc(TMessage& m) {
  TGraphicControl::WndProc(m);
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      // Comes before the fit, so the area of the old caption is marked while the label still has
      // its old bounds; with AutoSize off it is the only repaint asked for here.
      Invalidate();
      AdjustBounds();
      break;
    case CM_FONTCHANGED:
      AdjustBounds();
      break;
    default:
      break;
  }
}

void TCustomLabel::DescribeAccess(TAccessList& list, uint32_t parent) {
  if (Caption().empty()) return;
  list.Add(*this, AccessId(), parent, TAccessRole::Text, FShowAccelChar ? SpokenCaption(Caption()) : Caption(),
           Enabled() ? 0u : uint32_t(asDisabled), ClientRect());
}

}  // namespace plat

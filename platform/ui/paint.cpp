// Painting: update regions, clipping around windowed children, canvases bound outside a paint, and presenting the damage.
#include "platform/ui/forms.h"

#include <algorithm>

namespace plat {

TRegion TApplication::ShapeInForm(const TWinControl* c) const {
  TPoint o = c->FormOrigin();
  TRegion r(Bounds(o.X, o.Y, c->FWidth, c->FHeight));
  if (c->FWindowRgn) {
    TRegion shape = *c->FWindowRgn;
    shape.Offset(o.X, o.Y);
    r.Intersect(shape);
  }
  for (const TWinControl* p = c->FParent; p; p = p->FParent) {
    TPoint po = p->FormOrigin();
    r.Intersect(Bounds(po.X, po.Y, p->FWidth, p->FHeight));
  }
  return r;
}

TRegion TApplication::PaintClip(const TWinControl* c) const {
  TRegion clip = ShapeInForm(c);
  // A window never paints over its windowed children, nor over later siblings.
  for (const TControl* child : c->FControls)
    if (child->IsWindowed() && child->FVisible) clip.Subtract(ShapeInForm(static_cast<const TWinControl*>(child)));
  for (const TWinControl* w = c; w->FParent; w = w->FParent) {
    const auto& sibs = w->FParent->FControls;
    auto it = std::find(sibs.begin(), sibs.end(), w);
    for (++it; it != sibs.end(); ++it)
      if ((*it)->IsWindowed() && (*it)->FVisible) clip.Subtract(ShapeInForm(static_cast<const TWinControl*>(*it)));
  }
  return clip;
}

TRegion TApplication::DrawableRegion(TForm* f, TControl* c) const {
  const TWinControl* w = c->IsWindowed() ? static_cast<const TWinControl*>(c) : c->FParent;
  if (!w) return {};
  TRegion r = PaintClip(w);
  if (!c->IsWindowed()) {
    TPoint o = c->FormOrigin();
    r.Intersect(Bounds(o.X, o.Y, c->FWidth, c->FHeight));
  }
  r.Offset(f->FFrame, f->FFrame);
  r.Scale(f->Scale());
  return r;
}

void TApplication::BindCanvas(TControlCanvas* canvas, TControl* control) {
  TForm* form = GetParentForm(control);
  if (!form) return;
  form->HandleNeeded();
  TDrawTarget t;
  t.Surface = &form->FBuffer;
  t.Scale = form->Scale();
  TPoint o = control->FormOrigin();
  t.Origin = {(o.X + form->FFrame) * t.Scale, (o.Y + form->FFrame) * t.Scale};
  // A control that is not showing has no pixels on the screen to draw on.
  if (control->Showing()) t.Clip = DrawableRegion(form, control);
  t.Damage = &form->FPresent;
  canvas->SetTarget(t);
  FBoundCanvases.push_back(canvas);
}

void TApplication::CanvasDestroyed(TControlCanvas* canvas) {
  FBoundCanvases.erase(std::remove(FBoundCanvases.begin(), FBoundCanvases.end(), canvas), FBoundCanvases.end());
}

void TApplication::ReleaseCanvases() {
  for (TControlCanvas* c : FBoundCanvases) c->ClearTarget();
  FBoundCanvases.clear();
}

void TApplication::PaintWinControl(TForm* f, TWinControl* c) {
  if (c->FUpdateRgn.IsEmpty() || !c->FHandleAllocated) return;
  if (!c->Showing()) return;
  TRegion rgn = c->FUpdateRgn;
  TPoint o = c->FormOrigin();
  rgn.Offset(o.X, o.Y);
  rgn.Intersect(PaintClip(c));
  rgn.Offset(f->FFrame, f->FFrame);
  // The window keeps the size it was made with: nothing is painted beyond its pixels.
  rgn.Intersect(f->WindowArea());
  bool erase = c->FEraseNeeded && !(c->FControlStyle & csOpaque);
  c->FUpdateRgn.Clear();
  c->FEraseNeeded = false;
  if (rgn.IsEmpty()) return;
  ReleaseCanvases();
  // Found in logical pixels, painted and sent in device ones.
  const int32_t s = f->Scale();
  TRegion deviceRgn = rgn;
  deviceRgn.Scale(s);
  if (erase) {
    TPixel bg = ColorToPixel(c->FColor);
    for (const TRect& r : deviceRgn.Rects())
      for (int32_t y = r.Top; y < r.Bottom; ++y) std::fill(f->FBuffer.Row(y) + r.Left, f->FBuffer.Row(y) + r.Right, bg);
  }
  TPoint inBuffer{o.X + f->FFrame, o.Y + f->FFrame};
  auto bind = [&](TCanvas& canvas, TPoint origin, const TRegion& clip) {
    TDrawTarget t;
    t.Surface = &f->FBuffer;
    t.Origin = {origin.X * s, origin.Y * s};
    t.Clip = clip;
    t.Clip.Scale(s);
    t.Damage = nullptr;
    t.Scale = s;
    canvas.SetTarget(t);
  };
  if (auto* cc = dynamic_cast<TCustomControl*>(c)) {
    bind(cc->Canvas(), inBuffer, rgn);
    Guard([&] { cc->PaintWindow(); });
    cc->Canvas().ClearTarget();
  } else {
    Guard([&] { c->PaintWindow(); });
  }
  for (TControl* child : c->FControls) {
    if (child->IsWindowed() || !child->FVisible) continue;
    auto* g = static_cast<TGraphicControl*>(child);
    TRect box = Bounds(inBuffer.X + g->FLeft, inBuffer.Y + g->FTop, g->FWidth, g->FHeight);
    TRegion clip = rgn;
    clip.Intersect(box);
    if (clip.IsEmpty()) continue;
    bind(g->Canvas(), {box.Left, box.Top}, clip);
    Guard([&] { g->Paint(); });
    g->Canvas().ClearTarget();
  }
  for (const TRect& r : deviceRgn.Rects()) f->FPresent.Add(r);
}

void TApplication::PaintForm(TForm* f) {
  if (!f->FHandleAllocated) return;
  std::vector<TWinControl*> all{f};
  for (size_t i = 0; i < all.size(); ++i)
    for (TControl* c : all[i]->FControls)
      if (c->IsWindowed()) all.push_back(static_cast<TWinControl*>(c));
  for (TWinControl* w : all) PaintWinControl(f, w);
}

void TApplication::PaintPending() {
  for (size_t i = 0; i < FForms.size(); ++i) {
    TForm* f = FForms[i];
    if (!f->FVisible || !f->FWindow) continue;
    PaintForm(f);
    if (!f->FOnScreen) {
      // A window shown since the last pass reaches the screen now, whole.
      f->FOnScreen = true;
      FBackend.ShowWindow(f->FWindow, true);
      f->FPresent = TRegion({0, 0, f->FBuffer.Width, f->FBuffer.Height});
    }
    if (!f->FPresent.IsEmpty()) PresentForm(f);
  }
}

// Sends the form's changed pixels to the screen. When the memory its window
// lent has gone, the form takes new pixels and is painted whole first.
void TApplication::PresentForm(TForm* f) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (FBackend.Present(f->FWindow, f->FBuffer, f->FPresent)) break;
    f->RepaintAll();
    PaintForm(f);
    f->FPresent = TRegion({0, 0, f->FBuffer.Width, f->FBuffer.Height});
  }
  f->FPresent.Clear();
}

}  // namespace plat

// Painting, the one way anything is drawn: update regions, clipping around windowed children, and presenting the damage.
#include "platform/ui/paint_scheduler.h"

#include <algorithm>

#include "platform/ui/forms.h"

namespace plat {

// Repaints the invalid parts of forms into their pixel buffers and hands the changed pixels to the
// backend. PaintPending takes each visible form with a window through PaintForm, which paints the
// form before its windowed descendants, and then through PresentForm. The two meet in the form's
// pending region: PaintWinControl adds the rectangles it painted, and PresentForm sends and clears
// them. Regions stay in logical form coordinates until the frame offset and the form's scale turn
// them into buffer pixels.
TPaintScheduler::TPaintScheduler(TBackend& backend, std::function<void(const std::exception&)> onError)
    : FBackend(backend), FOnError(std::move(onError)) {}

// A std::exception from a paint handler goes to FOnError and painting carries on with the next
// control; anything else thrown passes through.
template <class F>
void TPaintScheduler::Guard(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    FOnError(e);
  }
}

TRegion TPaintScheduler::ShapeInForm(const TWinControl* c) const {
  TPoint o = c->FormOrigin();
  TRegion r(Bounds(o.X, o.Y, c->Width(), c->Height()));
  if (c->WindowRgn()) {
    // Copied because Offset changes the region in place, and the control's own shape must stay
    // relative to its corner.
    TRegion shape = *c->WindowRgn();
    shape.Offset(o.X, o.Y);
    r.Intersect(shape);
  }
  for (const TWinControl* p = c->Parent(); p; p = p->Parent()) {
    TPoint po = p->FormOrigin();
    r.Intersect(Bounds(po.X, po.Y, p->Width(), p->Height()));
  }
  return r;
}

TRegion TPaintScheduler::PaintClip(const TWinControl* c) const {
  TRegion clip = ShapeInForm(c);
  // A window never paints over its windowed children, nor over later siblings.
  for (int i = 0; i < c->ControlCount(); ++i) {
    const TControl* child = c->Controls(i);
    if (child->IsWindowed() && child->Visible()) clip.Subtract(ShapeInForm(static_cast<const TWinControl*>(child)));
  }
  // Later siblings of every ancestor cover this control too, so the walk goes on up to the form,
  // which has no parent.
  for (const TWinControl* w = c; w->Parent(); w = w->Parent()) {
    const TWinControl* parent = w->Parent();
    int i = 0;
    while (i < parent->ControlCount() && parent->Controls(i) != w) ++i;
    // Steps past w itself first; subtracting its own shape would leave nothing to paint.
    for (++i; i < parent->ControlCount(); ++i) {
      const TControl* sib = parent->Controls(i);
      if (sib->IsWindowed() && sib->Visible()) clip.Subtract(ShapeInForm(static_cast<const TWinControl*>(sib)));
    }
  }
  return clip;
}

void TPaintScheduler::PaintWinControl(TForm* f, TWinControl* c) {
  if (c->UpdateRegion().IsEmpty() || !c->HandleAllocated()) return;
  if (!c->Showing()) return;
  TRegion rgn;
  bool erase = false;
  // Taken only after the checks above, so a control that is not showing keeps its pending update.
  c->TakeUpdate(rgn, erase);
  TPoint o = c->FormOrigin();
  rgn.Offset(o.X, o.Y);
  // PaintClip knows nothing of the frame, so it is applied before the frame offset. With origin
  // 10, frame 2 and scale 2, local x 5 becomes 15, then 17, then device pixel 34.
  rgn.Intersect(PaintClip(c));
  const int32_t frame = f->FrameWidth();
  rgn.Offset(frame, frame);
  // The window keeps the size it was made with: nothing is painted beyond its pixels.
  rgn.Intersect(f->WindowArea());
  if (rgn.IsEmpty()) return;
  // Found in logical pixels, painted and sent in device ones.
  const int32_t s = f->Scale();
  TSurface& buffer = f->Buffer();
  TRegion deviceRgn = rgn;
  deviceRgn.Scale(s);
  if (erase) {
    TPixel bg = ColorToPixel(c->Color());
    for (const TRect& r : deviceRgn.Rects())
      for (int32_t y = r.Top; y < r.Bottom; ++y) std::fill(buffer.Row(y) + r.Left, buffer.Row(y) + r.Right, bg);
  }
  TPoint inBuffer{o.X + frame, o.Y + frame};
  auto bind = [&](TCanvas& canvas, TPoint origin, const TRegion& clip) {
    TDrawTarget t;
    t.Surface = &buffer;
    t.Origin = {origin.X * s, origin.Y * s};
    t.Clip = clip;
    t.Clip.Scale(s);
    // No damage is tracked while drawing, as the whole painted region is added to the pending one
    // at the end.
    t.Damage = nullptr;
    t.Scale = s;
    canvas.SetTarget(t);
  };
  if (auto* cc = dynamic_cast<TCustomControl*>(c)) {
    bind(cc->Canvas(), inBuffer, rgn);
    Guard([&] { cc->PaintHandler(); });
    cc->Canvas().ClearTarget();
  } else {
    Guard([&] { c->PaintHandler(); });
  }
  // Children without a window are drawn after the handler, so they lie over its output, later ones
  // over earlier ones.
  for (int i = 0; i < c->ControlCount(); ++i) {
    TControl* child = c->Controls(i);
    if (child->IsWindowed() || !child->Visible()) continue;
    auto* g = static_cast<TGraphicControl*>(child);
    TRect box = Bounds(inBuffer.X + g->Left(), inBuffer.Y + g->Top(), g->Width(), g->Height());
    TRegion clip = rgn;
    clip.Intersect(box);
    if (clip.IsEmpty()) continue;
    bind(g->Canvas(), {box.Left, box.Top}, clip);
    Guard([&] { g->Paint(); });
    g->Canvas().ClearTarget();
  }
  for (const TRect& r : deviceRgn.Rects()) f->PendingPresent().Add(r);
}

void TPaintScheduler::PaintForm(TForm* f) {
  if (!f->HandleAllocated()) return;
  std::vector<TWinControl*> all{f};
  // Indexed because push_back may move the elements; parents enter the list before their children.
  for (size_t i = 0; i < all.size(); ++i)
    for (int j = 0; j < all[i]->ControlCount(); ++j)
      if (TControl* c = all[i]->Controls(j); c->IsWindowed()) all.push_back(static_cast<TWinControl*>(c));
  for (TWinControl* w : all) PaintWinControl(f, w);
}

void TPaintScheduler::PaintPending(const std::vector<TForm*>& forms) {
  for (size_t i = 0; i < forms.size(); ++i) {
    TForm* f = forms[i];
    if (!f->Visible() || !f->WindowId()) continue;
    PaintForm(f);
    if (!f->OnScreen()) {
      // A window shown since the last pass reaches the screen now, whole.
      f->SetOnScreen();
      FBackend.ShowWindow(f->WindowId(), true);
      f->PendingPresent() = TRegion({0, 0, f->Buffer().Width, f->Buffer().Height});
    }
    if (!f->PendingPresent().IsEmpty()) PresentForm(f);
  }
}

void TPaintScheduler::PresentForm(TForm* f) {
  // At most two sends: after a failed one the form is repainted and its entire buffer becomes
  // pending.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (FBackend.Present(f->WindowId(), f->Buffer(), f->PendingPresent())) break;
    f->RepaintAll();
    PaintForm(f);
    f->PendingPresent() = TRegion({0, 0, f->Buffer().Width, f->Buffer().Height});
  }
  f->PendingPresent().Clear();
}

}  // namespace plat

// Controls: properties, notifications, focus, invalidation and the default input handlers.
#include "platform/ui/controls.h"

#include <algorithm>

#include "platform/ui/forms.h"

namespace plat {

// ---- TControl ----

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  FFont->OnChange = [this] { FontChanged(); };
}

TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  FParent = nullptr;
  if (Application) Application->ControlDestroyed(this);
}

// The old area is invalidated while FParent is still set, since the damage goes through the
// parent. The notifications wait until the new parent is in place, because their handlers copy
// from it. A null parent leaves the control detached, with the font and colour it had.
void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) {
    InvalidateControlRect(ClientRect(), true);
    FParent->RemoveControl(this);
  }
  FParent = nullptr;
  if (!parent) return;
  parent->InsertControl(this);
  FParent = parent;
  if (FParentFont) Perform(CM_PARENTFONTCHANGED);
  if (FParentColor) Perform(CM_PARENTCOLORCHANGED);
  if (FParentShowHint) Perform(CM_PARENTSHOWHINTCHANGED);
  // Under a parent without a handle nothing is made yet: the parent's CreateChildHandles will do
  // it.
  if (IsWindowed() && parent->HandleAllocated()) static_cast<TWinControl*>(this)->HandleNeeded();
  Invalidate();
  if (FAlign != alNone) parent->Realign();
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  // The old place is damaged before the fields change and the new one after, so a move repaints
  // both.
  InvalidateControlRect(ClientRect(), true);
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Invalidate();
}

// Stops at the topmost control without adding its own position: a button at (10, 5) in a panel at
// (20, 30) on a form gives (30, 35), wherever the form is.
TPoint TControl::FormOrigin() const {
  TPoint p{0, 0};
  for (const TControl* c = this; c && c->FParent; c = c->FParent) {
    p.X += c->FLeft;
    p.Y += c->FTop;
  }
  return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TForm* form = GetParentForm(this);
  TPoint o = FormOrigin();
  p.X += o.X;
  p.Y += o.Y;
  if (form && form->WindowId() && Application) {
    TPoint w = Application->Backend().WindowPosition(form->WindowId());
    const int32_t s = form->Scale(), f = form->FrameWidth();
    // At scale 2 with a frame of 2 and the window at 100, form position 30 gives 100 + (30 + 2) *
    // 2 = 164. Without a window the result stays relative to the topmost control.
    p = {w.X + (p.X + f) * s, w.Y + (p.Y + f) * s};
  }
  return p;
}

// The one place where the screen's device pixels become logical ones: a point
// belongs to the logical pixel whose block holds it (the division rounds
// down, left of and above the window too).
TPoint TControl::ScreenToClient(TPoint p) const {
  TForm* form = GetParentForm(this);
  TPoint o = FormOrigin();
  if (form && form->WindowId() && Application) {
    TPoint w = Application->Backend().WindowPosition(form->WindowId());
    const int32_t s = form->Scale(), f = form->FrameWidth();
    // The reverse of ClientToScreen: screen 164 with the window at 100, scale 2 and frame 2 gives
    // 64 / 2 - 2 = 30. Screen 99 gives -1 - 2 = -3, where truncating division would give -2.
    p = {FloorDiv(p.X - w.X, s) - f, FloorDiv(p.Y - w.Y, s) - f};
  }
  return {p.X - o.X, p.Y - o.Y};
}

void TControl::SetAlign(TAlign a) {
  FAlign = a;
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool v) {
  if (v == FVisible) return;
  VisibleChanging();
  // Must come while FVisible is still true, as InvalidateControlRect ignores a hidden control.
  if (!v) InvalidateControlRect(ClientRect(), true);
  FVisible = v;
  Perform(CM_VISIBLECHANGED, v);
  if (v) {
    if (IsWindowed()) {
      auto* w = static_cast<TWinControl*>(this);
      if (w->HandleAllocated()) w->InvalidateRect(nullptr, true);
    }
    Invalidate();
  } else if (TForm* form = GetParentForm(this); form && IsWindowed()) {
    // A hidden control cannot keep the focus.
    auto* w = static_cast<TWinControl*>(this);
    // Climbs from the focused control, so hiding a panel also takes the focus from a control
    // inside it.
    for (TWinControl* a = form->ActiveControl(); a; a = a->Parent())
      if (a == w) {
        form->SetActiveControl(nullptr);
        break;
      }
  }
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor c) {
  FColor = c;
  FParentColor = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
  FParentColor = v;
  if (v) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetParentFont(bool v) {
  FParentFont = v;
  if (v) Perform(CM_PARENTFONTCHANGED);
}

void TControl::FontChanged() {
  if (!FUpdatingParentFont) FParentFont = false;
  Perform(CM_FONTCHANGED);
}

void TControl::SetCaption(std::string_view text) {
  if (text == FCaption) return;
  FCaption = text;
  Perform(CM_TEXTCHANGED);
}

void TControl::SetCursor(TCursor c) {
  if (c == FCursor) return;
  FCursor = c;
  Perform(CM_CURSORCHANGED);
}

void TControl::SetShowHint(bool v) {
  FShowHint = v;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool v) {
  FParentShowHint = v;
  if (v) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::InvalidateControlRect(const TRect& r, bool erase) {
  if (!FParent || !FVisible) return;
  // Clipped to the control, then moved into the parent's coordinates: (0, 0) to (5, 5) in a
  // control at (20, 30) damages (20, 30) to (25, 35) of the parent.
  TRect inParent = r.Intersect(ClientRect()).Offset(FLeft, FTop);
  FParent->InvalidateRect(&inParent, erase);
}

void TControl::Invalidate() { InvalidateControlRect(ClientRect(), (FControlStyle & csOpaque) == 0); }

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Update() {
  TForm* form = GetParentForm(this);
  if (!form || !Application) return;
  TWinControl* w = IsWindowed() ? static_cast<TWinControl*>(this) : FParent;
  if (w) Application->PaintWinControl(form, w);
}

intptr_t TControl::Perform(uint32_t msg, intptr_t wParam, intptr_t lParam) {
  TMessage m{msg, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // The parent hears of it too, with the control that was entered or left.
      if (FParent) FParent->Perform(m.Msg, 0, m.LParam ? m.LParam : reinterpret_cast<intptr_t>(this));
      break;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      break;
    case CM_PARENTCOLORCHANGED:
      if (FParentColor && FParent) {
        FColor = FParent->FColor;
        Perform(CM_COLORCHANGED);
      }
      break;
    case CM_PARENTFONTCHANGED:
      if (FParentFont && FParent) {
        // Without the flag, the change raised by Assign would clear FParentFont, and the control
        // would stop following its parent after one change.
        FUpdatingParentFont = true;
        FFont->Assign(FParent->Font());
        FUpdatingParentFont = false;
      }
      break;
    case CM_PARENTSHOWHINTCHANGED:
      if (FParentShowHint && FParent) FShowHint = FParent->FShowHint;
      break;
    case CM_CURSORCHANGED:
      if (Application && Application->MouseControl() == this) Application->UpdateCursor();
      break;
    default:
      break;
  }
}

void TControl::Loaded() {
  TComponent::Loaded();
  ChangeControlState(0, csReadingState);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  Fire(OnMouseDown, this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  Fire(OnMouseUp, this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  Fire(OnMouseMove, this, Shift, X, Y);
}

void TControl::Click() { Fire(OnClick, this); }

uint32_t TControl::AccessId(uint32_t count) {
  // Ids are the application's: a window's objects keep theirs for its life.
  static uint32_t next = 1;
  // The block is reserved on the first call and its size is fixed then: with next at 1, a count of
  // 3 reserves 1 to 3 and the next control starts at 4. Zero stands for no block, which is why
  // numbering starts at 1.
  if (!FAccessBase) {
    FAccessBase = next;
    FAccessCount = count;
    next += count;
  }
  return FAccessBase;
}

void TControl::DblClick() { Fire(OnDblClick, this); }

// ---- TGraphicControl ----

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TGraphicControl::~TGraphicControl() = default;

// ---- TWinControl ----

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Each deleted child takes itself out of FControls through RemoveControl in ~TControl, which is
// what ends the loop. The focus check belongs here because FParent is still set; ~TControl clears
// it, and the form could no longer be found.
TWinControl::~TWinControl() {
  // A window frees the controls it still holds.
  while (!FControls.empty()) delete FControls.back();
  if (TForm* form = GetParentForm(this); form && form != this && form->ActiveControl() == this)
    form->SetActiveControl(nullptr);
}

bool TWinControl::HitTest(int32_t x, int32_t y) const {
  if (!ClientRect().Contains(x, y)) return false;
  return !FWindowRgn || FWindowRgn->Contains(x, y);
}

void TWinControl::InsertControl(TControl* c) {
  FControls.push_back(c);
  if (c->IsWindowed()) FTabList.push_back(static_cast<TWinControl*>(c));
}

void TWinControl::RemoveControl(TControl* c) {
  auto it = std::find(FControls.begin(), FControls.end(), c);
  if (it != FControls.end()) FControls.erase(it);
  auto t = std::find(FTabList.begin(), FTabList.end(), c);
  if (t != FTabList.end()) FTabList.erase(t);
}

void TWinControl::DescribeAccess(TAccessList& list, uint32_t parent) {
  for (TControl* c : FControls)
    if (c->Visible()) c->DescribeAccess(list, parent);
}

TControl* TWinControl::ControlAtPos(int32_t x, int32_t y, bool allowDisabled) const {
  // Walks from the last inserted child, the topmost, down to the first, among direct children
  // only. A child whose HitTest refuses the point, outside its window region for instance, lets it
  // fall to the one beneath.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
    if (!c->BoundsRect().Contains(x, y)) continue;
    if (c->HitTest(x - c->Left(), y - c->Top())) return c;
  }
  return nullptr;
}

void TWinControl::HandleNeeded() {
  if (FHandleAllocated) return;
  if (FParent) FParent->HandleNeeded();
  if (FHandleAllocated) return;  // the parent made it with its children
  CreateWnd();
  CreateChildHandles();
}

void TWinControl::CreateChildHandles() {
  for (TControl* c : FControls)
    if (c->IsWindowed()) static_cast<TWinControl*>(c)->HandleNeeded();
}

void TWinControl::CreateWnd() {
  // Set before CreateChildHandles runs: each child first asks its parent for a handle, and an
  // unset flag there would start the creation again without end.
  FHandleAllocated = true;
  // A new window starts wholly damaged, which is why InvalidateRect can ignore requests made
  // before.
  FUpdateRgn = TRegion(ClientRect());
  FEraseNeeded = true;
}

void TWinControl::DestroyWnd() { FHandleAllocated = false; }

int TWinControl::TabOrder() const {
  if (!FParent) return -1;
  const auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Counted after the removal: in A, B, C, moving A to 1 gives B, A, C. A negative or too large
  // order puts the control last.
  size_t pos = order < 0 ? list.size() : std::min(list.size(), static_cast<size_t>(order));
  list.insert(list.begin() + static_cast<ptrdiff_t>(pos), this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  // Each control is followed by those inside it. Hidden and disabled ones are listed too, so
  // whoever picks from the list must test CanFocus.
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

bool TWinControl::CanFocus() const {
  TForm* form = GetParentForm(this);
  if (!form) return false;
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const {
  TForm* form = GetParentForm(this);
  return form && form->Active() && form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TForm* form = GetParentForm(this);
  if (!form || form == this) return;
  if (!CanFocus()) return;
  form->SetActiveControl(this);
}

void TWinControl::InvalidateRect(const TRect* r, bool erase) {
  if (!FHandleAllocated) return;
  TRect area = ClientRect();
  TRect want = r ? r->Intersect(area) : area;
  if (want.IsEmpty()) return;
  FUpdateRgn.Add(want);
  if (erase) FEraseNeeded = true;
}

void TWinControl::TakeUpdate(TRegion& region, bool& erase) {
  // Handing the region over empties it, so damage added afterwards counts as new. An opaque
  // control gets no erase, even if one was asked for.
  region = FUpdateRgn;
  erase = FEraseNeeded && !(FControlStyle & csOpaque);
  FUpdateRgn.Clear();
  FEraseNeeded = false;
}

void TWinControl::Invalidate() { InvalidateRect(nullptr, (FControlStyle & csOpaque) == 0); }

void TWinControl::SetWindowRgn(std::optional<TRegion> rgn, bool redraw) {
  if (FWindowRgn == rgn) return;
  // What the old shape covered and the new one does not is the parent's again.
  if (FParent) {
    TRect area = BoundsRect();
    FParent->InvalidateRect(&area, true);
  }
  FWindowRgn = std::move(rgn);
  if (redraw) InvalidateRect(nullptr, true);
}

void TWinControl::Broadcast(TMessage& message) {
  // Indexed, with the size read again each time, because a handler may add or remove children,
  // which would invalidate an iterator. A non-zero Result means the message was taken and stops
  // the round.
  for (size_t i = 0; i < FControls.size(); ++i) {
    FControls[i]->WndProc(message);
    if (message.Result != 0) return;
  }
}

void TWinControl::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_FOCUSCHANGED:
      // Nested windows come back through this case and pass the message on in turn, so it goes
      // down the tree depth first; a non-zero Result ends the round at each level.
      Broadcast(m);
      return;
    case CM_ENABLEDCHANGED:
      if (!FEnabled)
        if (TForm* form = GetParentForm(this); form && form != this)
          for (TWinControl* a = form->ActiveControl(); a; a = a->Parent())
            if (a == this) {
              form->SetActiveControl(nullptr);
              break;
            }
      return;  // a window is not repainted for it: the control decides
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_SHOWHINTCHANGED: {
      TControl::WndProc(m);
      // Goes to each direct child, where TControl acts on it only if the child follows its parent.
      // A child that takes a new colour raises CM_COLORCHANGED itself, and so carries the change
      // to its own children.
      TMessage notify{m.Msg == CM_COLORCHANGED  ? CM_PARENTCOLORCHANGED
                      : m.Msg == CM_FONTCHANGED ? CM_PARENTFONTCHANGED
                                                : CM_PARENTSHOWHINTCHANGED,
                      0, 0, 0};
      for (size_t i = 0; i < FControls.size(); ++i) FControls[i]->WndProc(notify);
      return;
    }
    default:
      TControl::WndProc(m);
  }
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  Fire(OnKeyDown, this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  Fire(OnKeyUp, this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  Fire(OnKeyPress, this, Key);
}

void TWinControl::Realign() {
  TRect area = ClientRect();
  AdjustClientRect(area);
  // Each alClient child gets the same whole area; children with another alignment stay where they
  // are.
  for (TControl* c : FControls)
    if (c->Align() == alClient) c->SetBounds(area.Left, area.Top, area.Width(), area.Height());
}

void TWinControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  // Compared before the base call overwrites the size. A move alone needs no realignment, as
  // children are placed relative to this control.
  bool resized = width != FWidth || height != FHeight;
  TControl::SetBounds(left, top, width, height);
  if (resized) Realign();
}

// ---- TCustomControl ----

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

TForm* GetParentForm(const TControl* control) {
  // The climb ends at the control without a parent; the result is null for a null control or a
  // tree not rooted in a form.
  const TControl* top = control;
  while (top && top->Parent()) top = top->Parent();
  return const_cast<TForm*>(dynamic_cast<const TForm*>(top));
}

}  // namespace plat

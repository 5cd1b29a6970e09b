// Forms: their windows, frames, showing and hiding, focus and tab order.
#include "platform/ui/forms.h"

#include "platform/ui/access.h"

#include <algorithm>

namespace plat {

// ---- TForm ----

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
  FVisible = false;
  FColor = clBtnFace;
  FParentColor = false;
  FParentFont = false;
  FWidth = 320;
  FHeight = 240;
}

TForm::~TForm() {
  if (Application) Application->FormDestroyed(this);
  DestroyWnd();
}

void TForm::CreateParams(TCreateParams& params) {
  params.Caption = FCaption;
  params.Width = FWidth;
  params.Height = FHeight;
  switch (FBorderStyle) {
    case bsNone:
      params.Style = WS_POPUP;
      break;
    case bsDialog:
      params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
      params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
    case bsSizeToolWin:
      params.Style = WS_CAPTION | WS_SYSMENU;
      params.ExStyle = WS_EX_TOOLWINDOW;
      break;
    default:
      params.Style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
  }
}

void TForm::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // With a whole caption the desktop decorates the window; otherwise the
  // platform draws what is left of the frame itself.
  if ((params.Style & WS_CAPTION) == WS_CAPTION)
    FFrame = 0;
  else if ((params.Style & WS_DLGFRAME) || (params.ExStyle & WS_EX_DLGMODALFRAME))
    FFrame = 3;
  else if (params.Style & WS_BORDER)
    FFrame = 1;
  else
    FFrame = 0;
  if (FScale <= 0) FScale = Application ? std::max(1, Application->Backend().DisplayScale()) : 1;
  if (Application) {
    TWindowParams w;
    w.Title = params.Caption;
    w.Width = (FWidth + 2 * FFrame) * FScale;
    w.Height = (FHeight + 2 * FFrame) * FScale;
    w.Scale = FScale;
    w.Decorated = FFrame == 0 && (params.Style & WS_CAPTION) == WS_CAPTION;
    w.MinimizeBox = params.Style & WS_MINIMIZEBOX;
    w.MaximizeBox = params.Style & WS_MAXIMIZEBOX;
    w.Centered = FPosition == poScreenCenter;
    w.X = FLeft;
    w.Y = FTop;
    w.Kind = params.Kind;
    FWindowKind = params.Kind;
    FWindow = Application->Backend().CreateWindow(w);
    Application->GiveIconTo(this);
  }
  TakePixels();
  TWinControl::CreateWnd();
  PaintFrame();
}

// The window's pixels: the display's own memory where it lends it, so that
// nothing is copied to present them, else a buffer of the form's.
void TForm::TakePixels() {
  int32_t w = (FWidth + 2 * FFrame) * Scale(), h = (FHeight + 2 * FFrame) * Scale();
  TPixel fill = ColorToPixel(FColor);
  if (!FWindow || !Application->Backend().LendPixels(FWindow, FBuffer) || FBuffer.Width != w || FBuffer.Height != h) {
    FBuffer.Resize(w, h, fill);
    return;
  }
  for (int32_t y = 0; y < h; ++y) std::fill_n(FBuffer.Row(y), w, fill);
}

// After the window's memory went away: new pixels, every control painted anew.
void TForm::RepaintAll() {
  TakePixels();
  PaintFrame();
  InvalidateAll();
}

void TForm::InvalidateAll() {
  std::vector<TWinControl*> all{this};
  for (size_t i = 0; i < all.size(); ++i)
    for (int j = 0; j < all[i]->ControlCount(); ++j)
      if (TControl* c = all[i]->Controls(j); c->IsWindowed()) all.push_back(static_cast<TWinControl*>(c));
  for (TWinControl* w : all) w->InvalidateRect(nullptr, true);
}

void TForm::DestroyWnd() {
  if (FWindow && Application) {
    Application->KeepWindow(FWindow);
    Application->Backend().DestroyWindow(FWindow);
  }
  FWindow = 0;
  // Memory the window lent went with it.
  if (FBuffer.Borrowed()) FBuffer = TSurface();
  FOnScreen = false;
  FScale = 0;
  TWinControl::DestroyWnd();
}

void TForm::SetScale(int32_t scale) {
  scale = std::max(1, scale);
  if (scale == FScale) return;
  FScale = scale;
  if (!FHandleAllocated) return;
  if (Application) Application->GiveIconTo(this);
  RepaintAll();
  // The next paint pass draws it all and sends it whole.
  FPresent = TRegion({0, 0, FBuffer.Width, FBuffer.Height});
}

// The classic raised dialog frame, outermost ring first; each ring is one
// logical pixel wide.
void TForm::PaintFrame() {
  if (FFrame == 0) return;
  const TColor lightOuter = cl3DLight, darkOuter = cl3DDkShadow;
  const TColor lightInner = clBtnHighlight, darkInner = clBtnShadow;
  const TRect area = WindowArea();
  const int32_t w = area.Width(), h = area.Height();
  auto fill = [&](const TRect& r, TPixel p) {
    TRect d = r.Scaled(Scale());
    for (int32_t y = d.Top; y < d.Bottom; ++y) std::fill(FBuffer.Row(y) + d.Left, FBuffer.Row(y) + d.Right, p);
  };
  // Top and left in the first colour; bottom and right, with the two far corners, in the second.
  auto ring = [&](int i, TColor tl, TColor br) {
    TPixel a = ColorToPixel(tl), b = ColorToPixel(br);
    fill({i, i, w - 1 - i, i + 1}, a);
    fill({i, i + 1, i + 1, h - 1 - i}, a);
    fill({i, h - 1 - i, w - i, h - i}, b);
    fill({w - 1 - i, i, w - i, h - 1 - i}, b);
  };
  if (FFrame == 1) {
    ring(0, clWindowFrame, clWindowFrame);
  } else {
    ring(0, lightOuter, darkOuter);
    ring(1, lightInner, darkInner);
    for (int i = 2; i < FFrame; ++i) ring(i, clBtnFace, clBtnFace);
  }
  FPresent.Add({0, 0, FBuffer.Width, FBuffer.Height});
}

void TForm::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  if (!Application) return;
  if (v) {
    HandleNeeded();
    Application->KeepWindow(FWindow);
    // Everything is painted before the window appears, so it shows complete;
    // the window appears with the next paint pass (PaintPending), so what the
    // code that showed it does next shows in its first picture.
    InvalidateAll();
    if (!FShownOnce) {
      FShownOnce = true;
      if (!FActiveControl) SelectNext(true);
    }
    // A hint window shows over the others without taking the keyboard.
    if (FWindowKind != TWindowKind::Tooltip) Application->ActivateForm(this);
  } else {
    if (FWindow && FOnScreen) Application->HideWindow(FWindow, FWindowKind);
    FOnScreen = false;
    FActive = false;
    Application->FormHidden(this);
  }
  Perform(CM_VISIBLECHANGED, v);
}

void TForm::DescribeAccess(TAccessList& list, uint32_t) {
  const uint32_t id = AccessId();
  // A window without a caption of its own goes by the program's name.
  std::string name = SpokenCaption(Caption());
  if (name.empty() && Application) name = Application->Title();
  list.Add(*this, id, 0, TAccessRole::Window, std::move(name), 0, ClientRect());
  TWinControl::DescribeAccess(list, id);
}

void TForm::Close() {
  if (!Application) {
    Hide();
    return;
  }
  // With no other window left on the screen, the player could end the program
  // only by killing it.
  bool othersShown = false;
  for (TForm* f : Application->Forms())
    othersShown |= f != this && f->FVisible && f->FWindowKind == TWindowKind::Normal;
  if (Application->MainForm() == this || !othersShown)
    Application->Terminate();
  else
    Hide();
}

void TForm::SetActiveControl(TWinControl* c) {
  if (c == FActiveControl) return;
  TWinControl* old = FActiveControl;
  FActiveControl = c;
  if (old) Fire(old->OnExit, old);
  FocusControlChanged(c);
  if (c && FActiveControl == c) Fire(c->OnEnter, c);
}

void TForm::SetActive(bool active) {
  FActive = active;
  // The focused control learns that it holds the keyboard again.
  if (active) FocusControlChanged(FActiveControl);
}

void TForm::FocusControlChanged(TWinControl* c) { Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(c)); }

void TForm::SelectNext(bool forward) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  std::vector<TWinControl*> stops;
  for (TWinControl* c : list)
    if (c->TabStop() && c->CanFocus()) stops.push_back(c);
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), FActiveControl);
  TWinControl* next;
  if (it == stops.end())
    next = forward ? stops.front() : stops.back();
  else if (forward)
    next = (it + 1 == stops.end()) ? stops.front() : *(it + 1);
  else
    next = (it == stops.begin()) ? stops.back() : *(it - 1);
  SetActiveControl(next);
}

const TNotifyEvent* TForm::FindMethod(std::string_view name) const {
  for (const auto& [n, m] : FMethods)
    if (n == name) return &m;
  return nullptr;
}

void TForm::RegisterMethod(std::string name, TNotifyEvent method) {
  FMethods.emplace_back(std::move(name), std::move(method));
}

void TForm::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGKEY) {
    // The form moves the focus with the arrow keys; other keys go to its controls.
    if (m.WParam == VK_LEFT || m.WParam == VK_UP || m.WParam == VK_RIGHT || m.WParam == VK_DOWN) {
      SelectNext(m.WParam == VK_RIGHT || m.WParam == VK_DOWN);
      m.Result = 1;
      return;
    }
  }
  TCustomControl::WndProc(m);
}

}  // namespace plat

// Forms: their windows, frames, showing and hiding, focus and tab order; the screen's cursor table.
#include "platform/ui/forms.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/core/resources.h"

namespace plat {

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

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
  if (Application) {
    auto& forms = Application->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Application->FMainForm == this) Application->FMainForm = nullptr;
    if (Application->FActiveForm == this) Application->FActiveForm = nullptr;
    if (Application->FHoverForm == this) Application->FHoverForm = nullptr;
  }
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
    if (Application->FHaveIcon)
      Application->Backend().SetWindowIcon(FWindow, Application->FIcon.Picture(FScale), Application->FIconKey);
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
    for (TControl* c : all[i]->FControls)
      if (c->IsWindowed()) all.push_back(static_cast<TWinControl*>(c));
  for (TWinControl* w : all) w->InvalidateRect(nullptr, true);
}

void TForm::DestroyWnd() {
  if (FWindow && Application) Application->Backend().DestroyWindow(FWindow);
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
  if (Application && FWindow && Application->FHaveIcon)
    Application->Backend().SetWindowIcon(FWindow, Application->FIcon.Picture(FScale), Application->FIconKey);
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
  TBackend& backend = Application->Backend();
  if (v) {
    HandleNeeded();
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
    if (FWindow && FOnScreen) backend.ShowWindow(FWindow, false);
    FOnScreen = false;
    FActive = false;
    if (Application->FActiveForm == this) {
      // The keyboard passes to another shown window, the main one first.
      Application->FActiveForm = nullptr;
      TForm* next = nullptr;
      for (TForm* f : Application->FForms)
        if (f != this && f->FVisible && f->FWindowKind == TWindowKind::Normal && (!next || f == Application->FMainForm))
          next = f;
      if (next) Application->ActivateForm(next);
    }
    if (Application->FHoverForm == this) Application->SetHover(nullptr);
    if (Application->FCapture && GetParentForm(Application->FCapture) == this) Application->FCapture = nullptr;
    Application->OnFormHidden.Call(this);
  }
  Perform(CM_VISIBLECHANGED, v);
}

void TForm::Close() {
  if (!Application) {
    Hide();
    return;
  }
  // With no other window left on the screen, the player could end the program
  // only by killing it.
  bool othersShown = false;
  for (TForm* f : Application->FForms)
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

// ---- TScreen ----

TScreen::~TScreen() {
  if (Application)
    for (auto& [index, handle] : FCursors) Application->Backend().DestroyCursor(handle);
}

TCursorHandle TScreen::Cursors(int index) const {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) return it->second;
  if (!Application) return 0;
  if (index < 0) return Application->Backend().SystemCursor(static_cast<int16_t>(index));
  return Application->Backend().SystemCursor(crArrow);
}

void TScreen::SetCursors(int index, TCursorHandle cursor) {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) {
    if (it->second == cursor) return;
    if (Application) Application->Backend().DestroyCursor(it->second);
    FCursors.erase(it);
  }
  if (cursor) FCursors[index] = cursor;
  if (Application) Application->UpdateCursor();
}

namespace {

// Each pixel of a cursor becomes a k x k block; the hot spot goes to the
// middle of its pixel's block, as in the drawings made for each scale.
TCursorImage EnlargeCursor(const TCursorImage& from, int32_t k) {
  TCursorImage to;
  to.Width = from.Width * k;
  to.Height = from.Height * k;
  to.HotX = from.HotX * k + k / 2;
  to.HotY = from.HotY * k + k / 2;
  to.Pixels.resize(size_t(to.Width) * size_t(to.Height));
  for (int32_t y = 0; y < to.Height; ++y)
    for (int32_t x = 0; x < to.Width; ++x)
      to.Pixels[size_t(y) * size_t(to.Width) + size_t(x)] = from.Pixels[size_t(y / k) * size_t(from.Width) + size_t(x / k)];
  return to;
}

}  // namespace

TCursorHandle LoadCursor(std::string_view name) {
  if (!Application) return 0;
  if (TCursorHandle own = Application->Backend().ResourceCursor(name)) return own;
  std::string file;
  for (char c : name) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  file += ".cursor";
  // The drawing for the display's scale, or else the plain one enlarged.
  const int32_t scale = std::max(1, Application->Backend().DisplayScale());
  int32_t enlarge = 1;
  auto data = scale > 1 ? TryFindResource(ScaledResourceName(file, scale)) : std::span<const uint8_t>();
  if (!data.data()) {
    data = TryFindResource(file);
    enlarge = scale;
  }
  if (!data.data()) return 0;
  // A text picture: "hotspot X Y", then rows of 'X' (black), '.' (white), ' ' (clear).
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::vector<std::string> rows;
  while (!text.empty()) {
    size_t end = std::min(text.find('\n'), text.size());
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(std::move(line));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  TCursorImage image;
  if (rows.empty() || std::sscanf(rows.front().c_str(), "hotspot %d %d", &image.HotX, &image.HotY) != 2) return 0;
  rows.erase(rows.begin());
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (rows.empty()) return 0;
  image.Height = static_cast<int32_t>(rows.size());
  for (const auto& r : rows) image.Width = std::max<int32_t>(image.Width, static_cast<int32_t>(r.size()));
  image.Pixels.assign(size_t(image.Width) * size_t(image.Height), '\0');
  for (int32_t y = 0; y < image.Height; ++y)
    for (size_t x = 0; x < rows[size_t(y)].size(); ++x) {
      char c = rows[size_t(y)][x];
      image.Pixels[size_t(y) * size_t(image.Width) + x] = c == 'X' ? 1 : c == '.' ? 2 : 0;
    }
  if (enlarge > 1) image = EnlargeCursor(image, enlarge);
  return Application->Backend().CreateCursor(image);
}

}  // namespace plat

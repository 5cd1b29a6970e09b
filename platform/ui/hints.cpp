// The hint window and its timing on the loop's timers.
#include "platform/ui/hints.h"

#include <algorithm>

namespace plat {

namespace {

THintWindow* gHintWindow = nullptr;

constexpr uint32_t kHintTextFlags = DT_NOPREFIX | DT_WORDBREAK | DT_LEFT;

bool ShowsHint(const TControl* c) { return c && c->ShowHint() && !c->Hint().empty(); }

}  // namespace

THintWindow::THintWindow(TComponent* AOwner) : TForm(AOwner), FTimer(new TTimer(this)) {
  FBorderStyle = bsNone;
  FColor = clInfoBk;
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);
  Font().SetColor(clInfoText);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer([this](TObject*) { Tick(); });
}

THintWindow::~THintWindow() {
  if (gHintWindow == this) gHintWindow = nullptr;
}

THintWindow* HintWindow() { return gHintWindow; }

void THintWindow::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  params.Kind = TWindowKind::Tooltip;
  params.X = FLeft;
  params.Y = FTop;
}

void THintWindow::ActivateHint(TPoint screen, std::string_view text) {
  if (FVisible) ReleaseHint();
  SetCaption(text);
  TCanvas& c = Canvas();
  c.Font().Assign(Font());
  TRect r{0, 0, kHintMaxWidth, 0};
  c.DrawText(text, r, kHintTextFlags | DT_CALCRECT);
  int32_t w = r.Width() + 8, h = r.Height() + 4;
  // The hint is drawn at the scale of its control's window; the screen is in device pixels.
  const int32_t s = ScaleAtHint();
  // It stays on the monitor of the point it shows at.
  const TRect area = Application ? Application->Backend().WorkArea(screen) : TRect{0, 0, 1024, 768};
  int32_t x = screen.X, y = screen.Y;
  if (x + w * s > area.Right) x = area.Right - w * s;
  // No room below the pointer: the hint goes above it, clear of the cursor.
  if (y + h * s > area.Bottom) y = screen.Y - (kHintCursorMargin + h + 2) * s;
  x = std::max(area.Left, x);
  y = std::max(area.Top, y);
  // The OS window is made where the hint shows, so a new one each time.
  DestroyWnd();
  SetScale(s);
  SetBounds(x, y, w, h);
  Show();
}

int32_t THintWindow::ScaleAtHint() const {
  if (TForm* form = FControl ? GetParentForm(FControl) : nullptr) return form->Scale();
  return Application ? Application->Backend().DisplayScale() : 1;
}

void THintWindow::ReleaseHint() {
  Hide();
  DestroyWnd();
}

void THintWindow::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  c.Pen().SetColor(clWindowFrame);
  c.Brush().SetColor(FColor);
  c.Brush().SetStyle(bsSolid);
  c.Rectangle(r);
  c.Font().Assign(Font());
  c.Brush().SetStyle(bsClear);
  TRect text{r.Left + 4, r.Top + 2, r.Right - 4, r.Bottom - 2};
  c.DrawText(FCaption, text, kHintTextFlags);
}

void THintWindow::StartTimer(uint32_t ms) {
  FTimer->SetEnabled(false);
  FTimer->SetInterval(ms);
  FTimer->SetEnabled(true);
}

void THintWindow::Follow(TControl* control) {
  if (control != FControl) {
    if (FVisible) ReleaseHint();
    FControl = control;
    FDone = false;
    if (control)
      StartTimer(kHintPauseMs);
    else
      FTimer->SetEnabled(false);
  } else if (control && !FDone && !FVisible) {
    // The pointer must come to rest: every move starts the wait again.
    StartTimer(kHintPauseMs);
  }
}

void THintWindow::Tick() {
  FTimer->SetEnabled(false);
  if (FVisible) {
    ReleaseHint();
    FDone = true;
    return;
  }
  // The control may have gone (or the pointer with it) since the wait began.
  if (!Application || !FControl || Application->MouseControl() != FControl || !ShowsHint(FControl)) {
    FControl = nullptr;
    return;
  }
  TPoint p = Application->Backend().GlobalMouse();
  ActivateHint({p.X, p.Y + kHintCursorMargin * ScaleAtHint()}, FControl->Hint());
  StartTimer(kHintHidePauseMs);
}

void HintMouseOver(TControl* control) {
  if (!Application) return;
  TControl* target = ShowsHint(control) ? control : nullptr;
  if (!gHintWindow) {
    if (!target) return;
    THintWindow* w = nullptr;
    Application->CreateForm(w);
    gHintWindow = w;
  }
  gHintWindow->Follow(target);
}

void THintWindow::Cancel() {
  FTimer->SetEnabled(false);
  if (FVisible) ReleaseHint();
  if (FControl) FDone = true;
}

void CancelHint() {
  if (gHintWindow) gHintWindow->Cancel();
}

}  // namespace plat

// Pop-up menus: the entries, the menu, its window, and the application hooks that open and close it.
#include "platform/ui/menus.h"

#include <algorithm>

#include "platform/ui/access.h"
#include "platform/ui/hints.h"
#include "platform/ui/stdctrls.h"

namespace plat {

namespace {

TMenuWindow* gMenuWindow = nullptr;

// The classic menu look: a two-pixel raised frame, a pixel of menu colour,
// then lines of the menu font with room for a check mark on the left.
constexpr int32_t kMenuBorder = 3;
constexpr int32_t kTextLeft = 20;
constexpr int32_t kTextRight = 22;
constexpr int32_t kItemPadding = 6;

}  // namespace

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // Entries freed with their holder leave it one by one (each also leaves its owner).
  while (!FItems.empty()) delete FItems.back();
  if (FParent) FParent->Remove(this);
}

void TMenuItem::Add(TMenuItem* item) {
  if (!item || item == this) return;
  for (TMenuItem* p = this; p; p = p->FParent)
    if (p == item) return;  // an entry cannot hold its own holder
  if (item->FParent) item->FParent->Remove(item);
  FItems.push_back(item);
  item->FParent = this;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FParent = nullptr;
  Changed();
}

void TMenuItem::Click() { Fire(OnClick, this); }

TPopupMenu* TMenuItem::Menu() const {
  const TMenuItem* top = this;
  while (top->FParent) top = top->FParent;
  return top->FRootOf;
}

void TMenuItem::Changed() {
  // The open window lists the entries it was opened with: a change closes it.
  if (TPopupMenu* m = Menu(); m && m->IsOpen()) m->CloseUp();
}

// ---- TPopupMenu ----

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {
  FItems->SetRootOf(this);
}

TPopupMenu::~TPopupMenu() {
  CloseUp();
  FItems->SetRootOf(nullptr);
  delete FItems;
}

bool TPopupMenu::IsOpen() const { return gMenuWindow && gMenuWindow->Menu() == this && gMenuWindow->Visible(); }

void TPopupMenu::CloseUp() {
  if (IsOpen()) gMenuWindow->Close(-1);
}

void TPopupMenu::Popup(int32_t X, int32_t Y) {
  if (!Application) return;
  if (!gMenuWindow) {
    TMenuWindow* w = nullptr;
    Application->CreateForm(w);
    gMenuWindow = w;
  }
  gMenuWindow->Open(this, {X, Y});
}

// ---- TMenuWindow ----

TMenuWindow::TMenuWindow(TComponent* AOwner) : TForm(AOwner) {
  FBorderStyle = bsNone;
  FColor = clMenu;
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);
  Font().SetColor(clMenuText);
}

TMenuWindow::~TMenuWindow() {
  if (gMenuWindow == this) gMenuWindow = nullptr;
}

TMenuWindow* MenuWindow() { return gMenuWindow; }

void TMenuWindow::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  params.Kind = TWindowKind::Popup;
  params.X = FLeft;
  params.Y = FTop;
}

void TMenuWindow::Open(TPopupMenu* menu, TPoint screen) {
  if (FVisible) Close(-1);
  Fire(menu->OnPopup, menu);
  TMenuItem* items = menu->Items();
  if (items->Count() == 0) return;
  FMenu = menu;
  FSelected = -1;

  TCanvas& c = Canvas();
  c.Font().Assign(Font());
  FItemHeight = c.TextHeight("Wg") + kItemPadding;
  int32_t widest = 0;
  for (int i = 0; i < items->Count(); ++i) {
    TRect r{0, 0, 0, 0};
    c.DrawText(items->Items(i)->Caption(), r, DT_CALCRECT | DT_SINGLELINE);
    widest = std::max(widest, r.Width());
  }
  int32_t w = 2 * kMenuBorder + kTextLeft + widest + kTextRight;
  int32_t h = 2 * kMenuBorder + FItemHeight * items->Count();
  // The menu is drawn at the scale of the window it opens from.
  TForm* from = Application->ActiveForm();
  const int32_t s = from ? from->Scale() : Application->Backend().DisplayScale();
  // The corner goes at the pointer; near the right or bottom edge of the
  // pointer's monitor the menu opens to the other side, and never leaves it.
  const TRect area = Application->Backend().WorkArea(screen);
  int32_t x = screen.X, y = screen.Y;
  if (x + w * s > area.Right) x = std::max(area.Left, x - w * s);
  if (y + h * s > area.Bottom) y = std::max(area.Top, y - h * s);
  // The OS window is made where the menu opens, so a new one each time.
  DestroyWnd();
  SetScale(s);
  SetBounds(x, y, w, h);
  FPreviousActive = from;
  Show();
}

void TMenuWindow::Close(int chosen) {
  TMenuItem* item = nullptr;
  if (FMenu && chosen >= 0 && chosen < FMenu->Items()->Count()) item = FMenu->Items()->Items(chosen);
  FMenu = nullptr;
  FSelected = -1;
  Hide();
  DestroyWnd();
  TForm* previous = FPreviousActive;
  FPreviousActive = nullptr;
  if (previous && Application) {
    const auto& forms = Application->Forms();
    if (std::find(forms.begin(), forms.end(), previous) != forms.end() && previous->Visible())
      Application->ActivateForm(previous);
  }
  // The entry acts once the menu is gone, as the program sees it.
  if (item) item->Click();
}

TRect TMenuWindow::ItemRect(int index) const {
  return {kMenuBorder, kMenuBorder + index * FItemHeight, FWidth - kMenuBorder, kMenuBorder + (index + 1) * FItemHeight};
}

int TMenuWindow::ItemAt(int32_t x, int32_t y) const {
  if (!FMenu) return -1;
  for (int i = 0; i < FMenu->Items()->Count(); ++i)
    if (ItemRect(i).Contains(x, y)) return i;
  return -1;
}

void TMenuWindow::Select(int index) {
  if (index == FSelected) return;
  FSelected = index;
  Invalidate();
}

namespace {
constexpr uint32_t kEntriesDescribed = 63;  // ids kept for a menu's entries: more than any menu has
}

void TMenuWindow::DescribeAccess(TAccessList& list, uint32_t) {
  const uint32_t id = AccessId(1 + kEntriesDescribed);
  list.Add(*this, id, 0, TAccessRole::Menu, "", 0, ClientRect());
  if (!FMenu) return;
  const int count = std::min(FMenu->Items()->Count(), int(kEntriesDescribed));
  for (int i = 0; i < count; ++i)
    list.Add(*this, id + 1 + uint32_t(i), id, TAccessRole::MenuItem, SpokenCaption(FMenu->Items()->Items(i)->Caption()),
             asFocusable | (i == FSelected ? uint32_t(asFocused) : 0u), ItemRect(i), "Choisir");
}

void TMenuWindow::AccessAction(uint32_t node) {
  const int i = int(node - AccessId() - 1);
  if (FVisible && FMenu && i >= 0 && i < FMenu->Items()->Count()) Close(i);
}

void TMenuWindow::AccessFocus(uint32_t node) {
  const int i = int(node - AccessId() - 1);
  if (FMenu && i >= 0 && i < FMenu->Items()->Count()) Select(i);
}

void TMenuWindow::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  Frame3D(c, r, cl3DLight, cl3DDkShadow, 1);
  Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(FColor);
  c.FillRect(r);
  if (!FMenu) return;
  c.Font().Assign(Font());
  TMenuItem* items = FMenu->Items();
  for (int i = 0; i < items->Count(); ++i) {
    TRect item = ItemRect(i);
    bool selected = i == FSelected;
    if (selected) {
      c.Brush().SetColor(clHighlight);
      c.FillRect(item);
    }
    c.Brush().SetStyle(bsClear);
    c.Font().SetColor(selected ? clHighlightText : clMenuText);
    TRect text{item.Left + kTextLeft, item.Top, item.Right, item.Bottom};
    c.DrawText(items->Items(i)->Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    c.Brush().SetStyle(bsSolid);
  }
}

void TMenuWindow::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TForm::MouseMove(Shift, X, Y);
  Select(ItemAt(X, Y));
}

void TMenuWindow::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TForm::MouseUp(Button, Shift, X, Y);
  // A release over an entry chooses it; anywhere else the menu stays open.
  int i = ItemAt(X, Y);
  if (FVisible && i >= 0) Close(i);
}

void TMenuWindow::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSELEAVE:
      if (m.LParam == 0) Select(-1);
      break;
    case CM_DIALOGKEY: {
      // The open menu takes the arrows, Enter and Escape.
      int count = FMenu ? FMenu->Items()->Count() : 0;
      m.Result = 1;
      switch (m.WParam) {
        case VK_DOWN:
          if (count) Select(FSelected < 0 || FSelected + 1 >= count ? 0 : FSelected + 1);
          return;
        case VK_UP:
          if (count) Select(FSelected <= 0 ? count - 1 : FSelected - 1);
          return;
        case VK_RETURN:
          if (FSelected >= 0) Close(FSelected);
          return;
        case VK_ESCAPE:
          Close(-1);
          return;
        default:
          return;
      }
    }
    case CM_DIALOGCHAR:
      m.Result = 1;  // no accelerators in menus: typed letters go nowhere else
      return;
    default:
      break;
  }
  TForm::WndProc(m);
}

// ---- the application's hooks ----

void InstallPopupServices(TApplication& app) {
  app.OnContextPopup.Add([](TPopupMenu* menu, TControl* owner, TPoint screen, bool fromKeyboard) {
    if (!menu->AutoPopup()) return;
    menu->SetPopupComponent(owner);
    menu->Popup(screen.X, screen.Y);
    // Opened by a key, the menu is worked by keys: its first entry is ready.
    if (fromKeyboard && gMenuWindow && gMenuWindow->Visible()) gMenuWindow->SelectFirst();
  });
  app.OnMousePress.Add([](const TInputEvent& e) {
    CancelHint();
    // A press anywhere but on the open menu closes it, choosing nothing, and
    // does nothing else: the player only meant to close the menu.
    if (!gMenuWindow || !gMenuWindow->Visible() || !Application) return false;
    TPoint o = Application->Backend().WindowPosition(gMenuWindow->WindowId());
    TRect area = Bounds(o.X, o.Y, gMenuWindow->Buffer().Width, gMenuWindow->Buffer().Height);
    if (area.Contains(e.ScreenX, e.ScreenY)) return false;
    gMenuWindow->Close(-1);
    return true;
  });
  app.OnMouseOver.Add([](TControl* control) { HintMouseOver(control); });
  app.OnCancelPopups.Add([] {
    CancelHint();
    if (gMenuWindow && gMenuWindow->Visible()) gMenuWindow->Close(-1);
  });
  app.OnFormHidden.Add([](TForm* form) {
    // A menu does not outlive the window it was opened from.
    if (!gMenuWindow || !gMenuWindow->Visible() || !gMenuWindow->Menu()) return;
    TControl* owner = gMenuWindow->Menu()->PopupComponent();
    if (owner && GetParentForm(owner) == form) gMenuWindow->Close(-1);
  });
}

}  // namespace plat

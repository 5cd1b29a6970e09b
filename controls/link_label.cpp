// The link label.
#include "link_label.h"

#include "platform/ui/access.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/forms.h"
#include "platform/ui/shell.h"

namespace controls {

using namespace plat;

namespace {

// Blanks and control characters at either end do not count.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

}  // namespace

TUrlLabel::TUrlLabel(TComponent* AOwner) : TLabel(AOwner) {
  // A handle of 0 (no such resource) removes the entry: the default cursor shows.
  if (Screen) Screen->SetCursors(crUrlHand, LoadCursor("HAND"));
  SetCursor(crUrlHand);
  FActiveColor = clPurple;
  Font().SetColor(clBlue);
  Font().SetStyle(fsUnderline);
  FMenu = new TPopupMenu(this);
  FCopyItem = new TMenuItem(FMenu);
  FCopyItem->SetCaption("Copier");
  FCopyItem->OnClick = [this](TObject* Sender) { CopyClick(Sender); };
  FMenu->Items()->Add(FCopyItem);
  SetPopupMenu(FMenu);
}

TUrlLabel::~TUrlLabel() {
  // The stop goes with the link, and tells it nothing on the way.
  if (FStop) FStop->OnEnter = FStop->OnExit = nullptr;
  // The menu frees its entry with it. The cursor entry stays for the screen's life.
  if (PopupMenu() == FMenu) SetPopupMenu(nullptr);
  delete FMenu;
}

void TUrlLabel::Click() {
  TLabel::Click();
  // The address when there is one, else the caption; what is handed over is
  // the text as stored, untrimmed.
  const std::string& target = Trim(FURL).empty() ? FCaption : FURL;
  if (!Trim(target).empty()) OpenDocument(target);
}

void TUrlLabel::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft) {
    FSavedColor = Font().Color();
    Font().SetColor(FActiveColor);
  }
  TLabel::MouseDown(Button, Shift, X, Y);
}

void TUrlLabel::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft) Font().SetColor(FSavedColor);
  TLabel::MouseUp(Button, Shift, X, Y);
}

void TUrlLabel::CopyClick(TObject*) { Clipboard()->SetAsText(FCaption); }

const TClassInfo& TUrlLabel::ClassInfo() {
  static const TClassInfo info{
      "TUrlLabel",
      [](TComponent* owner) -> TComponent* { return new TUrlLabel(owner); },
      Props({LabelProps(),
             {Published<TUrlLabel>("URL", [](TUrlLabel* self, const TPropValue& v) { self->SetURL(AsString(v)); }),
              Published<TUrlLabel>("ActiveColor", [](TUrlLabel* self, const TPropValue& v) { self->SetActiveColor(AsColor(v)); })}})};
  return info;
}

void TUrlLabel::DescribeAccess(TAccessList& list, uint32_t parent) {
  uint32_t states = Enabled() ? uint32_t(asFocusable) : uint32_t(asDisabled);
  if (FStop && FStop->Focused()) states |= asFocused;
  list.Add(*this, AccessId(), parent, TAccessRole::Link, Caption(), states, ClientRect(), "Ouvrir");
}

void TUrlLabel::AccessAction(uint32_t) {
  if (Enabled()) Click();
}

void TUrlLabel::AccessFocus(uint32_t) {
  if (FStop && FStop->CanFocus()) FStop->SetFocus();
}

void TUrlLabel::Notification(TComponent* AComponent, TOperation operation) {
  TLabel::Notification(AComponent, operation);
  if (AComponent == FStop && operation == TOperation::opRemove) FStop = nullptr;
}

void TUrlLabel::SetParent(TWinControl* parent) {
  TLabel::SetParent(parent);
  if (!parent) {
    if (FStop) FStop->SetParent(nullptr);
    return;
  }
  if (!FStop) {
    // Owned by the link; the window that holds both may free it first.
    FStop = new TKeyboardStop(this, this);
    FStop->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
      if ((key == VK_RETURN || key == VK_SPACE) && !(shift & (ssAlt | ssCtrl)) && Enabled()) {
        key = 0;
        Click();
      }
    };
    FStop->OnEnter = [this](TObject*) { Invalidate(); };
    FStop->OnExit = [this](TObject*) { Invalidate(); };
  }
  FStop->SetParent(parent);
  FStop->SetBounds(Left(), Top() + Height(), 0, 0);
}

void TUrlLabel::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TLabel::SetBounds(left, top, width, height);
  // Where the keyboard opens the link's menu: below it, at its left.
  if (FStop) FStop->SetBounds(Left(), Top() + Height(), 0, 0);
}

void TUrlLabel::Paint() {
  TLabel::Paint();
  if (!FStop || !FStop->Focused()) return;
  // The desktop's focus frame: every other pixel of the edge, in the text's colour.
  TCanvas& c = Canvas();
  const TColor colour = Font().Color();
  const int32_t w = Width(), h = Height();
  for (int32_t x = 0; x < w; x += 2) {
    c.SetPixel(x, 0, colour);
    c.SetPixel(x, h - 1, colour);
  }
  for (int32_t y = 0; y < h; y += 2) {
    c.SetPixel(0, y, colour);
    c.SetPixel(w - 1, y, colour);
  }
}

}  // namespace controls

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
  list.Add(*this, AccessId(), parent, TAccessRole::Link, Caption(), Enabled() ? 0u : uint32_t(asDisabled), ClientRect(),
           "Ouvrir");
}

void TUrlLabel::AccessAction(uint32_t) {
  if (Enabled()) Click();
}

}  // namespace controls

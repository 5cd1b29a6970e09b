// A window of link labels on the title panel's grey, with hints and their "Copier" menu, for looking at.
#include <cstdio>
#include <string>

#include "controls/link_label.h"
#include "platform/ui/forms.h"
#include "demo_run.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace controls;
using namespace plat;

class TLinkForm : public TForm {
 public:
  explicit TLinkForm(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsSingle);
    SetCaption("Liens");
    SetColor(clBtnFace);
    SetBounds(40, 40, 460, 220);

    auto* panel = new TPanel(this);
    panel->SetParent(this);
    panel->SetBounds(8, 8, 443, 121);
    panel->SetBevelInner(bvLowered);

    // As the main window's title panel places it.
    TUrlLabel* site = Add(panel, 132, 89, "http://www.example.com/");
    site->SetURL("http://www.example.com/");
    site->Font().SetName("MS Sans Serif");
    site->Font().SetHeight(-16);
    site->SetActiveColor(clRed);
    site->SetHint("Quillore  -  Freewares, sharewares.");
    site->SetShowHint(true);

    auto* text = new TLabel(this);
    text->SetParent(panel);
    text->SetBounds(154, 64, 126, 18);
    text->Font().SetName("Arial");
    text->Font().SetHeight(-16);
    text->Font().SetColor(clRed);
    text->SetCaption("Logiciel Freeware");

    // A new link as it comes: purple while pressed, no address (opens its caption).
    Add(this, 12, 140, "Lien par d\xC3\xA9" "faut, sans adresse");
    TUrlLabel* mail = Add(this, 12, 164, "Ecrire au programmeur");
    mail->SetURL("mailto:nobody@example.com");
    mail->SetHint("Ouvre le courrier");
    mail->SetShowHint(true);
  }

 private:
  TUrlLabel* Add(TWinControl* parent, int32_t x, int32_t y, const std::string& caption) {
    auto* l = new TUrlLabel(this);
    l->SetParent(parent);
    l->SetLeft(x);
    l->SetTop(y);
    l->SetCaption(caption);
    return l;
  }
};

}  // namespace

int main() {
  return RunDemo<TLinkForm>("demo_link");
}

// The end-of-game window and its hand-offs back to the main window.
#include "end_window.h"

#include "main_window.h"
#include "platform/ui/layout.h"

namespace app {

using namespace plat;

TForm2* Form2 = nullptr;

TForm2& EndWindow() {
  for (TForm* f : Application->Forms())
    if (auto* end = dynamic_cast<TForm2*>(f)) return *end;
  Application->CreateForm(Form2);
  return *Form2;
}

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
  RegisterMethod("Button1Click", [this](TObject* Sender) { Button1Click(Sender); });
  RegisterMethod("CustBtn1Click", [this](TObject* Sender) { CustBtn1Click(Sender); });
  ReadLayout("end_window.layout");
  Image1 = LayoutField<TImage>(*this, "Image1");
  Label1 = LayoutField<TLabel>(*this, "Label1");
  Button1 = LayoutField<controls::TCustBtn>(*this, "Button1");
  CustBtn1 = LayoutField<controls::TCustBtn>(*this, "CustBtn1");
}

// No caption bar: the dialog's style keeps its border but loses the caption's frame.
void TForm2::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  params.Style = (params.Style | WS_POPUP) & ~WS_DLGFRAME;
}

void TForm2::Button1Click(TObject*) {
  Form1->Show();
  Form1->MemoryGame1->NewGame();
  Close();
}

void TForm2::CustBtn1Click(TObject*) { Application->Terminate(); }

}  // namespace app

// The main window.
#include "main_window.h"

#include "end_window.h"

#include "platform/ui/layout.h"

namespace app {

using namespace plat;

// Builds the main window from its stored layout and hands over to the end window when the board
// reports a finished game.
TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  // Registered ahead of ReadLayout, so the name is already known when the layout's events are
  // read.
  RegisterMethod("MemoryGame1EndOfGame", [this](TObject* Sender) { MemoryGame1EndOfGame(Sender); });
  ReadLayout("main_window.layout");
  MemoryGame1 = LayoutField<board::TMemoryGame>(*this, "MemoryGame1");
  Panel1 = LayoutField<TPanel>(*this, "Panel1");
  ProLabel2 = LayoutField<controls::TProLabel>(*this, "ProLabel2");
  UrlLabel1 = LayoutField<controls::TUrlLabel>(*this, "UrlLabel1");
  Panel2 = LayoutField<TPanel>(*this, "Panel2");
  Image1 = LayoutField<TImage>(*this, "Image1");
  Label1 = LayoutField<TLabel>(*this, "Label1");
}

void TForm1::MemoryGame1EndOfGame(TObject*) {
  // Hidden rather than closed: the end window's replay button shows this same form again.
  Hide();
  EndWindow().Show();
}

}  // namespace app

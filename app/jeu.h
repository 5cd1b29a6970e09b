// The main window: the board under the logo panel and the title panel.
#pragma once

#include "board/Memogam.h"
#include "controls/ProCtrls.h"
#include "controls/UrlLabel.h"
#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

namespace app {

using namespace plat;

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);

  // Published fields: the controls of the stored layout.
  board::TMemoryGame* MemoryGame1 = nullptr;
  TPanel* Panel1 = nullptr;
  controls::TProLabel* ProLabel2 = nullptr;
  controls::TUrlLabel* UrlLabel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;

  // Published method: the board's end of game hands over to the end window.
  void MemoryGame1EndOfGame(TObject* Sender);
};

extern TForm1* Form1;

// The component of the window's layout with that name, of that class.
template <class T>
T* LayoutField(TComponent& form, std::string_view name) {
  T* c = dynamic_cast<T*>(form.FindComponent(name));
  if (!c) throw EPlatformError("the window layout has no " + std::string(name));
  return c;
}

}  // namespace app

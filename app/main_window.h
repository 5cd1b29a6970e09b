// The main window: the board under the logo panel and the title panel.
#pragma once

#include "board/memory_board.h"
#include "controls/effect_label.h"
#include "controls/link_label.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

class TForm1 : public plat::TForm {
 public:
  explicit TForm1(plat::TComponent* AOwner);

  // Published fields: the controls of the stored layout.
  board::TMemoryGame* MemoryGame1 = nullptr;
  plat::TPanel* Panel1 = nullptr;
  controls::TProLabel* ProLabel2 = nullptr;
  controls::TUrlLabel* UrlLabel1 = nullptr;
  plat::TPanel* Panel2 = nullptr;
  plat::TImage* Image1 = nullptr;
  plat::TLabel* Label1 = nullptr;

  // Published method: the board's end of game hands over to the end window.
  void MemoryGame1EndOfGame(plat::TObject* Sender);
};

extern TForm1* Form1;

}  // namespace app

// The end-of-game window: the logo, "BRAVO !", play again or quit.
#pragma once

#include "controls/caption_button.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

namespace app {

class TForm2 : public plat::TForm {
 public:
  explicit TForm2(plat::TComponent* AOwner);

  // Published fields: the controls of the stored layout.
  plat::TImage* Image1 = nullptr;
  plat::TLabel* Label1 = nullptr;
  controls::TCustBtn* Button1 = nullptr;
  controls::TCustBtn* CustBtn1 = nullptr;

  // Published methods: play again, quit.
  void Button1Click(plat::TObject* Sender);
  void CustBtn1Click(plat::TObject* Sender);

 protected:
  void CreateParams(plat::TCreateParams& params) override;
};

extern TForm2* Form2;

// The application's end window, built the first time a game ends: nothing of
// it is needed before.
TForm2& EndWindow();

}  // namespace app

// The end-of-game window: the logo, "BRAVO !", play again or quit.
#pragma once

#include "controls/CustBtn.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

namespace app {

using namespace plat;

class TForm2 : public TForm {
 public:
  explicit TForm2(TComponent* AOwner);

  // Published fields: the controls of the stored layout.
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  controls::TCustBtn* Button1 = nullptr;
  controls::TCustBtn* CustBtn1 = nullptr;

  // Published methods: play again, quit.
  void Button1Click(TObject* Sender);
  void CustBtn1Click(TObject* Sender);

 protected:
  void CreateParams(TCreateParams& params) override;
};

extern TForm2* Form2;

}  // namespace app

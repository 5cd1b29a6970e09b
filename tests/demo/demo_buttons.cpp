// A window of caption buttons in both shapes, every caption effect and every state, one of them blinking.
// "demo_buttons blink" shows only the end-of-game pair of buttons, for measuring an idle blinking window.
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/caption_button.h"
#include "platform/ui/forms.h"
#include "demo_run.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace controls;
using namespace plat;

// Set from the command line before the window is made.
bool gBlinkOnly = false;

class TButtonsForm : public TForm {
 public:
  explicit TButtonsForm(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsSingle);
    SetCaption("Boutons");
    SetColor(clNavy);
    if (gBlinkOnly) {
      SetBounds(40, 40, 239, 276);
      EndOfGamePair(47, 192);
      return;
    }
    SetBounds(40, 40, 640, 420);

    const T3D effects[] = {Aucun, Relief, Graver, Contour};
    const char* names[] = {"&Aucun", "&Relief", "&Graver", "&Contour"};
    for (int shape = 0; shape < 2; ++shape) {
      Title(8, 8 + shape * 100, shape == 0 ? "Rectangle" : "CoinsRabotes");
      for (int i = 0; i < 4; ++i) {
        // Each effect on the classic face and on a colour of its own.
        for (int row = 0; row < 2; ++row) {
          TCustBtn* b = Add(8 + i * 156, 28 + shape * 100 + row * 36, 145, 30, names[i]);
          b->SetForme(shape == 0 ? Rectangle : CoinsRabotes);
          b->SetText3D(effects[i]);
          b->Font().SetHeight(-16);
          if (row == 1) {
            b->SetBodyColor(RGBColor(0, 96, 128));
            b->Font().SetColor(clYellow);
            b->Font().SetStyle(fsBold);
          }
        }
      }
    }

    Title(8, 208, "Etats : desactive, enfonce, focus");
    TCustBtn* off1 = Add(8, 228, 100, 30, "Desactive");
    off1->SetEnabled(false);
    TCustBtn* off2 = Add(116, 228, 100, 30, "Desactive");
    off2->SetForme(CoinsRabotes);
    off2->SetText3D(Relief);
    off2->SetEnabled(false);
    // Held down as a left press leaves them (done before showing, so the focus stays put).
    TCustBtn* down1 = Add(224, 228, 100, 30, "Enfonce");
    down1->MouseDown(mbLeft, 0, 5, 5);
    TCustBtn* down2 = Add(332, 228, 100, 30, "Enfonce");
    down2->SetForme(CoinsRabotes);
    down2->MouseDown(mbLeft, 0, 5, 5);
    TCustBtn* focus = Add(440, 228, 100, 30, "&Focus");
    focus->SetDefault(true);
    SetActiveControl(focus);

    Title(8, 276, "Fin de partie (le premier clignote) ; Tab deplace le focus");
    EndOfGamePair(8, 296);
  }

 private:
  void EndOfGamePair(int32_t x, int32_t y) {
    TCustBtn* again = Add(x, y, 145, 33, "Rejouer une partie");
    again->SetClignoText(true);
    TCustBtn* quit = Add(x, y + 40, 145, 33, "Quitter ...");
    quit->SetFrequence(800);
    quit->OnClick = [](TObject*) { Application->Terminate(); };
    for (TCustBtn* b : {again, quit}) {
      b->SetForme(CoinsRabotes);
      b->SetBodyColor(clBlack);
      b->Font().SetHeight(-16);
      b->Font().SetColor(clRed);
    }
  }

  TCustBtn* Add(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& caption) {
    auto* b = new TCustBtn(this);
    b->SetParent(this);
    b->SetBounds(x, y, w, h);
    b->SetCaption(caption);
    b->OnClick = [b](TObject*) {
      std::printf("click: %s\n", b->Caption().c_str());
      std::fflush(stdout);
    };
    return b;
  }

  void Title(int32_t x, int32_t y, const std::string& text) {
    auto* l = new TLabel(this);
    l->SetParent(this);
    l->SetBounds(x, y, 600, 16);
    l->SetTransparent(true);
    l->Font().SetColor(clWhite);
    l->SetCaption(text);
  }
};

}  // namespace

int main(int argc, char** argv) {
  gBlinkOnly = argc > 1 && std::strcmp(argv[1], "blink") == 0;
  return RunDemo<TButtonsForm>("demo_buttons");
}

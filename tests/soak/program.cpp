// One run of the real program for the soak.
#include "program.h"

#include "app/end_window.h"
#include "app/program.h"
#include "platform/ui/menus.h"

namespace soak {

using namespace plat;

TProgram::TProgram(THeadlessBackend& backend, uint64_t dealSeed) : FApp(std::make_unique<TApplication>(backend)) {
  InstallPopupServices(*FApp);
  app::CreateForms(*FApp);
  app::EndWindow();  // at once, for its quit button to be watched
  Board()->OnNewGame = [this](TObject*) { ++FDeals; };
  Board()->SetRandomSource(std::make_unique<board::TStdRandom>(dealSeed));
  Board()->NewGame();
  // The quit handler stays the program's own; the soak only notes that it ran.
  TNotifyEvent quit = End()->CustBtn1->OnClick;
  End()->CustBtn1->OnClick = [this, quit](TObject* sender) {
    FQuitClicked = true;
    if (quit) quit(sender);
  };
  Main()->Show();
  FApp->ProcessMessages();
}

TProgram::~TProgram() {
  FApp.reset();
  app::Form1 = nullptr;
  app::Form2 = nullptr;
}

}  // namespace soak

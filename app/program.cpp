// The program's start-up.
#include "program.h"

#include "board/memory_board.h"
#include "controls/caption_button.h"
#include "controls/effect_label.h"
#include "controls/link_label.h"
#include "end_window.h"
#include "main_window.h"
#include "platform/ui/layout.h"
#include "platform/ui/menus.h"

namespace app {

using namespace plat;

// Starts the program in one of two ways. Run registers the classes, builds the application and its
// windows, then stays in the message loop until the end. StartProgram does the same set-up but
// returns an object whose Turn an outside loop calls repeatedly. Registration comes first in both,
// because creating a form reads a layout that names these classes.
void RegisterClasses() {
  RegisterPlatformClasses();
  RegisterClass(board::TMemoryGame::ClassInfo());
  RegisterClass(controls::TProLabel::ClassInfo());
  RegisterClass(controls::TUrlLabel::ClassInfo());
  RegisterClass(controls::TCustBtn::ClassInfo());
  // The forms have no creator function here: CreateForm constructs them, and only their properties
  // are registered.
  RegisterClass({"TForm1", nullptr, FormProps()});
  RegisterClass({"TForm2", nullptr, FormProps()});
}

void CreateForms(TApplication& application) {
  TBitmap icon;
  icon.LoadFromResourceName("icon.bmp");
  application.SetIcon(icon, RGBPixel(255, 0, 255));
  application.CreateForm(Form1);
}

void Run(TBackend& backend) {
  RegisterClasses();
  TApplication application(backend);
  // The pop-up menus and hints serve every window the program makes.
  InstallPopupServices(application);
  CreateForms(application);
  application.Run();
}

}  // namespace app

void plat::RunProgram(TBackend& backend) { app::Run(backend); }

namespace {

// The same program, turned by the system's loop rather than running its own.
class TTurnedProgram : public plat::TProgramLoop {
 public:
  explicit TTurnedProgram(plat::TBackend& backend) : FApplication(backend) {
    plat::InstallPopupServices(FApplication);
    app::CreateForms(FApplication);
    // Application.Run is not called on this path, so the main window is shown here.
    if (FApplication.MainForm()) FApplication.MainForm()->Show();
  }
  bool Turn(int64_t& due) override {
    FApplication.ProcessMessages();
    // Checked after the messages, so a quit handled in this turn ends the program at once; due is
    // then left unset.
    if (FApplication.Terminated()) return false;
    uint64_t next = 0;
    // With no timer pending, due is -1.
    due = FApplication.NextTimerDue(next) ? int64_t(next) : -1;
    return true;
  }

 private:
  plat::TApplication FApplication;
};

}  // namespace

std::unique_ptr<plat::TProgramLoop> plat::StartProgram(TBackend& backend) {
  app::RegisterClasses();
  return std::make_unique<TTurnedProgram>(backend);
}

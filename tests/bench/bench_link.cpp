// Cost of a click on the link (press in the active colour, release back, both repainted) and of
// opening its menu and choosing "Copier" (a pop-up window made, painted and closed).
#include <benchmark/benchmark.h>

#include "controls/link_label.h"
#include "platform/ui/forms.h"
#include "platform/drivers/headless/headless.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace plat;

// The title panel's link on a headless application.
struct TLinkRig {
  THeadlessBackend Backend;
  TApplication App{Backend};
  TForm* Form = nullptr;
  controls::TUrlLabel* Link = nullptr;

  TLinkRig() {
    InstallPopupServices(App);
    App.CreateForm(Form);
    Form->SetBorderStyle(bsDialog);
    Form->SetBounds(0, 0, 443, 121);
    auto* panel = new TPanel(Form);
    panel->SetParent(Form);
    panel->SetBounds(0, 0, 443, 121);
    Link = new controls::TUrlLabel(Form);
    Link->SetParent(panel);
    Link->SetBounds(132, 89, 169, 20);
    Link->Font().SetName("MS Sans Serif");
    Link->Font().SetHeight(-16);
    Link->SetCaption("http://www.example.com/");
    Link->SetURL("http://www.example.com/");
    Link->SetActiveColor(clRed);
    Form->Show();
    App.ProcessMessages();
  }

  void Mouse(TInputEvent::TKind kind, TForm* f, int32_t x, int32_t y, uint8_t button) {
    TInputEvent e;
    e.Kind = kind;
    e.Window = f->WindowId();
    TPoint o = Backend.WindowPosition(f->WindowId());
    e.ScreenX = o.X + f->FrameWidth() + x;
    e.ScreenY = o.Y + f->FrameWidth() + y;
    e.Button = button;
    Backend.Push(e);
    App.ProcessMessages();
  }
};

void BM_LinkClick(benchmark::State& state) {
  TLinkRig rig;
  for (auto _ : state) {
    rig.Mouse(TInputEvent::MouseDown, rig.Form, 150, 97, 0);
    rig.Mouse(TInputEvent::MouseUp, rig.Form, 150, 97, 0);
    // Far apart in time, so no press makes a double click.
    rig.Backend.Advance(rig.App, 1000);
  }
  rig.Backend.Opened.clear();
}
BENCHMARK(BM_LinkClick);

void BM_MenuOpenAndCopy(benchmark::State& state) {
  TLinkRig rig;
  for (auto _ : state) {
    rig.Mouse(TInputEvent::MouseDown, rig.Form, 150, 97, 1);
    rig.Mouse(TInputEvent::MouseUp, rig.Form, 150, 97, 1);
    TMenuWindow* w = MenuWindow();
    TRect r = w->ItemRect(0);
    rig.Mouse(TInputEvent::MouseDown, w, r.Left + 10, r.Top + 5, 0);
    rig.Mouse(TInputEvent::MouseUp, w, r.Left + 10, r.Top + 5, 0);
    rig.Backend.Advance(rig.App, 1000);
  }
  benchmark::DoNotOptimize(rig.Backend.Clipboard);
}
BENCHMARK(BM_MenuOpenAndCopy);

}  // namespace

// Menus and hints stay on the monitor where they open, wherever it lies on the desktop.
#include <gtest/gtest.h>

#include <memory>

#include "platform/drivers/headless/headless.h"
#include "platform/ui/hints.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace plat;

// Three monitors side by side, each with a taskbar 40 pixels high along its
// bottom: one left of the main one (negative positions), the main one, and a
// taller one on its right, lower down.
class TThreeMonitors : public THeadlessBackend {
 public:
  static constexpr TRect kLeft{-1280, 0, 0, 1024 - 40};
  static constexpr TRect kMain{0, 0, 1024, 768 - 40};
  static constexpr TRect kRight{1024, 200, 1024 + 1200, 200 + 1600 - 40};
  TRect WorkArea(TPoint at) override {
    if (at.X < 0) return kLeft;
    return at.X < 1024 ? kMain : kRight;
  }
};

class MonitorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App = std::make_unique<TApplication>(Backend);
    InstallPopupServices(*App);
    App->CreateForm(Form);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 200, 100);
    Menu = new TPopupMenu(Form);
    auto* item = new TMenuItem(Menu);
    item->SetCaption("Copier");
    Menu->Items()->Add(item);
    Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetAutoSize(false);
    Label->SetBounds(0, 0, 200, 100);
    Label->SetHint("Une adresse sur la toile");
    Label->SetShowHint(true);
    Form->Show();
    App->ProcessMessages();
  }
  void TearDown() override { App.reset(); }

  TRect Placed(TForm* f) {
    TPoint o = Backend.WindowPosition(f->WindowId());
    return {o.X, o.Y, o.X + f->Buffer().Width, o.Y + f->Buffer().Height};
  }

  TThreeMonitors Backend;
  std::unique_ptr<TApplication> App;
  TForm* Form = nullptr;
  TPopupMenu* Menu = nullptr;
  TLabel* Label = nullptr;
};

struct TCase {
  const char* Name;
  TPoint At;
  TRect Monitor;
};

const TCase kCases[] = {
    {"right monitor, near its right edge", {1024 + 1200 - 5, 900}, TThreeMonitors::kRight},
    {"right monitor, near its bottom", {1500, 200 + 1600 - 45}, TThreeMonitors::kRight},
    {"left monitor, near its right edge", {-10, 300}, TThreeMonitors::kLeft},
    {"left monitor, at its left edge", {-1280, 300}, TThreeMonitors::kLeft},
    {"main monitor, above its taskbar", {500, 768 - 45}, TThreeMonitors::kMain},
};

TEST_F(MonitorsTest, AMenuOpensWithinTheWorkAreaOfThePointersMonitor) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    Menu->Popup(c.At.X, c.At.Y);
    ASSERT_TRUE(Menu->IsOpen());
    TRect r = Placed(MenuWindow());
    EXPECT_TRUE(c.Monitor.Contains(r.Left, r.Top) && c.Monitor.Contains(r.Right - 1, r.Bottom - 1))
        << r.Left << "," << r.Top << " " << r.Right << "," << r.Bottom;
    // Beside the pointer: at it, or flipped so that its corner is at it.
    EXPECT_TRUE(r.Left == c.At.X || r.Right == c.At.X) << r.Left;
    EXPECT_TRUE(r.Top == c.At.Y || r.Bottom == c.At.Y) << r.Top;
    Menu->CloseUp();
  }
}

TEST_F(MonitorsTest, AHintShowsWithinTheWorkAreaOfItsMonitor) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    HintMouseOver(Label);
    ASSERT_NE(HintWindow(), nullptr);
    HintWindow()->ActivateHint(c.At, Label->Hint());
    TRect r = Placed(HintWindow());
    EXPECT_TRUE(c.Monitor.Contains(r.Left, r.Top) && c.Monitor.Contains(r.Right - 1, r.Bottom - 1))
        << r.Left << "," << r.Top << " " << r.Right << "," << r.Bottom;
    HintWindow()->ReleaseHint();
  }
}

}  // namespace

// The desktop's rules that every back end must give the program, checked on
// what the program sees: which control hears a press and a click, whether a
// menu is open, which keys are up, which window is up. Each rule is one row;
// platform/drivers/README.md lists the end-to-end test that checks it on each
// real back end.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/ui/menus.h"

namespace {

using namespace plat;
using testutil::HeadlessTest;

// A control that writes down the presses, releases, clicks and keys it hears.
class TListener : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::vector<std::string>* Log = nullptr;
  std::string Tag;
  std::function<void()> OnClicked;

  void MouseDown(TMouseButton b, TShiftState, int32_t, int32_t) override { Note(std::string("down") + Name(b)); }
  void MouseUp(TMouseButton b, TShiftState, int32_t, int32_t) override { Note(std::string("up") + Name(b)); }
  void Click() override {
    Note("click");
    if (OnClicked) OnClicked();
  }
  void KeyDown(uint16_t& k, TShiftState s) override {
    TCustomControl::KeyDown(k, s);
    Note("key" + std::to_string(k));
  }
  void KeyUp(uint16_t& k, TShiftState s) override {
    TCustomControl::KeyUp(k, s);
    Note("keyup" + std::to_string(k));
  }

 private:
  static const char* Name(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }
  void Note(const std::string& s) {
    if (Log) Log->push_back(Tag + ":" + s);
  }
};

struct TRule;

// The program's windows as the rules see them: a main window with two
// controls, A with a menu of one entry and B without, and a second window
// with a control of its own, placed apart on the screen.
class BehaviourTest : public HeadlessTest, public ::testing::WithParamInterface<TRule> {
 public:
  using HeadlessTest::Advance;
  using HeadlessTest::App;
  using HeadlessTest::Backend;
  using HeadlessTest::Click;
  using HeadlessTest::KeyDown;
  using HeadlessTest::KeyUp;
  using HeadlessTest::Move;
  using HeadlessTest::Press;
  using HeadlessTest::Release;

  void SetUp() override {
    HeadlessTest::SetUp();
    Main = MakeForm(300, 200);
    Main->SetBounds(100, 100, 300, 200);
    A = Listener(Main, "A", 10, 10);
    B = Listener(Main, "B", 150, 10);
    Menu = new TPopupMenu(Main);
    auto* entry = new TMenuItem(Menu);
    entry->SetCaption("Copier");
    entry->OnClick = [this](TObject*) { Log.push_back("menu:chosen"); };
    Menu->Items()->Add(entry);
    A->SetPopupMenu(Menu);
    Other = MakeForm(200, 100);
    Other->SetBounds(600, 500, 200, 100);
    C = Listener(Other, "C", 10, 10);
    Main->Show();
    App->ProcessMessages();
    Log.clear();
  }

  TListener* Listener(TForm* form, const char* tag, int32_t x, int32_t y) {
    auto* c = new TListener(form);
    c->SetParent(form);
    c->SetBounds(x, y, 100, 100);
    c->SetTabStop(true);
    c->SetControlStyle(c->ControlStyle() | csClickEvents | csCaptureMouse);
    c->Log = &Log;
    c->Tag = tag;
    return c;
  }

  // Input that lands on no window of the program (the desktop, another
  // program's window), as a back end reports it.
  void OffEveryWindow(TInputEvent::TKind kind, int button = 0) {
    TInputEvent e;
    e.Kind = kind;
    e.ScreenX = 20;
    e.ScreenY = 740;
    e.Button = uint8_t(button);
    Backend.Push(e);
    App->ProcessMessages();
  }
  // What the back end says of the system: the keyboard gone to another
  // program, the pointer taken, the menus to close.
  void System(TInputEvent::TKind kind) {
    TInputEvent e;
    e.Kind = kind;
    Backend.Push(e);
    App->ProcessMessages();
  }

  // A left click on B goes through, whatever the row did before (a while
  // later: not as the second half of a double click).
  void ExpectAClickOnBIsHeard() {
    Advance(1000);
    Log.clear();
    Click(Main, 200, 60);
    EXPECT_EQ(Log, (std::vector<std::string>{"B:downL", "B:click", "B:upL"}));
  }

  // Whether a normal window of the program was up at every moment since the
  // first one showed, from what the platform asked of the display.
  bool AlwaysAWindowUp() {
    std::vector<TWindowId> up;
    bool shown = false;
    for (auto [id, visible] : Backend.Shows) {
      auto* w = Backend.Window(id);
      if (!w || w->Params.Kind != TWindowKind::Normal) continue;
      std::erase(up, id);
      if (visible) up.push_back(id), shown = true;
      if (shown && up.empty()) return false;
    }
    return true;
  }

  TForm* Main = nullptr;
  TForm* Other = nullptr;
  TListener* A = nullptr;
  TListener* B = nullptr;
  TListener* C = nullptr;
  TPopupMenu* Menu = nullptr;
  std::vector<std::string> Log;
};

struct TRule {
  const char* Name;
  std::function<void(BehaviourTest&)> Check;
};
void PrintTo(const TRule& rule, std::ostream* os) { *os << rule.Name; }

// Each row drives the program as the back end would report the desktop, and
// checks what the program made of it.
const TRule kRules[] = {
    // While a button is down the window under the press holds the pointer:
    // the moves and the release come back from outside it.
    {"APressHoldsThePointerOutsideItsWindow",
     [](BehaviourTest& t) {
       t.Move(t.Main, 50, 50);
       t.Press(t.Main, 50, 50);
       t.Move(t.Main, 50, -40);  // above the window
       t.Move(t.Main, 50, 50);
       t.Release(t.Main, 50, 50);
       EXPECT_EQ(t.Log, (std::vector<std::string>{"A:downL", "A:click", "A:upL"}));
     }},
    // Every release ends its press, wherever it happens and whichever the
    // button: the next press of that button is heard at once.
    {"EveryReleaseEndsItsPress",
     [](BehaviourTest& t) {
       for (int button : {0, 1, 2})
         for (bool onTheWindow : {true, false}) {
           SCOPED_TRACE(testing::Message() << "button " << button << (onTheWindow ? ", released off the window" : ", released off every window"));
           t.Log.clear();
           t.Move(t.Main, 50, 50);
           t.Press(t.Main, 50, 50, button);
           if (onTheWindow) t.Release(t.Main, 50, -40, button);
           else t.OffEveryWindow(TInputEvent::MouseUp, button);
           EXPECT_EQ(std::count(t.Log.begin(), t.Log.end(), "A:click"), 0);
           EXPECT_FALSE(t.Menu->IsOpen()) << "a right release outside opened the menu";
           t.Log.clear();
           t.Move(t.Main, 200, 60);
           t.Press(t.Main, 200, 60, button);
           ASSERT_FALSE(t.Log.empty()) << "the next press was not heard";
           EXPECT_EQ(t.Log.front(), std::string("B:down") + "LRM"[button]);
           t.Release(t.Main, 200, 60, button);
           EXPECT_FALSE(t.Menu->IsOpen());
         }
       t.ExpectAClickOnBIsHeard();
     }},
    // A second button pressed during a press is a press of its own, and the
    // first press still ends with its own release.
    {"ASecondButtonIsAPressOfItsOwn",
     [](BehaviourTest& t) {
       t.Move(t.Main, 50, 50);
       t.Press(t.Main, 50, 50);
       t.Move(t.Main, 200, 60);
       t.Press(t.Main, 200, 60, 2);
       t.Release(t.Main, 200, 60, 2);
       t.Move(t.Main, 50, 50);
       t.Release(t.Main, 50, 50);
       ASSERT_GE(t.Log.size(), 2u);
       EXPECT_EQ(t.Log[1], "B:downM");
       EXPECT_EQ(std::count(t.Log.begin(), t.Log.end(), "A:click"), 1);
       EXPECT_EQ(t.Log.back(), "A:upL");
       t.ExpectAClickOnBIsHeard();
     }},
    // A menu that is up takes every press: one anywhere but on the menu only
    // closes it, and neither it nor its release reaches anything.
    {"AMenuTakesEveryPressAndAPressOutsideOnlyClosesIt",
     [](BehaviourTest& t) {
       struct TWhere {
         const char* Name;
         std::function<void(int button)> Press, Release;
       };
       const TWhere places[] = {
           {"on another control", [&](int b) { t.Press(t.Main, 200, 60, b); }, [&](int b) { t.Release(t.Main, 200, 60, b); }},
           {"on the menu's control", [&](int b) { t.Press(t.Main, 20, 20, b); }, [&](int b) { t.Release(t.Main, 20, 20, b); }},
           {"off every window", [&](int b) { t.OffEveryWindow(TInputEvent::MouseDown, b); },
            [&](int b) { t.OffEveryWindow(TInputEvent::MouseUp, b); }},
       };
       for (const TWhere& where : places)
         for (int button : {0, 1}) {
           SCOPED_TRACE(testing::Message() << where.Name << ", button " << button);
           t.Click(t.Main, 20, 90, 1);  // the menu opens below the presses
           ASSERT_TRUE(t.Menu->IsOpen());
           t.Log.clear();
           where.Press(button);
           EXPECT_FALSE(t.Menu->IsOpen());
           where.Release(button);
           EXPECT_FALSE(t.Menu->IsOpen()) << "its release opened the menu again";
           EXPECT_EQ(t.Log, std::vector<std::string>{});
           t.ExpectAClickOnBIsHeard();
         }
     }},
    // The program losing the keyboard to another program ends what it holds:
    // the menu closes choosing nothing, the keys held are up, and a press
    // under way ends without a click.
    {"LosingTheKeyboardClosesTheMenuAndEndsWhatIsHeld",
     [](BehaviourTest& t) {
       t.Click(t.Main, 20, 90, 1);
       ASSERT_TRUE(t.Menu->IsOpen());
       t.System(TInputEvent::CancelPopups);
       t.System(TInputEvent::KeysReleased);
       EXPECT_FALSE(t.Menu->IsOpen());
       t.Log.clear();
       ASSERT_EQ(t.Main->ActiveControl(), t.A);
       t.KeyDown(VK_SPACE);
       t.Move(t.Main, 200, 60);
       t.Press(t.Main, 200, 60);
       t.System(TInputEvent::CancelPopups);
       t.System(TInputEvent::KeysReleased);
       t.System(TInputEvent::CaptureLost);
       EXPECT_EQ(t.Log, (std::vector<std::string>{"A:key32", "B:downL", "A:keyup32", "B:upL"}));
       // The release the system kept, if it ever comes, clicks nothing.
       t.Release(t.Main, 200, 60);
       t.KeyUp(VK_SPACE);
       EXPECT_EQ(std::count(t.Log.begin(), t.Log.end(), "B:click"), 0);
       EXPECT_EQ(std::count(t.Log.begin(), t.Log.end(), "menu:chosen"), 0);
       t.ExpectAClickOnBIsHeard();
     }},
    // A window that hides while another shows waits for it: the program
    // always has a window up, and the desktop never gives the keyboard away.
    {"AWindowHidingForAnotherWaitsForIt",
     [](BehaviourTest& t) {
       t.A->OnClicked = [&t] {
         t.Main->Hide();
         t.Other->Show();
       };
       t.C->OnClicked = [&t] {
         t.Other->Hide();
         t.Main->Show();
       };
       t.Click(t.Main, 50, 50);
       t.App->ProcessMessages();
       ASSERT_TRUE(t.Backend.Window(t.Other->WindowId())->Visible);
       t.Click(t.Other, 50, 50);
       t.App->ProcessMessages();
       ASSERT_TRUE(t.Backend.Window(t.Main->WindowId())->Visible);
       EXPECT_FALSE(t.Backend.Window(t.Other->WindowId())->Visible);
       EXPECT_TRUE(t.AlwaysAWindowUp());
     }},
    // The window shown takes the keyboard, and gives it back when hidden,
    // without the display saying so.
    {"TheWindowShownTakesTheKeyboard",
     [](BehaviourTest& t) {
       t.Other->Show();
       t.App->ProcessMessages();
       t.KeyDown(VK_SPACE);
       t.KeyUp(VK_SPACE);
       t.Other->Hide();
       t.App->ProcessMessages();
       t.KeyDown(VK_SPACE);
       t.KeyUp(VK_SPACE);
       EXPECT_EQ(t.Log, (std::vector<std::string>{"C:key32", "C:keyup32", "A:key32", "A:keyup32"}));
     }},
};

TEST_P(BehaviourTest, Holds) { GetParam().Check(*this); }

INSTANTIATE_TEST_SUITE_P(EveryBackEnd, BehaviourTest, ::testing::ValuesIn(kRules),
                         [](const auto& p) { return std::string(p.param.Name); });

}  // namespace

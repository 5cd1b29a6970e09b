// Pop-up menus and hint windows through the platform's own dispatch and the virtual clock.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/core/errors.h"
#include "platform/ui/hints.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace plat;
using testutil::HeadlessTest;

// A form with a panel that names a three-entry menu, and a second panel without one.
class MenuTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(300, 200);
    Form->SetBounds(100, 100, 300, 200);
    Menu = new TPopupMenu(Form);
    for (const char* caption : {"Un", "Deux", "Trois"}) {
      auto* item = new TMenuItem(Menu);
      item->SetCaption(caption);
      item->OnClick = [this, caption](TObject* sender) {
        Chosen.push_back(caption);
        EXPECT_EQ(static_cast<TMenuItem*>(sender)->Caption(), caption);
        // The entry acts once its menu has gone and the window has the keyboard back.
        EXPECT_FALSE(Menu->IsOpen());
        EXPECT_EQ(App->ActiveForm(), Form);
      };
      Menu->Items()->Add(item);
    }
    Target = new TPanel(Form);
    Target->SetParent(Form);
    Target->SetBounds(10, 10, 120, 120);
    Target->SetPopupMenu(Menu);
    Other = new TPanel(Form);
    Other->SetParent(Form);
    Other->SetBounds(150, 10, 120, 120);
    Form->Show();
    App->ProcessMessages();
  }

  TMenuWindow* Open(int32_t x = 40, int32_t y = 40) {
    Click(Form, x, y, 1);
    TMenuWindow* w = MenuWindow();
    EXPECT_TRUE(w && w->Visible());
    return w;
  }
  TPoint ItemCentre(int i) {
    TRect r = MenuWindow()->ItemRect(i);
    return {r.Left + 10, (r.Top + r.Bottom) / 2};
  }

  TForm* Form = nullptr;
  TPopupMenu* Menu = nullptr;
  TPanel* Target = nullptr;
  TPanel* Other = nullptr;
  std::vector<std::string> Chosen;
};

TEST_F(MenuTest, ARightReleaseOpensTheMenuAtThePointerInAWindowOfItsOwn) {
  Press(Form, 40, 50, 1);
  EXPECT_EQ(MenuWindow(), nullptr);  // not at the press
  Release(Form, 40, 50, 1);
  TMenuWindow* w = MenuWindow();
  ASSERT_TRUE(w && w->Visible());
  EXPECT_EQ(w->Menu(), Menu);
  EXPECT_EQ(Menu->PopupComponent(), Target);
  auto* os = Backend.Window(w->WindowId());
  ASSERT_NE(os, nullptr);
  EXPECT_EQ(os->Params.Kind, TWindowKind::Popup);
  EXPECT_TRUE(os->Visible);
  EXPECT_EQ(Backend.WindowPosition(w->WindowId()), ScreenOf(Form, 40, 50));
  EXPECT_EQ(w->Selected(), -1);
  EXPECT_EQ(App->ActiveForm(), w);
  // Three lines in the menu colours, the frame raised.
  EXPECT_EQ(w->Height(), w->ItemRect(2).Bottom + 3);
  EXPECT_EQ(os->Screen.At(w->Width() / 2, w->ItemRect(1).Top + 1), ColorToPixel(clMenu));
  EXPECT_EQ(os->Screen.At(0, 0), ColorToPixel(cl3DLight));
  EXPECT_EQ(os->Screen.At(w->Width() - 1, w->Height() - 1), ColorToPixel(cl3DDkShadow));
}

// With the left button held on the control, a right click elsewhere still
// goes to it, and the menu knows whose it is.
TEST_F(MenuTest, ARightClickWhileTheLeftButtonHoldsTheControlOpensItsMenuForIt) {
  Press(Form, 40, 40);
  Move(Form, 200, 40);
  Click(Form, 200, 40, 1);
  ASSERT_TRUE(Menu->IsOpen());
  EXPECT_EQ(Menu->PopupComponent(), Target);
  Release(Form, 200, 40);
}

// A finger held still asks for the menu where it rests: over a control with
// one, the menu opens and the press ends without a click, the finger's
// release going nowhere; over one without, the press simply goes on.
TEST_F(MenuTest, AMenuAskedForAtAPointOpensThereAndEndsThePressWithoutAClick) {
  int targetClicks = 0, otherClicks = 0;
  Target->OnClick = [&](TObject*) { ++targetClicks; };
  Other->OnClick = [&](TObject*) { ++otherClicks; };
  auto askMenu = [&](int32_t x, int32_t y) {
    TInputEvent e = MouseEvent(TInputEvent::ContextMenu, Form, x, y, 0);
    Backend.Push(e);
    App->ProcessMessages();
  };

  Press(Form, 200, 40);
  askMenu(200, 40);
  EXPECT_FALSE(Menu->IsOpen());
  Release(Form, 200, 40);
  EXPECT_EQ(otherClicks, 1);

  Press(Form, 40, 40);
  askMenu(40, 40);
  ASSERT_TRUE(Menu->IsOpen());
  EXPECT_EQ(Menu->PopupComponent(), Target);
  Release(Form, 40, 40);
  EXPECT_EQ(targetClicks, 0);
  EXPECT_TRUE(Menu->IsOpen());
  EXPECT_TRUE(Chosen.empty());
  // The next press is a press like any other: outside the menu it closes it.
  Click(Form, 200, 40);
  EXPECT_FALSE(Menu->IsOpen());
  Click(Form, 200, 40);
  EXPECT_EQ(otherClicks, 2);
}

// The keyboard may go back to the window while its menu is open (the desktop
// gives it the focus) and play there until the window hides: the menu goes with it.
TEST_F(MenuTest, AMenuClosesWhenTheWindowItWasOpenedFromHides) {
  Open();
  TForm* other = MakeForm();
  other->Show();
  TInputEvent focus;
  focus.Kind = TInputEvent::WindowFocus;
  focus.Window = Form->WindowId();
  Backend.Push(focus);
  App->ProcessMessages();
  Form->Hide();
  EXPECT_FALSE(Menu->IsOpen());
  EXPECT_TRUE(Chosen.empty());
  EXPECT_EQ(App->ActiveForm(), other);
}

TEST_F(MenuTest, NearTheScreensEdgeTheMenuOpensToTheOtherSide) {
  TForm* corner = MakeForm(260, 160);
  corner->SetBounds(760, 600, 260, 160);
  corner->SetPopupMenu(Menu);
  corner->Show();
  Click(corner, 255, 155, 1);
  ASSERT_TRUE(Menu->IsOpen());
  TMenuWindow* w = MenuWindow();
  TPoint p = ScreenOf(corner, 255, 155);
  TPoint at = Backend.WindowPosition(w->WindowId());
  EXPECT_EQ(at.X, p.X - w->Width());
  EXPECT_EQ(at.Y, p.Y - w->Height());
}

TEST_F(MenuTest, TheEntryUnderThePointerIsHighlightedAndAReleaseOnItChoosesIt) {
  TMenuWindow* w = Open();
  TPoint c = ItemCentre(1);
  Move(w, c.X, c.Y);
  EXPECT_EQ(w->Selected(), 1);
  auto* os = Backend.Window(w->WindowId());
  EXPECT_EQ(os->Screen.At(w->ItemRect(1).Right - 2, c.Y), ColorToPixel(clHighlight));
  // Out of the menu, nothing is highlighted.
  Move(Form, 250, 180);
  EXPECT_EQ(w->Selected(), -1);
  // A press and release on the frame choose nothing and leave it open.
  Click(w, 1, 1);
  EXPECT_TRUE(w->Visible());
  Click(w, c.X, c.Y);
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(Chosen, std::vector<std::string>{"Deux"});
  EXPECT_EQ(Backend.Window(w->WindowId()), nullptr);  // its OS window is gone
}

TEST_F(MenuTest, TheRightButtonChoosesToo) {
  TMenuWindow* w = Open();
  TPoint c = ItemCentre(2);
  Click(w, c.X, c.Y, 1);
  EXPECT_EQ(Chosen, std::vector<std::string>{"Trois"});
  EXPECT_FALSE(Menu->IsOpen());
}

struct TKeysCase {
  const char* Name;
  std::vector<uint16_t> Keys;
  std::vector<std::string> Chosen;
  bool StaysOpen;
  friend void PrintTo(const TKeysCase& c, std::ostream* os) { *os << c.Name; }
};

class MenuKeysTest : public MenuTest, public ::testing::WithParamInterface<TKeysCase> {};

TEST_P(MenuKeysTest, TheKeyboardGoesToTheOpenMenu) {
  const TKeysCase& c = GetParam();
  Other->SetTabStop(true);
  TWinControl* focused = Form->ActiveControl();
  Open();
  for (uint16_t k : c.Keys) KeyDown(k);
  EXPECT_EQ(Chosen, c.Chosen);
  EXPECT_EQ(Menu->IsOpen(), c.StaysOpen);
  // The arrows moved no focus in the window beneath.
  EXPECT_EQ(Form->ActiveControl(), focused);
  if (!c.StaysOpen) {
    EXPECT_EQ(App->ActiveForm(), Form);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeysTest,
    ::testing::Values(TKeysCase{"DownEnterChoosesTheFirst", {VK_DOWN, VK_RETURN}, {"Un"}, false},
                      TKeysCase{"DownDownEnter", {VK_DOWN, VK_DOWN, VK_RETURN}, {"Deux"}, false},
                      TKeysCase{"UpStartsAtTheLast", {VK_UP, VK_RETURN}, {"Trois"}, false},
                      TKeysCase{"DownWrapsAround", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, {"Un"}, false},
                      TKeysCase{"UpWrapsAround", {VK_DOWN, VK_UP, VK_RETURN}, {"Trois"}, false},
                      TKeysCase{"EnterWithNothingHighlighted", {VK_RETURN}, {}, true},
                      TKeysCase{"EscapeClosesChoosingNothing", {VK_DOWN, VK_ESCAPE}, {}, false},
                      TKeysCase{"SidewaysDoesNothing", {VK_LEFT, VK_RIGHT}, {}, true}),
    [](const auto& p) { return std::string(p.param.Name); });

// A click outside the open menu only closes it: neither its press nor its
// release reaches what lies beneath (a control, the menu's own control, the
// window), whichever the button; the next click does.
TEST_F(MenuTest, AClickOutsideOnlyClosesTheMenu) {
  struct Case {
    const char* name;
    int32_t x, y;
    int button;
  };
  const Case cases[] = {
      {"left on another control", 200, 40, 0}, {"right on another control", 200, 40, 1},
      {"middle on another control", 200, 40, 2}, {"left on the menu's control", 20, 20, 0},
      {"right on the menu's control", 20, 20, 1}, {"left on the window", 250, 180, 0},
  };
  std::vector<std::string> heard;
  for (TPanel* p : {Target, Other}) {
    std::string name = p == Target ? "target" : "other";
    p->OnMouseDown = [&heard, name](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { heard.push_back(name + " down"); };
    p->OnMouseUp = [&heard, name](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { heard.push_back(name + " up"); };
    p->OnClick = [&heard, name](TObject*) { heard.push_back(name + " click"); };
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(60, 70);
    heard.clear();
    Move(Form, c.x, c.y);
    Press(Form, c.x, c.y, c.button);
    EXPECT_FALSE(Menu->IsOpen());
    Release(Form, c.x, c.y, c.button);
    EXPECT_FALSE(Menu->IsOpen()) << "the release opened the menu again";
    EXPECT_TRUE(heard.empty()) << heard.front();
    EXPECT_TRUE(Chosen.empty());
    EXPECT_EQ(App->ActiveForm(), Form);
    Click(Form, 200, 40);
    EXPECT_EQ(heard, (std::vector<std::string>{"other down", "other click", "other up"}));
  }
  // A right click elsewhere on the control opens it there.
  TMenuWindow* w = Open(60, 70);
  EXPECT_EQ(Backend.WindowPosition(w->WindowId()), ScreenOf(Form, 60, 70));
}

// While a menu is up every press on the screen comes to the program (the
// display holds the pointer for it where its windows would not get them): one
// outside every window only closes the menu, its release goes nowhere, and
// the hold lasts until that button is up.
TEST_F(MenuTest, ThePointerIsHeldWhileTheMenuIsUpAndUntilAPressOutsideEnds) {
  EXPECT_FALSE(Backend.PointerHeld);
  Open(60, 70);
  EXPECT_TRUE(Backend.PointerHeld);
  std::vector<std::string> heard;
  Other->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { heard.push_back("down"); };
  Other->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { heard.push_back("up"); };
  auto outside = [&](TInputEvent::TKind kind) {
    TInputEvent e;
    e.Kind = kind;
    e.ScreenX = 900;
    e.ScreenY = 700;
    Backend.Push(e);
    App->ProcessMessages();
  };
  outside(TInputEvent::MouseDown);
  EXPECT_FALSE(Menu->IsOpen());
  EXPECT_TRUE(Backend.PointerHeld) << "its release must come back too";
  outside(TInputEvent::MouseUp);
  EXPECT_FALSE(Backend.PointerHeld);
  EXPECT_TRUE(heard.empty());
  // A menu chosen from leaves nothing held either.
  Open(60, 70);
  const TPoint at = ItemCentre(0);
  Click(MenuWindow(), at.X, at.Y);
  EXPECT_EQ(Chosen, std::vector<std::string>{"Un"});
  EXPECT_FALSE(Backend.PointerHeld);
  Click(Form, 200, 40);
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));

  // Clicks faster than the program reads: the next press was taken under the
  // hold before the display heard of the let-go. It reaches its control, and
  // its release ends the hold.
  heard.clear();
  Open(60, 70);
  Backend.UnreadUnderHold = {MouseEvent(TInputEvent::MouseMove, Form, 200, 40, 0),
                             MouseEvent(TInputEvent::MouseDown, Form, 200, 40, 0)};
  outside(TInputEvent::MouseDown);
  outside(TInputEvent::MouseUp);
  App->ProcessMessages();
  EXPECT_EQ(heard, std::vector<std::string>{"down"});
  EXPECT_TRUE(Backend.PointerHeld) << "its release must come back too";
  Release(Form, 200, 40);
  EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
  EXPECT_FALSE(Backend.PointerHeld);
}

TEST_F(MenuTest, NoMenuOpensWithoutAutoPopupOrWithoutEntriesOrOverAControlWithout) {
  Menu->SetAutoPopup(false);
  Click(Form, 40, 40, 1);
  EXPECT_EQ(MenuWindow(), nullptr);
  Click(Form, 200, 40, 1);  // the other panel names no menu, nor does the window
  EXPECT_EQ(MenuWindow(), nullptr);
  auto* empty = new TPopupMenu(Form);
  Other->SetPopupMenu(empty);
  Click(Form, 200, 40, 1);
  EXPECT_TRUE(MenuWindow() == nullptr || !MenuWindow()->Visible());
}

TEST_F(MenuTest, AChildWithoutAMenuUsesItsParents) {
  auto* child = new TLabel(Form);
  child->SetParent(Target);
  child->SetBounds(5, 5, 40, 20);
  Click(Form, 20, 20, 1);
  ASSERT_TRUE(Menu->IsOpen());
  EXPECT_EQ(Menu->PopupComponent(), Target);
}

TEST_F(MenuTest, AnErrorInAnEntryIsShownAndTheLoopGoesOn) {
  App->SetTitle("jeu");
  Menu->Items()->Items(0)->OnClick = [](TObject*) { throw EPlatformError("échec"); };
  TMenuWindow* w = Open();
  TPoint c = ItemCentre(0);
  Click(w, c.X, c.Y);
  ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
  EXPECT_EQ(Backend.MessageBoxes[0], (std::pair<std::string, std::string>{"jeu", "échec"}));
  EXPECT_FALSE(Menu->IsOpen());
  w = Open();
  c = ItemCentre(1);
  Click(w, c.X, c.Y);
  EXPECT_EQ(Chosen, std::vector<std::string>{"Deux"});
}

TEST_F(MenuTest, EntriesBelongToTheirMenuAndChangesCloseAnOpenMenu) {
  TMenuItem* second = Menu->Items()->Items(1);
  Open();
  delete second;  // it leaves the menu, which closes rather than show a stale list
  EXPECT_FALSE(Menu->IsOpen());
  ASSERT_EQ(Menu->Items()->Count(), 2);
  EXPECT_EQ(Menu->Items()->Items(1)->Caption(), "Trois");

  // An entry moved into another entry leaves the first one.
  auto* sub = new TMenuItem(Menu);
  Menu->Items()->Add(sub);
  Menu->Items()->Items(0)->Add(sub);
  EXPECT_EQ(Menu->Items()->Count(), 2);
  EXPECT_EQ(sub->Parent(), Menu->Items()->Items(0));
  Menu->Items()->Items(0)->Add(Menu->Items()->Items(0));  // never itself
  EXPECT_EQ(Menu->Items()->Items(0)->Count(), 1);

  // Freeing the open menu closes its window; freeing an entry's holder frees it.
  Open();
  Target->SetPopupMenu(nullptr);
  delete Menu;
  Menu = nullptr;
  EXPECT_FALSE(MenuWindow()->Visible());
  EXPECT_EQ(Form->ComponentCount(), 2);  // the menu has left its owner
  App->ProcessMessages();
}

// ---- hints ----

class HintTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(300, 200);
    Form->SetBounds(100, 100, 300, 200);
    Label = new TLabel(Form);
    Label->SetParent(Form);
    Label->SetAutoSize(false);
    Label->SetBounds(10, 10, 200, 100);
    Label->SetCaption("lien");
    Label->SetHint("Quillore  -  Freewares, sharewares.");
    Label->SetShowHint(true);
    Plain = new TLabel(Form);
    Plain->SetParent(Form);
    Plain->SetAutoSize(false);
    Plain->SetBounds(10, 150, 200, 30);
    Form->Show();
    App->ProcessMessages();
  }

  bool HintShowing() { return HintWindow() && HintWindow()->Visible(); }

  TForm* Form = nullptr;
  TLabel* Label = nullptr;
  TLabel* Plain = nullptr;
};

TEST_F(HintTest, RestingOnAControlShowsItsHintNextToThePointerAfterHalfASecond) {
  Move(Form, 30, 30);
  Advance(kHintPauseMs - 1);
  EXPECT_FALSE(HintShowing());
  Advance(1);
  ASSERT_TRUE(HintShowing());
  THintWindow* h = HintWindow();
  EXPECT_EQ(h->Caption(), "Quillore  -  Freewares, sharewares.");
  auto* os = Backend.Window(h->WindowId());
  ASSERT_NE(os, nullptr);
  EXPECT_EQ(os->Params.Kind, TWindowKind::Tooltip);
  TPoint p = ScreenOf(Form, 30, 30);
  EXPECT_EQ(Backend.WindowPosition(h->WindowId()), (TPoint{p.X, p.Y + kHintCursorMargin}));
  // The classic colours: a dark frame round the pale yellow box, and text on it.
  EXPECT_EQ(os->Screen.At(0, 0), ColorToPixel(clWindowFrame));
  EXPECT_EQ(os->Screen.At(h->Width() - 1, h->Height() - 1), ColorToPixel(clWindowFrame));
  EXPECT_EQ(os->Screen.At(2, h->Height() / 2), ColorToPixel(clInfoBk));
  int textPixels = 0;
  for (int32_t y = 1; y < h->Height() - 1; ++y)
    for (int32_t x = 1; x < h->Width() - 1; ++x) textPixels += os->Screen.At(x, y) != ColorToPixel(clInfoBk);
  EXPECT_GT(textPixels, 100);
  // It takes neither the keyboard nor the pointer.
  EXPECT_EQ(App->ActiveForm(), Form);
  TPoint onHint = Backend.WindowPosition(h->WindowId());
  Move(Form, onHint.X - ScreenOf(Form, 0, 0).X + 3, onHint.Y - ScreenOf(Form, 0, 0).Y + 3);
  EXPECT_EQ(App->MouseControl(), Label);
  EXPECT_TRUE(HintShowing());
}

// The box is its text plus a margin: one line as wide as the text, and lines
// wrapped at the widest that fits when the text is longer than the maximum.
TEST_F(HintTest, TheHintFitsItsTextAndWrapsOnlyPastItsMaximumWidth) {
  struct Case {
    const char* text;
    int lines;
  };
  const Case cases[] = {
      {"Quillore  -  Freewares, sharewares.", 1},
      {"Quillore  -  Freewares, sharewares. Quillore  -  Freewares, sharewares. Quillore  -  Freewares.", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Label->SetHint(c.text);
    Move(Form, 10, 160);  // away, so that the next rest shows the hint anew
    Move(Form, 30, 30);
    Advance(kHintPauseMs);
    ASSERT_TRUE(HintShowing());
    THintWindow* h = HintWindow();
    TCanvas& canvas = h->Canvas();
    int32_t lineHeight = canvas.TextHeight("Wg");
    EXPECT_EQ(h->Height(), c.lines * lineHeight + 4);
    if (c.lines == 1) {
      EXPECT_EQ(h->Width(), canvas.TextWidth(c.text) + 8);
    } else {
      EXPECT_LE(h->Width(), kHintMaxWidth + 8);
      EXPECT_GT(h->Width(), kHintMaxWidth / 2 + 8);
    }
  }
}

TEST_F(HintTest, ThePointerMustRest) {
  Move(Form, 30, 30);
  for (int i = 0; i < 5; ++i) {
    Advance(kHintPauseMs - 100);
    Move(Form, 31 + i, 30);
  }
  EXPECT_FALSE(HintShowing());
  Advance(kHintPauseMs);
  EXPECT_TRUE(HintShowing());
  // Shown, it stays while the pointer moves on the control.
  Move(Form, 60, 60);
  EXPECT_TRUE(HintShowing());
}

enum class THintCloser { Time, Press, Leave, HideWindow };

std::string CloserName(THintCloser c) {
  switch (c) {
    case THintCloser::Time: return "AfterAFewSeconds";
    case THintCloser::Press: return "OnAPress";
    case THintCloser::Leave: return "WhenThePointerLeaves";
    case THintCloser::HideWindow: return "WhenTheWindowHides";
  }
  return "";
}

class HintCloseTest : public HintTest, public ::testing::WithParamInterface<THintCloser> {};

TEST_P(HintCloseTest, TheHintClosesAndDoesNotComeBackWhileResting) {
  Move(Form, 30, 30);
  Advance(kHintPauseMs);
  ASSERT_TRUE(HintShowing());
  switch (GetParam()) {
    case THintCloser::Time:
      Advance(kHintHidePauseMs - 1);
      EXPECT_TRUE(HintShowing());
      Advance(1);
      break;
    case THintCloser::Press:
      Press(Form, 30, 30);
      EXPECT_FALSE(HintShowing());
      Release(Form, 30, 30);
      break;
    case THintCloser::Leave:
      Move(Form, 250, 190);
      break;
    case THintCloser::HideWindow:
      Form->Hide();
      break;
  }
  EXPECT_FALSE(HintShowing());
  Advance(10 * kHintHidePauseMs);
  EXPECT_FALSE(HintShowing());
}

INSTANTIATE_TEST_SUITE_P(Closes, HintCloseTest,
                         ::testing::Values(THintCloser::Time, THintCloser::Press, THintCloser::Leave,
                                           THintCloser::HideWindow),
                         [](const auto& p) { return CloserName(p.param); });

TEST_F(HintTest, AfterAPressTheHintComesBackOnlyOnAnotherVisit) {
  Move(Form, 30, 30);
  Press(Form, 30, 30);
  Release(Form, 30, 30);
  Advance(2 * kHintPauseMs);
  EXPECT_FALSE(HintShowing());
  Move(Form, 30, 160);
  Move(Form, 30, 30);
  Advance(kHintPauseMs);
  EXPECT_TRUE(HintShowing());
}

struct TShowsCase {
  const char* Name;
  bool ShowHint;
  std::string Hint;
  bool FromParent;
  bool Shows;
  friend void PrintTo(const TShowsCase& c, std::ostream* os) { *os << c.Name; }
};

class HintShowsTest : public HintTest, public ::testing::WithParamInterface<TShowsCase> {};

TEST_P(HintShowsTest, OnlyAControlThatShowsAHintGetsOne) {
  const TShowsCase& c = GetParam();
  Plain->SetHint(c.Hint);
  if (c.FromParent) {
    Form->SetShowHint(c.ShowHint);
    Plain->SetParentShowHint(true);
  } else {
    Plain->SetShowHint(c.ShowHint);
  }
  Move(Form, 30, 160);
  Advance(kHintPauseMs);
  EXPECT_EQ(HintShowing(), c.Shows);
}

INSTANTIATE_TEST_SUITE_P(Shows, HintShowsTest,
                         ::testing::Values(TShowsCase{"ShowHintAndText", true, "aide", false, true},
                                           TShowsCase{"NoShowHint", false, "aide", false, false},
                                           TShowsCase{"NoText", true, "", false, false},
                                           TShowsCase{"FromTheWindow", true, "aide", true, true},
                                           TShowsCase{"WindowShowsNone", false, "aide", true, false}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(HintTest, NearTheScreensBottomTheHintGoesAbove) {
  TForm* low = MakeForm(300, 100);
  low->SetBounds(100, 660, 300, 100);
  low->SetHint("en bas");
  low->SetShowHint(true);
  low->Show();
  Move(low, 30, 95);
  Advance(kHintPauseMs);
  ASSERT_TRUE(HintShowing());
  THintWindow* h = HintWindow();
  TPoint p = ScreenOf(low, 30, 95);
  TPoint at = Backend.WindowPosition(h->WindowId());
  EXPECT_LT(at.Y + h->Height(), p.Y);
  EXPECT_EQ(at.X, p.X);
}

TEST_F(HintTest, AControlFreedWhileItsHintWaitsShowsNothing) {
  Move(Form, 30, 30);
  delete Label;
  Advance(kHintPauseMs);
  EXPECT_FALSE(HintShowing());
}

}  // namespace

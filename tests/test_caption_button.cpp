// Tests of the caption button: input paths, dialog keys, focus rule, painting, and the blinking caption.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "controls/caption_button.h"
#include "fixture.h"
#include "platform/core/errors.h"
#include "platform/ui/layout.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace plat;
using controls::TCustBtn;
using testutil::HeadlessTest;

// The form made in SetUp has this colour, so reading it at a point of a button means the form
// shows through there and the button drew nothing.
constexpr TPixel kNavy = RGBPixel(0, 0, 128);
constexpr TPixel kWhite = RGBPixel(255, 255, 255);
constexpr TPixel kBlack = RGBPixel(0, 0, 0);
constexpr TPixel kGray = RGBPixel(128, 128, 128);  // clInactiveCaption
constexpr TPixel kGreen = RGBPixel(0, 128, 0);     // the body colour the painting tests use

// One text pass as the button's canvas was asked to draw it.
struct TPass {
  // This is the colour as the canvas was asked for it, which may be a system colour such as
  // clBtnHighlight; ColorToPixel turns it into the pixel to look for on the screen.
  TColor Color;
  TRect Rect;
  int BkMode;
  friend bool operator==(const TPass&, const TPass&) = default;
};

// A failed comparison of pass lists prints through this operator. The colour goes out in
// hexadecimal, and std::dec is put back at once so that the coordinates and the mode read as
// decimal.
std::ostream& operator<<(std::ostream& os, const TPass& p) {
  return os << "{colour " << std::hex << uint32_t(p.Color) << std::dec << " at (" << p.Rect.Left << "," << p.Rect.Top
            << "," << p.Rect.Right << "," << p.Rect.Bottom << ") mode " << p.BkMode << "}";
}

// The tests drive a real button through the headless desktop. Input goes in at client points of
// Form, clicks come back through the handler AddButton installs, and drawing is read either from
// the screen (Px, Count) or from the canvas calls that RecordPasses collects.
class CustBtnTest : public HeadlessTest {
 protected:
  // The form is made but not shown, so a test can set properties before the windows exist and call
  // Show when it is ready.
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(320, 200, clNavy);
  }

  // Coordinates are client coordinates of the form. The button belongs to Form, yet several tables
  // delete theirs at the end of a row so that the next row starts with a single button.
  TCustBtn* AddButton(std::string_view caption, int32_t x = 20, int32_t y = 20, int32_t w = 75, int32_t h = 25) {
    auto* b = new TCustBtn(Form);
    b->SetParent(Form);
    b->SetBounds(x, y, w, h);
    b->SetCaption(caption);
    b->OnClick = [this, b](TObject* sender) {
      EXPECT_EQ(sender, b);
      Clicks[b]++;
      // The drawn state has to be read inside the handler: after the release Pressed is false
      // again, and the test could no longer tell how the button looked when the click fired.
      PressedAtClick.push_back(b->Pressed());
    };
    return b;
  }

  // The panel gives the focus somewhere to go that is not a button. It covers 200..300 by 120..180
  // of the form, so the point (200, 150) that some tests use as bare form lies on it once it
  // exists.
  TPanel* AddPanel() {
    auto* p = new TPanel(Form);
    p->SetParent(Form);
    p->SetBounds(200, 120, 100, 60);
    p->SetTabStop(true);
    return p;
  }

  // Processing the messages lets the first paint happen. Without it the pixel probes would look at
  // a screen the button has not drawn on yet.
  void Show() {
    Form->Show();
    App->ProcessMessages();
  }

  // Client point of the form at a point of a control.
  TPoint At(TControl* c, int32_t dx, int32_t dy) { return {c->Left() + dx, c->Top() + dy}; }
  // Dx and dy count from the control's top left corner: (10, 10) on a button at (20, 20) becomes
  // the form's point (30, 30).
  void MoveTo(TControl* c, int32_t dx, int32_t dy) { Move(Form, At(c, dx, dy).X, At(c, dx, dy).Y); }
  void PressOn(TControl* c, int32_t dx = 10, int32_t dy = 10, int button = 0) {
    Press(Form, At(c, dx, dy).X, At(c, dx, dy).Y, button);
  }
  void ReleaseOn(TControl* c, int32_t dx = 10, int32_t dy = 10, int button = 0) {
    Release(Form, At(c, dx, dy).X, At(c, dx, dy).Y, button);
  }
  void ClickOn(TControl* c, int32_t dx = 10, int32_t dy = 10) { Click(Form, At(c, dx, dy).X, At(c, dx, dy).Y); }

  // A pixel of a button as the screen shows it.
  TPixel Px(TControl* c, int32_t x, int32_t y) { return ScreenPixel(Form, c->Left() + x, c->Top() + y); }

  // Records every text pass of the button's canvas, with the background mode it is drawn in.
  void RecordPasses(TCustBtn* b) {
    // Calls that carry DT_CALCRECT only measure the caption and are left out, so Passes holds real
    // drawing in the order it was made. The background mode is not part of the call, so it is read
    // from the canvas while the call is under way.
    b->Canvas().OnText = [this, b](const TTextCall& call) {
      if (call.Formatted && !(call.Flags & DT_CALCRECT)) {
        EXPECT_EQ(call.Flags, DT_CENTER);
        EXPECT_EQ(std::string(call.Text), b->Caption());
        Passes.push_back({call.Color, call.Rect, b->Canvas().BkMode()});
      }
    };
  }

  // The caption's rectangle as the button lays it out: centred, halves rounded toward zero.
  static TRect CaptionRect(TCustBtn* b) {
    int32_t tw = TextRunWidth(b->Font().Log(), b->Caption());
    int32_t th = GetTextMetrics(b->Font().Log()).Height();
    // C++ division drops the fraction toward zero, which matters once the text is larger than the
    // button: a width of 30 and a text of 101 give -71 / 2 = -35, where rounding down would give
    // -36.
    int32_t left = (b->Width() - tw) / 2, top = (b->Height() - th) / 2;
    return {left, top, left + tw, top + th};
  }

  // Pixels of the button's rectangle r (button coordinates) on screen that differ from colour.
  int CountNot(TControl* c, const TRect& r, TPixel colour) {
    // Right and bottom are exclusive, as in the width and height that Count uses; Count depends on
    // this to get its answer as the area less the pixels that differ.
    int n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) n += Px(c, x, y) != colour;
    return n;
  }
  int Count(TControl* c, const TRect& r, TPixel colour) {
    return r.Width() * r.Height() - CountNot(c, r, colour);
  }

  // Public, so that the cases of a table can reach them.
 public:
  TForm* Form = nullptr;
  // Indexing a button that was not clicked adds it with 0, so a test can compare Clicks[b] with 0
  // directly. The keys are addresses, so a loop that deletes its buttons clears the map before a
  // new button may receive an old address.
  std::map<TCustBtn*, int> Clicks;
  std::vector<bool> PressedAtClick;
  std::vector<TPass> Passes;
};

// ---------------------------------------------------------------- construction and properties

TEST_F(CustBtnTest, ConstructionLeavesTheDocumentedState) {
  // The button has an owner but no parent yet, so the checks up to SetParent see what the
  // constructor alone set.
  auto* b = new TCustBtn(Form);
  EXPECT_EQ(b->Width(), 75);
  EXPECT_EQ(b->Height(), 25);
  EXPECT_EQ(b->BodyColor(), clBtnFace);
  // The comparison is exact, so a style flag added to the constructor fails here as surely as one
  // removed.
  EXPECT_EQ(b->ControlStyle(), TControlStyle(csClickEvents | csSetCaption | csDoubleClicks));
  EXPECT_TRUE(b->TabStop());
  EXPECT_EQ(b->Font().Color(), clBlack);
  EXPECT_FALSE(b->ParentFont());
  EXPECT_EQ(b->Frequence(), 500);
  for (TTimer* t : {b->HideTimer(), b->ShowTimer()}) {
    EXPECT_FALSE(t->Enabled());
    EXPECT_FALSE(t->Running());
    EXPECT_EQ(t->Interval(), 500u);
    EXPECT_EQ(t->Owner(), b);
  }
  EXPECT_EQ(b->ModalResult(), 0);
  EXPECT_EQ(b->Text3D(), controls::Aucun);
  EXPECT_EQ(b->Forme(), controls::Rectangle);
  EXPECT_FALSE(b->Cancel() || b->Default() || b->ActiveDefault() || b->ClignoText());
  EXPECT_FALSE(b->Pressed() || b->TextHidden() || b->KeyLatch());
  // The inherited colour is still the parent's: it is what the window is erased with.
  b->SetParent(Form);
  // BodyColor and Color are two separate values: the first was clBtnFace above, while the second
  // follows the navy form as soon as the button has a parent.
  EXPECT_EQ(b->Color(), clNavy);
}

TEST_F(CustBtnTest, SettersRepaintEvenForTheValueAlreadyHeld) {
  auto* b = AddButton("OK");
  Show();
  // The first three rows hand back the value the button already holds, so a setter that returned
  // early for an equal value would fail them. The caption row gives a new text.
  const std::pair<const char*, std::function<void()>> setters[] = {
      {"Color", [&] { b->SetBodyColor(b->BodyColor()); }},
      {"Forme", [&] { b->SetForme(b->Forme()); }},
      {"Text3D", [&] { b->SetText3D(b->Text3D()); }},
      {"Caption", [&] { b->SetCaption("Autre"); }},
  };
  for (const auto& [name, set] : setters) {
    // The region must be empty before the setter runs, or a repaint still pending from the row
    // before would pass for this one's. The ProcessMessages call at the end of each row empties it
    // again.
    ASSERT_TRUE(b->UpdateRegion().IsEmpty()) << name;
    set();
    EXPECT_FALSE(b->UpdateRegion().IsEmpty()) << name << " asked for no repaint";
    App->ProcessMessages();
  }
}

TEST_F(CustBtnTest, DefaultBeforeTheWindowExistsSeedsActiveDefaultWhenItIsMade) {
  auto* b = AddButton("OK");
  b->SetDefault(true);
  EXPECT_TRUE(b->Default());
  // Default is only stored so far. ActiveDefault, the flag that says which button answers Enter,
  // waits for the window.
  EXPECT_FALSE(b->ActiveDefault());
  Form->HandleNeeded();  // the windows are made, with no focus change yet
  EXPECT_TRUE(b->ActiveDefault());
}

// ---------------------------------------------------------------- mouse

TEST_F(CustBtnTest, MouseClickCopiesModalResultAndFiresWhileDrawnPressed) {
  auto* b = AddButton("OK");
  b->SetModalResult(6);
  Show();
  ClickOn(b);
  EXPECT_EQ(Clicks[b], 1);
  EXPECT_EQ(PressedAtClick, std::vector<bool>{true});
  EXPECT_FALSE(b->Pressed());
  // The form had no result of its own set here, so the 6 can only have come from the button's
  // click.
  EXPECT_EQ(Form->ModalResult(), 6);
  EXPECT_TRUE(b->Focused());
}

TEST_F(CustBtnTest, ClickOfAButtonWithoutModalResultClearsTheFormsResult) {
  auto* b = AddButton("OK");
  Show();
  // The form starts with a result other than zero, so the zero found afterwards shows that the
  // click wrote the button's own 0 and did not skip the copy.
  Form->SetModalResult(2);
  ClickOn(b);
  EXPECT_EQ(Form->ModalResult(), 0);
}

TEST_F(CustBtnTest, LeavingWhileHeldDrawsTheButtonUpAndTheReleaseOutsideDoesNotClick) {
  auto* b = AddButton("OK");
  Show();
  MoveTo(b, 10, 10);
  PressOn(b);
  EXPECT_TRUE(b->Pressed());
  // Row 1 tells the two looks apart on a focused button: RectangleEdgesAndFrames expects it black
  // when pressed and white when up.
  EXPECT_EQ(Px(b, 40, 1), kBlack) << "drawn pressed";
  Move(Form, 200, 150);
  EXPECT_FALSE(b->Pressed());
  EXPECT_NE(Px(b, 40, 1), kBlack) << "drawn up again as soon as the mouse leaves";
  MoveTo(b, 12, 12);
  EXPECT_FALSE(b->Pressed()) << "coming back does not press again";
  Move(Form, 200, 150);
  Release(Form, 200, 150);
  EXPECT_EQ(Clicks[b], 0);
}

TEST_F(CustBtnTest, ReleaseOfAPressMadeElsewhereDoesNotClick) {
  auto* quit = AddButton("Quitter", 20, 20);
  auto* again = AddButton("Rejouer", 20, 80);
  Show();
  // A press on one button abandoned outside it...
  MoveTo(quit, 10, 10);
  PressOn(quit);
  Move(Form, 200, 150);
  Release(Form, 200, 150);
  // ...then a press on the other, released over the first.
  MoveTo(again, 10, 10);
  PressOn(again);
  MoveTo(quit, 10, 10);
  // The release lands on a button that was pressed earlier, but that press has ended. A click
  // needs its press and its release on the same button, so neither one fires.
  ReleaseOn(quit);
  EXPECT_EQ(Clicks[quit], 0);
  EXPECT_EQ(Clicks[again], 0);
  // An ordinary click at the end shows that the crossed presses left nothing behind that would
  // block the next one.
  ClickOn(quit);
  EXPECT_EQ(Clicks[quit], 1);
}

TEST_F(CustBtnTest, DoubleClickClicksOnceAndItsSecondPressOnlyPresses) {
  auto* b = AddButton("OK");
  Show();
  ClickOn(b);
  // The clock has not moved since the click, so this press arrives as the second half of a double
  // click. It draws the button down, but its release adds nothing to the count.
  PressOn(b);
  EXPECT_TRUE(b->Pressed());
  ReleaseOn(b);
  EXPECT_FALSE(b->Pressed());
  EXPECT_EQ(Clicks[b], 1);
}

TEST_F(CustBtnTest, OtherMouseButtonsNeitherPressNorClick) {
  auto* b = AddButton("OK");
  Show();
  // Button 1 is the right one and 2 the middle one.
  for (int button : {1, 2}) {
    MoveTo(b, 10, 10);
    PressOn(b, 10, 10, button);
    EXPECT_FALSE(b->Pressed()) << button;
    ReleaseOn(b, 10, 10, button);
    EXPECT_EQ(Clicks[b], 0) << button;
  }
}

// ---------------------------------------------------------------- keyboard

TEST_F(CustBtnTest, HeldSpaceBarClicksOnceAtTheFirstKeyDown) {
  auto* b = AddButton("OK");
  Show();
  b->SetFocus();
  KeyDown(VK_SPACE);
  EXPECT_EQ(Clicks[b], 1);
  EXPECT_EQ(PressedAtClick, std::vector<bool>{true});
  // These two key downs are the repeats of a held key. The latch set by the first key down stops
  // them from clicking again, so the count stays at 1 until the key goes up.
  KeyDown(VK_SPACE, 0, true);
  KeyDown(VK_SPACE, 0, true);
  EXPECT_EQ(Clicks[b], 1);
  EXPECT_TRUE(b->Pressed());
  EXPECT_TRUE(b->KeyLatch());
  KeyUp(VK_SPACE);
  EXPECT_FALSE(b->Pressed());
  EXPECT_FALSE(b->KeyLatch());
  // The key up above cleared the latch, so this is a fresh press and brings the count to 2.
  KeyDown(VK_SPACE);
  KeyUp(VK_SPACE);
  EXPECT_EQ(Clicks[b], 2);
}

TEST_F(CustBtnTest, KeyDownHandlerDecidesWhichKeyIsTested) {
  struct {
    uint16_t Typed, HandlerGives;
    int Clicks;
  } cases[] = {
      {'X', VK_SPACE, 1},  // a handler may turn a key into the space bar
      {VK_SPACE, 0, 0},    // or swallow the space bar
      {'A', 'A', 0},       // other keys click nothing and latch nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Clicks.clear();
    auto* b = AddButton("OK");
    Show();
    b->SetFocus();
    // The handler receives the key by reference and runs before the button tests it, so the button
    // acts on what the handler leaves there and not on what was typed.
    b->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { key = c.HandlerGives; };
    KeyDown(c.Typed);
    EXPECT_EQ(Clicks[b], c.Clicks);
    EXPECT_EQ(b->KeyLatch(), c.Clicks == 1);
    // The handler goes before the key ups, so that these reach the button unchanged. The space
    // bar's key up is sent as well because in the first row 'X' was taken for a space, and it is
    // the space bar that releases the latch.
    b->OnKeyDown = nullptr;
    KeyUp(c.Typed);
    KeyUp(VK_SPACE);
    delete b;
  }
}

TEST_F(CustBtnTest, SpaceKeyUpClearsAPressMadeWithTheMouse) {
  auto* b = AddButton("OK");
  Show();
  MoveTo(b, 10, 10);
  PressOn(b);
  // No space key down came first. Mouse and keyboard share one pressed state, and the space bar's
  // key up clears it whichever of them set it.
  KeyUp(VK_SPACE);
  EXPECT_FALSE(b->Pressed());
}

// A form with a default button, a cancel button, a plain button and a panel.
class DialogKeyTest : public CustBtnTest {
 protected:
  // The base SetUp comes first because AddButton needs its form. Ok and Esc carry the two dialog
  // roles; Plain and Panel only serve as places for the focus.
  void SetUp() override {
    CustBtnTest::SetUp();
    Ok = AddButton("OK", 10, 10);
    Ok->SetDefault(true);
    Esc = AddButton("Annuler", 10, 50);
    Esc->SetCancel(true);
    Plain = AddButton("Autre", 10, 90);
    Panel = AddPanel();
    Show();
  }

 public:
  TCustBtn* Ok = nullptr;
  TCustBtn* Esc = nullptr;
  TCustBtn* Plain = nullptr;
  TPanel* Panel = nullptr;
};

TEST_F(DialogKeyTest, EnterAndEscapeClickTheButtonThatAnswersThem) {
  struct TCase {
    const char* Name;
    // Case matters here: 'P' is the plain button and 'p' the panel.
    char Focus;  // O(k), E(sc), P(lain), p(anel), n(one)
    uint16_t Key;
    uint32_t Shift;
    std::function<void(DialogKeyTest&)> Setup;
    // A row with 0 matches none of the three letters compared below, so it requires that no button
    // at all was clicked.
    char Clicked;  // O, E, P or 0
  };
  const TCase cases[] = {
      {"Enter on the panel clicks the default button", 'p', VK_RETURN, 0, nullptr, 'O'},
      {"Enter with no focused control clicks the default button", 'n', VK_RETURN, 0, nullptr, 'O'},
      {"Enter on a plain button clicks it, not the default one", 'P', VK_RETURN, 0, nullptr, 'P'},
      {"Enter on the default button clicks it", 'O', VK_RETURN, 0, nullptr, 'O'},
      {"Escape on the panel clicks the cancel button", 'p', VK_ESCAPE, 0, nullptr, 'E'},
      {"Escape on a plain button still clicks the cancel button", 'P', VK_ESCAPE, 0, nullptr, 'E'},
      {"Shift+Enter", 'p', VK_RETURN, ssShift, nullptr, 0},
      {"Ctrl+Enter", 'p', VK_RETURN, ssCtrl, nullptr, 0},
      {"Alt+Enter", 'p', VK_RETURN, ssAlt, nullptr, 0},
      {"Shift+Escape", 'p', VK_ESCAPE, ssShift, nullptr, 0},
      {"a hidden default button", 'p', VK_RETURN, 0, [](DialogKeyTest& t) { t.Ok->SetVisible(false); }, 0},
      {"a disabled cancel button", 'p', VK_ESCAPE, 0, [](DialogKeyTest& t) { t.Esc->SetEnabled(false); }, 0},
      {"a cancel button on a disabled panel", 'O', VK_ESCAPE, 0,
       [](DialogKeyTest& t) {
         // The cancel button stays enabled itself and only its parent is disabled, so the row
         // checks that the state of the parent counts too.
         t.Esc->SetParent(t.Panel);
         t.Esc->SetBounds(0, 0, 75, 25);
         t.Panel->SetEnabled(false);
       },
       0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from a fresh form.
    TearDown();
    // SetUp makes new buttons and moves Ok, Esc, Plain and Panel to them. Setup and the focus
    // switch therefore have to come after it, as the old pointers are dead.
    SetUp();
    Clicks.clear();
    if (c.Setup) c.Setup(*this);
    switch (c.Focus) {
      case 'O': Ok->SetFocus(); break;
      case 'E': Esc->SetFocus(); break;
      case 'P': Plain->SetFocus(); break;
      case 'p': Panel->SetFocus(); break;
      default: Form->SetActiveControl(nullptr); break;
    }
    KeyDown(c.Key, c.Shift);
    KeyUp(c.Key, c.Shift);
    // The comparison turns into 1 or 0, so this checks the exact number of clicks: a button that
    // fired on both the key down and the key up would fail.
    EXPECT_EQ(Clicks[Ok], c.Clicked == 'O');
    EXPECT_EQ(Clicks[Esc], c.Clicked == 'E');
    EXPECT_EQ(Clicks[Plain], c.Clicked == 'P');
    EXPECT_FALSE(Ok->Pressed() || Esc->Pressed() || Plain->Pressed()) << "the dialog keys never draw a press";
  }
}

TEST_F(DialogKeyTest, FocusRuleChoosesWhichButtonAnswersEnter) {
  struct {
    const char* Name;
    std::function<void(DialogKeyTest&)> Focus;
    bool Ok, Plain;
  } cases[] = {
      {"a plain button", [](DialogKeyTest& t) { t.Plain->SetFocus(); }, false, true},
      {"the default button", [](DialogKeyTest& t) { t.Ok->SetFocus(); }, true, false},
      {"a panel", [](DialogKeyTest& t) { t.Panel->SetFocus(); }, true, false},
      {"nothing", [](DialogKeyTest& t) { t.Form->SetActiveControl(nullptr); }, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Focus(*this);
    // Exactly one button holds the flag in each row: a focused button takes it for itself, and
    // otherwise it falls to the button marked Default.
    EXPECT_EQ(Ok->ActiveDefault(), c.Ok);
    EXPECT_EQ(Plain->ActiveDefault(), c.Plain);
    EXPECT_FALSE(Esc->ActiveDefault());
  }
  // Setting Default makes every button of the form look again at once.
  Panel->SetFocus();
  // The focus stays on the panel through these lines, so the changes of ActiveDefault come from
  // the setters alone and not from a focus change.
  Plain->SetDefault(true);
  EXPECT_TRUE(Plain->ActiveDefault());
  Ok->SetDefault(false);
  EXPECT_FALSE(Ok->ActiveDefault());
}

TEST_F(CustBtnTest, AcceleratorClicksAnEnabledButtonEvenWhenHidden) {
  struct {
    const char* Caption;
    // One typed character is one byte here, while captions are UTF-8. In the accented row the byte
    // E9 therefore has to match the two bytes C3 89, across the difference of case as well.
    char Typed;
    bool Alt;
    std::function<void(TCustBtn*)> Setup;
    bool Clicks;
  } cases[] = {
      {"&Rejouer", 'r', true, nullptr, true},
      {"&Rejouer", 'R', true, nullptr, true},
      {"Re&jouer", 'j', true, nullptr, true},
      {"Re&jouer", 'r', true, nullptr, false},
      {"Quitter&", 'r', true, nullptr, false},  // a final "&" marks nothing
      {"Quitter", 'q', true, nullptr, false},
      {"&\xC3\x89" "diter", '\xE9', true, nullptr, true},  // É typed as é
      {"&Rejouer", 'r', true, [](TCustBtn* b) { b->SetVisible(false); }, true},
      {"&Rejouer", 'r', true, [](TCustBtn* b) { b->SetEnabled(false); }, false},
      {"&Rejouer", 'r', false, nullptr, true},  // the focused panel takes no characters
  };
  auto* panel = AddPanel();
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Caption) + " / " + c.Typed);
    Clicks.clear();
    auto* b = AddButton(c.Caption, 20, 20);
    if (c.Setup) c.Setup(b);
    // The focus is put back on the panel in each row, so the button under test is reached by its
    // accelerator and not because it has the focus.
    panel->SetFocus();
    if (c.Alt)
      SysChar(c.Typed);
    else
      Char(c.Typed);
    EXPECT_EQ(Clicks[b], c.Clicks ? 1 : 0);
    EXPECT_FALSE(b->Pressed());
    // The next row's button often has the same accelerator. One left on the form could take the
    // character in its place.
    delete b;
  }
}

// ---------------------------------------------------------------- painting

// Probes of the edges: a point of the button and the colour expected there.
struct TProbe {
  int32_t X, Y;
  TPixel Colour;
};

TEST_F(CustBtnTest, RectangleEdgesAndFrames) {
  // 80 x 30, body green; probes away from the caption.
  const int32_t W = 80, H = 30;
  // With the focus, a black frame one pixel wide goes round the outside and the edges move in by
  // one. At W = 80 the gray column moves from 78 (W - 2) to 77 (W - 3), and the white row from 0
  // to 1.
  struct {
    const char* Name;
    bool Focused, Pressed;
    std::vector<TProbe> Probes;
  } cases[] = {
      {"plain",
       false,
       false,
       {{0, 15, kWhite}, {40, 0, kWhite}, {W - 1, 15, kBlack}, {40, H - 1, kBlack}, {W - 2, 15, kGray},
        {40, H - 2, kGray}, {1, H - 2, kGreen}, {5, 5, kGreen}}},
      {"focused",
       true,
       false,
       {{0, 15, kBlack}, {40, 0, kBlack}, {1, 15, kWhite}, {40, 1, kWhite}, {W - 1, 15, kBlack}, {W - 2, 15, kBlack},
        {W - 3, 15, kGray}, {40, H - 1, kBlack}, {40, H - 2, kBlack}, {40, H - 3, kGray}, {5, 5, kGreen}}},
      {"pressed",
       false,
       true,
       {{2, 15, kBlack}, {40, 2, kBlack}, {W - 3, 15, kBlack}, {40, H - 3, kBlack}, {3, 15, kGreen}, {40, 3, kGreen}}},
      {"focused and pressed",
       true,
       true,
       {{1, 15, kBlack}, {40, 1, kBlack}, {W - 3, 15, kBlack}, {40, H - 3, kBlack}, {3, 15, kGreen}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The caption is empty so that no probe can land on text.
    auto* b = AddButton("", 20, 20, W, H);
    b->SetBodyColor(clGreen);
    auto* panel = AddPanel();
    Show();
    if (c.Pressed) {
      MoveTo(b, 40, 15);
      PressOn(b, 40, 15);
    }
    // The focus is settled after the press because pressing with the mouse can move it to the
    // button. In the row that is pressed but not focused, the panel takes it back while the button
    // stays down.
    if (c.Focused)
      b->SetFocus();
    else
      panel->SetFocus();
    App->ProcessMessages();
    for (const TProbe& p : c.Probes)
      EXPECT_EQ(Px(b, p.X, p.Y), p.Colour) << "at " << p.X << "," << p.Y;
    // The point (300, 10) is off both the button and the panel, so the release ends the press
    // without a click before the button is deleted.
    Release(Form, 300, 10);
    delete b;
    delete panel;
    App->ProcessMessages();
  }
}

TEST_F(CustBtnTest, CoinsRabotesCutsItsWindowToTheRoundedOutline) {
  const int32_t W = 145, H = 33;
  auto* b = AddButton("", 20, 20, W, H);
  b->SetBodyColor(clGreen);
  b->SetForme(controls::CoinsRabotes);
  AddPanel()->SetTabOrder(0);  // keeps the focus frame away
  Show();
  ASSERT_TRUE(b->WindowRgn().has_value());
  // The region is compared whole, so size and corner rounding must both match; the pixel probes
  // below then show that the screen follows it.
  EXPECT_EQ(*b->WindowRgn(), TRegion::RoundRect(0, 0, W, H, 12, 12));
  // Outside the outline the form shows through; inside, the edges.
  for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}}) EXPECT_EQ(Px(b, x, y), kNavy);
  EXPECT_EQ(Px(b, W / 2, 0), kWhite);
  EXPECT_EQ(Px(b, 0, H / 2), kWhite);
  EXPECT_EQ(Px(b, W / 2, H - 1), kBlack);
  EXPECT_EQ(Px(b, W - 1, H / 2), kBlack);
  EXPECT_EQ(Px(b, W / 2, H - 2), kGray);
  EXPECT_EQ(Px(b, W - 2, H / 2), kGray);
  EXPECT_EQ(Px(b, W / 2, H / 2), kGreen);
  // A press on a cut corner is the form's.
  MoveTo(b, 0, 0);
  // The point is inside the button's bounds but outside its region, so the press goes past the
  // button to the form behind it.
  PressOn(b, 0, 0);
  ReleaseOn(b, 0, 0);
  EXPECT_EQ(Clicks[b], 0);
  EXPECT_FALSE(b->Pressed());
  ClickOn(b, W / 2, H / 2);
  EXPECT_EQ(Clicks[b], 1);
  // Back to a rectangle, the window is whole again.
  b->SetForme(controls::Rectangle);
  App->ProcessMessages();
  App->ProcessMessages();
  EXPECT_FALSE(b->WindowRgn().has_value());
  // This same corner pixel was navy while the region cut it off; now it belongs to the black
  // bottom edge.
  EXPECT_EQ(Px(b, W - 1, H - 1), kBlack);
}

TEST_F(CustBtnTest, CoinsRabotesFrames) {
  const int32_t W = 145, H = 33;
  // The frame moves the edges in just as on the rectangle: with H = 33 the black bottom row goes
  // from 32 to 31 and the gray one from 31 to 30.
  struct {
    const char* Name;
    bool Focused, Pressed;
    std::vector<TProbe> Probes;
  } cases[] = {
      {"focused", true, false, {{W / 2, 1, kWhite}, {W / 2, H - 2, kBlack}, {W / 2, H - 3, kGray}, {W / 2, 3, kGreen}}},
      {"pressed", false, true, {{W / 2, 1, kBlack}, {W / 2, 2, kBlack}, {W / 2, H - 3, kBlack}, {W / 2, 3, kGreen}}},
      {"focused and pressed", true, true, {{W / 2, 1, kBlack}, {W / 2, H - 3, kBlack}, {1, H / 2, kBlack}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* b = AddButton("", 20, 20, W, H);
    b->SetBodyColor(clGreen);
    b->SetForme(controls::CoinsRabotes);
    auto* panel = AddPanel();
    Show();
    if (c.Pressed) {
      MoveTo(b, W / 2, H / 2);
      PressOn(b, W / 2, H / 2);
    }
    if (c.Focused)
      b->SetFocus();
    else
      panel->SetFocus();
    App->ProcessMessages();
    for (const TProbe& p : c.Probes)
      EXPECT_EQ(Px(b, p.X, p.Y), p.Colour) << "at " << p.X << "," << p.Y;
    Release(Form, 300, 10);
    delete b;
    delete panel;
    App->ProcessMessages();
  }
}

TEST_F(CustBtnTest, CaptionPassesFollowText3DAndTheDisabledLook) {
  const TColor ink = clRed;
  struct {
    controls::T3D Effect;
    bool Enabled;
    int Mode;
    // An offset moves the pass by the same amount in x and y, so +1 is one pixel right and down.
    // The order of the list is the drawing order, and the ink or its disabled colour comes last so
    // that it lies on top.
    std::vector<std::pair<TColor, int>> Passes;  // colour, and offset of the pass (-1 A, 0 C, +1 B)
  } cases[] = {
      {controls::Aucun, true, OPAQUE, {{ink, 0}}},
      {controls::Relief, true, TRANSPARENT, {{clInactiveCaption, 1}, {clBtnHighlight, -1}, {ink, 0}}},
      {controls::Graver, true, TRANSPARENT, {{clBtnHighlight, 1}, {ink, 0}}},
      {controls::Contour, true, TRANSPARENT, {{clWhite, 1}, {clWhite, -1}, {ink, 0}}},
      {controls::Aucun, false, TRANSPARENT, {{clBtnHighlight, 1}, {clInactiveCaption, 0}}},
      {controls::Relief, false, TRANSPARENT, {{clBtnHighlight, 1}, {clInactiveCaption, 0}}},
      {controls::Contour, false, TRANSPARENT, {{clBtnHighlight, 1}, {clInactiveCaption, 0}}},
  };
  for (const auto& c : cases) {
    // The trace number packs both settings of the row: its last digit is 1 when the button is
    // enabled and 0 when it is not.
    SCOPED_TRACE(int(c.Effect) * 10 + c.Enabled);
    auto* b = AddButton("Rejouer", 20, 20, 145, 33);
    b->SetBodyColor(clGreen);
    b->Font().SetColor(ink);
    b->Font().SetHeight(-16);
    b->SetText3D(c.Effect);
    b->SetEnabled(c.Enabled);
    RecordPasses(b);
    Show();
    // The passes of the first paint are dropped, so that the list holds those of the one repaint
    // asked for next.
    Passes.clear();
    b->Invalidate();
    App->ProcessMessages();
    const TRect C = CaptionRect(b);
    std::vector<TPass> want;
    for (auto [colour, off] : c.Passes) want.push_back({colour, C.Offset(off, off), c.Mode});
    EXPECT_EQ(Passes, want);
    // On screen: text in the caption's box, nothing drawn around it, and the last pass on top.
    const TRect around{C.Left - 1, C.Top - 1, C.Right + 1, C.Bottom + 1};
    // The box is one pixel larger on each side because the shifted passes reach that far beyond
    // the caption's own rectangle.
    EXPECT_GT(CountNot(b, around, kGreen), 20);
    // The strips above and below the caption start at 3 and stop short of column 142, which is W -
    // 3 and the innermost edge column of a focused button. Edges and focus frame therefore never
    // count as stray drawing.
    EXPECT_EQ(CountNot(b, {3, 3, 142, around.Top}, kGreen), 0);
    EXPECT_EQ(CountNot(b, {3, around.Bottom, 142, 29}, kGreen), 0);
    TPixel top = ColorToPixel(want.back().Color);
    // Only pixels of exactly the last pass's colour count. If an earlier pass were drawn over it,
    // few or none would be left.
    EXPECT_GT(Count(b, C, top), 10);
    delete b;
    App->ProcessMessages();
  }
}

TEST_F(CustBtnTest, CaptionBoxIsMeasuredWithItsAmpersandAndMayOverflowTheButton) {
  auto* b = AddButton("&Quitter", 20, 20, 75, 25);
  RecordPasses(b);
  Show();
  ASSERT_FALSE(Passes.empty());
  EXPECT_EQ(Passes.back().Rect.Width(), TextRunWidth(b->Font().Log(), "&Quitter"));
  // This makes the check above mean something: a box measured after removing the ampersand would
  // have the smaller width.
  EXPECT_GT(Passes.back().Rect.Width(), TextRunWidth(b->Font().Log(), "Quitter"));

  // Wider and taller than the button: halves rounded toward zero, drawing kept inside.
  Passes.clear();
  // Bounds, font and caption all change before the messages run, so the sizes measured below have
  // to be taken after the three changes.
  b->SetBounds(20, 20, 30, 9);
  b->Font().SetHeight(-16);
  b->SetCaption("Rejouer une partie");
  App->ProcessMessages();
  ASSERT_FALSE(Passes.empty());
  int32_t tw = TextRunWidth(b->Font().Log(), b->Caption());
  int32_t th = GetTextMetrics(b->Font().Log()).Height();
  // The overflow is halved as a positive number and then negated, which gives the same rounding
  // toward zero as CaptionRect.
  EXPECT_EQ(Passes[0].Rect.Left, -((tw - 30) / 2));
  EXPECT_EQ(Passes[0].Rect.Top, -((th - 9) / 2));
  // The button covers columns 20 to 49 and rows 20 to 28. The loops read the lines just outside
  // it, where any text that escaped would replace the navy.
  for (int32_t x = 0; x < 320; ++x) {
    EXPECT_EQ(ScreenPixel(Form, x, 19), kNavy);
    EXPECT_EQ(ScreenPixel(Form, x, 29), kNavy);
  }
  for (int32_t y = 20; y < 29; ++y) {
    EXPECT_EQ(ScreenPixel(Form, 19, y), kNavy);
    EXPECT_EQ(ScreenPixel(Form, 50, y), kNavy);
  }
}

// ---------------------------------------------------------------- blinking

class BlinkTest : public CustBtnTest {
 protected:
  void SetUp() override {
    CustBtnTest::SetUp();
    // Red text on a black body makes the caption the only red thing in the button, which is what
    // lets Ink stand for the caption being visible.
    B = AddButton("Rejouer une partie", 47, 40, 145, 33);
    B->SetForme(controls::CoinsRabotes);
    B->SetBodyColor(clBlack);
    B->Font().SetColor(clRed);
    B->Font().SetHeight(-16);
    // Events are logged with the time since Start, so one list checks which handlers ran, in what
    // order and when.
    B->OnTextNo = [this](TObject* s) {
      EXPECT_EQ(s, B);
      Events.push_back("no@" + std::to_string(Elapsed()));
    };
    B->OnTextYes = [this](TObject* s) {
      EXPECT_EQ(s, B);
      Events.push_back("yes@" + std::to_string(Elapsed()));
    };
    Show();
  }
  void Start() {
    // The clock is read before blinking is switched on because the setter raises OnTextYes at
    // once; with T0 set later that first event would not read yes@0.
    T0 = Backend.NowMs();
    B->SetClignoText(true);
  }
  uint64_t Elapsed() { return Backend.NowMs() - T0; }
  // Runs the clock to a time after Start.
  void RunTo(uint64_t t) { Advance(T0 + t - Backend.NowMs()); }
  // Red caption pixels on the screen.
  int Ink() { return Count(B, {0, 0, B->Width(), B->Height()}, RGBPixel(255, 0, 0)); }

  TCustBtn* B = nullptr;
  // RunTo counts from this time in unsigned arithmetic, so the targets within a test must go
  // upwards: asking for 1000 once the clock stands at 1200 would wrap to an enormous wait.
  uint64_t T0 = 0;
  std::vector<std::string> Events;
};

TEST_F(BlinkTest, TwoTimersHandOverEveryFrequence) {
  // The ink of the steady caption is the measure for the shown phases: the same number of pixels
  // must come back after each hidden one.
  const int shown = Ink();
  ASSERT_GT(shown, 20);
  Start();
  EXPECT_EQ(Events, std::vector<std::string>{"yes@0"});
  EXPECT_TRUE(B->HideTimer()->Running());
  EXPECT_TRUE(B->ShowTimer()->Running());
  // Both fall due at F: the hide tick comes first, the show tick at once after it,
  // so the caption only flickers and the first full hidden phase starts at 2F.
  RunTo(500);
  EXPECT_EQ(Events, (std::vector<std::string>{"yes@0", "no@500", "yes@500"}));
  EXPECT_FALSE(B->TextHidden());
  EXPECT_TRUE(B->HideTimer()->Running());
  EXPECT_FALSE(B->ShowTimer()->Running());
  EXPECT_EQ(Ink(), shown);
  // The times sit on both sides of the switches, to the millisecond. The hide tick at 1000 sets
  // the show timer for 1500, whose tick sets the hide timer for 2000.
  struct {
    uint64_t At;
    bool Hidden;
  } phases[] = {{999, false}, {1000, true}, {1499, true}, {1500, false}, {1999, false}, {2000, true}, {2500, false}};
  for (const auto& p : phases) {
    RunTo(p.At);
    SCOPED_TRACE(p.At);
    EXPECT_EQ(B->TextHidden(), p.Hidden);
    // In steady blinking one timer runs: HideTimer through the shown phase, ShowTimer through the hidden one.
    EXPECT_EQ(B->HideTimer()->Running(), !p.Hidden);
    EXPECT_EQ(B->ShowTimer()->Running(), p.Hidden);
    if (p.Hidden)
      EXPECT_EQ(Ink(), 0);
    else
      EXPECT_EQ(Ink(), shown);
  }
  EXPECT_EQ(Events, (std::vector<std::string>{"yes@0", "no@500", "yes@500", "no@1000", "yes@1500", "no@2000",
                                              "yes@2500"}));
}

TEST_F(BlinkTest, TickRedrawsTheCaptionAloneAndSendsOnlyItsRectangle) {
  Start();
  // The clock stops one millisecond before the hide tick, so whatever is sent after the list is
  // cleared belongs to that tick.
  RunTo(999);
  // This is a reference to the back end's own list, so clearing it starts a new record and later
  // sends show up in it.
  auto& sent = Backend.Window(Form->WindowId())->Presented;
  sent.clear();
  RunTo(1000);
  ASSERT_TRUE(B->TextHidden());
  ASSERT_FALSE(sent.empty());
  // What is sent is given in the window's coordinates, so the caption's rectangle moves by the
  // button's position on the form before the two are compared.
  const TRect C = CaptionRect(B).Offset(B->Left(), B->Top());
  // The cover reaches one pixel past C; its one-pixel outline may touch one more.
  const TRect allowed{C.Left - 2, C.Top - 2, C.Right + 2, C.Bottom + 2};
  // A rectangle equals its intersection with another only when it lies wholly inside it.
  for (const TRect& r : sent) EXPECT_EQ(r.Intersect(allowed), r) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  EXPECT_TRUE(B->UpdateRegion().IsEmpty()) << "the tick's caption is painted in the same pass";
  sent.clear();
  RunTo(1500);
  ASSERT_FALSE(B->TextHidden());
  for (const TRect& r : sent) EXPECT_EQ(r.Intersect(allowed), r);
  // Between ticks nothing at all is sent.
  sent.clear();
  RunTo(1999);
  EXPECT_TRUE(sent.empty());
}

TEST_F(BlinkTest, DisablingUncoversAtOnceSilencesTheTicksAndEnablingResumesAfterF) {
  Start();
  RunTo(1100);
  ASSERT_TRUE(B->TextHidden());
  Events.clear();
  B->SetEnabled(false);
  // This is checked before any message runs: disabling lifts the cover in the setter itself, and
  // only the drawing waits for the paint.
  EXPECT_FALSE(B->TextHidden());
  App->ProcessMessages();
  EXPECT_GT(Count(B, CaptionRect(B), kGray), 20) << "the caption shows in the disabled look at once";
  // The disabled look has no red, so zero here says that the old ink is gone, not that the caption
  // is hidden.
  EXPECT_EQ(Ink(), 0);
  RunTo(3000);
  EXPECT_TRUE(Events.empty());
  EXPECT_FALSE(B->TextHidden());
  EXPECT_TRUE(B->ShowTimer()->Running()) << "the show timer keeps ticking, to no effect";
  // Enabled at 3000: the still-running show timer ticks once more (at 3500), and the
  // caption hides F after the enabling, through the HideTimer the redraw started.
  B->SetEnabled(true);
  App->ProcessMessages();
  EXPECT_GT(Ink(), 20);
  RunTo(3600);
  // Both ticks fall at 3500 with the show tick first, the reverse of the order at the first double
  // tick after Start.
  EXPECT_EQ(Events, (std::vector<std::string>{"yes@3500", "no@3500"}));
}

TEST_F(BlinkTest, SwitchingOffInTheHiddenPhaseUncoversAtOnceAndRaisesOnTextYes) {
  Start();
  RunTo(1200);
  ASSERT_TRUE(B->TextHidden());
  Events.clear();
  B->SetClignoText(false);
  // The event comes from within the setter, at 1200, without waiting for the show tick that was
  // due at 1500.
  EXPECT_EQ(Events, std::vector<std::string>{"yes@1200"});
  EXPECT_FALSE(B->TextHidden());
  EXPECT_FALSE(B->HideTimer()->Running());
  EXPECT_FALSE(B->ShowTimer()->Running());
  App->ProcessMessages();
  EXPECT_GT(Ink(), 20);
  // Running far past several periods proves that no tick is left over: the single event is still
  // the one from switching off.
  RunTo(5000);
  EXPECT_EQ(Events.size(), 1u);
  // Assigning the value it already has raises the event again.
  B->SetClignoText(false);
  EXPECT_EQ(Events.size(), 2u);
}

TEST_F(BlinkTest, NewFrequenceStretchesTheCurrentPhaseAndTheSameValueChangesNothing) {
  Start();
  RunTo(1200);  // hidden since 1000, the show tick due at 1500
  B->SetFrequence(1000);
  RunTo(1600);
  EXPECT_TRUE(B->TextHidden()) << "the phase lasts the 200 ms elapsed plus the new 1000";
  // If setting the same value restarted the timer, the phase would now end at 1600 + 1000 = 2600.
  // It must still end at 2200.
  B->SetFrequence(1000);
  RunTo(2199);
  EXPECT_TRUE(B->TextHidden());
  RunTo(2200);
  EXPECT_FALSE(B->TextHidden());
  // The shown phase that began at 2200 has the full new length, so the next hide comes at 3200.
  RunTo(3200);
  EXPECT_TRUE(B->TextHidden());
  EXPECT_EQ(B->HideTimer()->Interval(), 1000u);
  EXPECT_EQ(B->ShowTimer()->Interval(), 1000u);
}

TEST_F(BlinkTest, FullPaintInTheHiddenPhaseKeepsTheCoverAndShortensTheNextShownPhase) {
  B->SetFocus();
  Start();
  RunTo(1200);
  ASSERT_TRUE(B->TextHidden());
  B->Invalidate();
  App->ProcessMessages();
  EXPECT_EQ(Ink(), 0) << "the cover is drawn again over the caption";
  // That paint started HideTimer at 1200: the show tick still comes at 1500, and
  // the next hide at 1700 rather than 2000.
  RunTo(1500);
  EXPECT_FALSE(B->TextHidden());
  RunTo(1700);
  EXPECT_TRUE(B->TextHidden());
  // The hidden phase that began at 1700 has its full 500 ms again, so only the one shown phase was
  // cut short.
  RunTo(2200);
  EXPECT_FALSE(B->TextHidden());
}

TEST_F(BlinkTest, EdgesAreDrawnOverACoverThatReachesThem) {
  // A caption taller than the button: the cover spans the whole height.
  B->SetForme(controls::Rectangle);
  B->SetBounds(47, 40, 145, 14);
  // Without the focus there is no frame, so the edges are on their outermost lines: white in row
  // 0, and gray in row 12, which is H - 2 for a height of 14.
  Form->SetActiveControl(nullptr);
  Start();
  RunTo(1000);
  ASSERT_TRUE(B->TextHidden());
  B->Invalidate();
  App->ProcessMessages();
  EXPECT_EQ(Px(B, 70, 0), kWhite);
  EXPECT_EQ(Px(B, 70, 12), kGray);
  EXPECT_EQ(Ink(), 0);
}

TEST_F(BlinkTest, ErrorInAHandlerLeavesTheTickAndItComesAgain) {
  int fails = 1;
  B->OnTextNo = [&](TObject*) {
    // The event is logged before the throw, so the failed tick still appears in the list. The
    // counter is 1 only on the first call, and later calls go through.
    Events.push_back("no@" + std::to_string(Elapsed()));
    if (fails-- > 0) throw std::runtime_error("en panne");
  };
  Start();
  RunTo(1000);  // the first hide (at 500) failed and left the timers as they were
  // The exception does not get out of RunTo: it ends up as one message box carrying its text, and
  // the clock runs on.
  ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
  EXPECT_EQ(Backend.MessageBoxes[0].second, "en panne");
  EXPECT_EQ(Events, (std::vector<std::string>{"yes@0", "no@500", "yes@500", "no@1000"}));
  EXPECT_TRUE(B->TextHidden());
}

TEST_F(BlinkTest, HiddenButtonOrWindowKeepsBlinkingWithoutDrawing) {
  B->SetVisible(false);
  App->ProcessMessages();
  auto& sent = Backend.Window(Form->WindowId())->Presented;
  sent.clear();
  Start();
  RunTo(1000);
  // The timetable is the same as for a visible button, so a program that follows the events sees
  // no difference.
  EXPECT_EQ(Events, (std::vector<std::string>{"yes@0", "no@500", "yes@500", "no@1000"}));
  EXPECT_TRUE(sent.empty()) << "a hidden button has no pixels to draw on";
  EXPECT_EQ(Ink(), 0);
  Form->Hide();
  RunTo(1500);
  EXPECT_EQ(Events.back(), "yes@1500");
}

// A player who asked the system for less motion sees the caption still: no
// phase hides it, no timer wakes the program for it, and the button does all
// else as before.
TEST_F(BlinkTest, LessMotionKeepsTheCaptionStill) {
  // The setting is on before Start, so it is already in force when blinking is switched on.
  Backend.LessMotion = true;
  const int shown = Ink();
  Start();
  EXPECT_TRUE(B->ClignoText());
  EXPECT_FALSE(B->HideTimer()->Running());
  EXPECT_FALSE(B->ShowTimer()->Running());
  // Enabling again and repainting are the steps that start HideTimer in the tests above, so they
  // are the ones to try here.
  B->SetEnabled(false);
  B->SetEnabled(true);
  B->Invalidate();
  RunTo(5000);
  EXPECT_FALSE(B->TextHidden());
  EXPECT_FALSE(B->HideTimer()->Running());
  EXPECT_EQ(Ink(), shown);
  // Switching on still raises its one OnTextYes; what is missing is the ticks.
  EXPECT_EQ(Events, std::vector<std::string>{"yes@0"});
  uint64_t due = 0;
  EXPECT_FALSE(App->NextTimerDue(due)) << "nothing left to wake for";
}

// ---------------------------------------------------------------- stored layouts

class TBtnTestForm : public TForm {
 public:
  // The names in the layout, such as OnClick = Clicked, are looked up among what is registered
  // here, so this has to be done before ReadLayoutText runs on the form.
  explicit TBtnTestForm(TComponent* owner) : TForm(owner) {
    RegisterMethod("Clicked", [this](TObject*) { Log.push_back("click"); });
    RegisterMethod("TextNo", [this](TObject*) { Log.push_back("no"); });
    RegisterMethod("TextYes", [this](TObject*) { Log.push_back("yes"); });
    RegisterPlatformClasses();
    RegisterClass({"TBtnTestForm", nullptr, FormProps()});
    RegisterClass(TCustBtn::ClassInfo());
  }
  std::vector<std::string> Log;
};

// Button1 lists its two events before ClignoText, yet they are set after it: properties take
// effect in the order the class declares them, not the order of the text. Button1 gives no
// Frequence and so keeps 500.
constexpr const char* kLayout = R"(Fin: TBtnTestForm
  ClientWidth = 239
  ClientHeight = 276
  Color = clNavy
Button1: TCustBtn in Fin
  Left = 47
  Top = 192
  Width = 145
  Height = 33
  Caption = "Rejouer une partie"
  OnTextYes = TextYes
  OnTextNo = TextNo
  ClignoText = true
  Forme = CoinsRabotes
  Color = clBlack
  Font.Color = clRed
  Font.Height = -16
  Font.Name = "MS Sans Serif"
  ParentFont = false
  TabOrder = 0
  TabStop = true
  OnClick = Clicked
CustBtn1: TCustBtn in Fin
  Left = 47
  Top = 232
  Width = 145
  Height = 33
  Caption = "Quitter ..."
  Frequence = 800
  Forme = CoinsRabotes
  Color = clBlack
  Text3D = Relief
  ModalResult = 2
  Cancel = true
  Default = true
  TabOrder = 1
  TabStop = true
)";

TEST_F(HeadlessTest, LayoutStoresButtonsAndClignoTextStartsBeforeItsEventsAreSet) {
  TBtnTestForm* form = nullptr;
  App->CreateForm(form);
  ReadLayoutText(*form, "end_window.layout", kLayout);
  auto* b1 = dynamic_cast<TCustBtn*>(form->FindComponent("Button1"));
  auto* b2 = dynamic_cast<TCustBtn*>(form->FindComponent("CustBtn1"));
  ASSERT_TRUE(b1 && b2);
  EXPECT_TRUE(form->Log.empty()) << "the events come after ClignoText in declaration order";
  EXPECT_TRUE(b1->ClignoText());
  EXPECT_TRUE(b1->HideTimer()->Enabled());
  EXPECT_EQ(b1->Forme(), controls::CoinsRabotes);
  EXPECT_EQ(b1->BodyColor(), clBlack);
  EXPECT_EQ(b1->Font().Color(), clRed);
  EXPECT_EQ(b2->Frequence(), 800);
  EXPECT_FALSE(b2->ClignoText());
  EXPECT_EQ(b2->Text3D(), controls::Relief);
  EXPECT_EQ(b2->ModalResult(), 2);
  EXPECT_TRUE(b2->Cancel() && b2->Default());
  EXPECT_EQ(b1->TabOrder(), 0);
  form->Show();
  App->ProcessMessages();
  // Button1 has the lowest tab order, so showing the form gives it the focus.
  EXPECT_TRUE(b1->Focused());
  EXPECT_TRUE(b1->ActiveDefault());
  EXPECT_FALSE(b2->ActiveDefault()) << "a focused caption button answers Enter alone";
  Advance(1000);
  // The ticks at 500 give "no" and "yes" and the one at 1000 gives "no". The "yes" raised by
  // switching on is absent because no handler was attached then.
  EXPECT_EQ(form->Log, (std::vector<std::string>{"no", "yes", "no"}));
  // Escape is answered by CustBtn1, the cancel button, although Button1 has the focus; its
  // ModalResult of 2 reaches the form.
  KeyDown(VK_ESCAPE);
  EXPECT_EQ(form->ModalResult(), 2);
  KeyDown(VK_RETURN);
  EXPECT_EQ(form->Log.back(), "click");
  // Button1 answers Enter because it has the focus, and its own ModalResult of 0 replaces the 2
  // left by Escape.
  EXPECT_EQ(form->ModalResult(), 0);
}

TEST_F(HeadlessTest, LayoutRefusesButtonValuesThatDoNotFit) {
  // The rows are a number too large for its property, two names their types do not have, and a
  // number where true or false belongs.
  const char* bad[] = {"Frequence = 70000", "Forme = Rond", "Text3D = Ombre", "ClignoText = 1"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    auto* form = new TBtnTestForm(App.get());
    // The rest of the layout is the bare minimum, so the line under test is the only one that can
    // be refused.
    std::string text = std::string("F: TBtnTestForm\nB: TCustBtn in F\n  ") + line + "\n";
    EXPECT_THROW(ReadLayoutText(*form, "bad.layout", text), ELayoutError);
    // The reader may have made the button before it threw; deleting the form takes along whatever
    // it owns, so each row starts afresh.
    delete form;
  }
}

}  // namespace

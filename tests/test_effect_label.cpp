// The effect label: its setters and presets, layout order, mouse enter and leave, and its text passes.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "controls/effect_label.h"
#include "fixture.h"
#include "platform/core/errors.h"
#include "platform/ui/layout.h"

namespace {

using namespace controls;
using namespace plat;
using testutil::HeadlessTest;

// One text call of a paint, kept after the call's own text is gone.
struct TPass {
  // Formatted is true for the calls the upright tests see, which carry DT_ flags and a full
  // rectangle. It is false for turned text, where the tests read just Left and Top of Rect as the
  // start point. Escapement is in tenths of a degree, so 45 degrees shows as 450.
  bool Formatted;
  TRect Rect;
  uint32_t Flags;
  TColor Color;
  int32_t Escapement;
  std::string Text;
};

// The font and caption with the round extents used in the placement cases:
// W = 100 and H = 19 pixels. A cell height asked for is the height each text
// engine gives, where a character height leaves the cell to its rounding.
constexpr const char* kRoundCaption = "++++++++++";
constexpr int32_t kRoundFontHeight = 19;

// Holds a shown form with one label in it. The pixel tests rely on its numbers: the form is
// clBtnFace and the label covers x 20 to 219 and y 20 to 79.
class ProLabelTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(400, 300, clBtnFace);
    Label = NewLabel(20, 20, 200, 60);
    // Showing the form and working off its messages here gives each test a settled window, so a
    // later repaint can be put down to the test's own change.
    Form->Show();
    App->ProcessMessages();
  }

  // Auto-size is on by default, so it goes off before the bounds are set; otherwise the font and
  // caption that follow could resize the label. The form owns the label, but a test may delete it
  // earlier to free the spot.
  TProLabel* NewLabel(int32_t left, int32_t top, int32_t width, int32_t height) {
    auto* l = new TProLabel(Form);
    l->SetParent(Form);
    l->SetAutoSize(false);
    l->SetBounds(left, top, width, height);
    l->Font().SetName("Arial");
    l->Font().SetHeight(kRoundFontHeight);
    l->SetCaption("Mirandelle");
    return l;
  }

  // Whether a change asked for a repaint, from a window with nothing pending.
  bool Repaints(const std::function<void()>& change) {
    // Drains older paint requests first, then takes a non-empty update region as the sign that the
    // change invalidated something. The expectation guards that baseline: with an area still
    // pending, the answer would be true whatever the change did. The control must sit on Form,
    // since no other window is looked at.
    App->ProcessMessages();
    EXPECT_TRUE(Form->UpdateRegion().IsEmpty());
    change();
    return !Form->UpdateRegion().IsEmpty();
  }

  // Every text call of one paint of the label, in order.
  std::vector<TPass> Paint(TProLabel* label = nullptr) {
    // Hooks the canvas, invalidates the label and lets the message loop paint it, so the calls are
    // recorded before this returns. Measuring calls with DT_CALCRECT are recorded too, and tests
    // that count passes must allow for them.
    if (!label) label = Label;
    std::vector<TPass> passes;
    label->Canvas().OnText = [&](const TTextCall& c) {
      passes.push_back({c.Formatted, c.Rect, c.Flags, c.Color, c.Escapement, std::string(c.Text)});
    };
    label->Invalidate();
    App->ProcessMessages();
    // The hook holds a reference to the local vector, so it has to go before the return; a later
    // paint would otherwise write to a vector that no longer exists.
    label->Canvas().OnText = nullptr;
    return passes;
  }

  TForm* Form = nullptr;
  TProLabel* Label = nullptr;
};

// ---- properties ----

TEST_F(ProLabelTest, StartsWithTheDefaultsOfItsTable) {
  // Uses a label of its own because the fixture's has already been through setters, auto-size
  // among them.
  auto* l = new TProLabel(Form);
  EXPECT_EQ(l->Angle(), 0);
  EXPECT_EQ(l->OffsetX(), 0);
  EXPECT_EQ(l->OffsetY(), 0);
  EXPECT_EQ(l->HighlightDirection(), drNone);
  EXPECT_EQ(l->HighlightDepth(), 0);
  EXPECT_EQ(l->HighlightColor(), clBtnHighlight);
  EXPECT_EQ(l->ShadowStyle(), ssNone);
  EXPECT_EQ(l->ShadowDirection(), drNone);
  EXPECT_EQ(l->ShadowDepth(), 0);
  EXPECT_EQ(l->ShadowSize(), 0);
  EXPECT_EQ(l->ShadowColor(), clBtnShadow);
  EXPECT_EQ(l->VerticalAlignment(), vaTop);
  EXPECT_EQ(l->Layout(), tlTop);
  EXPECT_TRUE(l->AutoSize());
  EXPECT_TRUE(l->ShowAccelChar());
  EXPECT_FALSE(l->OnMouseEnter);
  EXPECT_FALSE(l->OnMouseLeave);
}

TEST_F(ProLabelTest, AngleIsHeldInZeroTo359) {
  // The remainder by 360 is brought up into range when negative: -725 leaves -5, which is held as
  // 355. INT_MIN leaves -128 and so 232, and INT_MAX leaves 127. The two extremes matter because
  // negating INT_MIN or adding to INT_MAX would overflow.
  struct {
    int32_t Set, Held;
  } cases[] = {{-90, 270}, {725, 5}, {360, 0}, {359, 359}, {-1, 359}, {-360, 0}, {-725, 355}, {INT_MIN, 232}, {INT_MAX, 127}};
  for (const auto& c : cases) {
    Label->SetAngle(c.Set);
    EXPECT_EQ(Label->Angle(), c.Held) << "Angle := " << c.Set;
  }
}

TEST_F(ProLabelTest, AnAngleThatNormalisesToTheHeldOneDoesNotRepaint) {
  // The label starts at 0, and 360 and 720 both reduce to 0 before the comparison. After -90 the
  // held value is 270, so setting 270 is no change either.
  EXPECT_FALSE(Repaints([&] { Label->SetAngle(360); }));
  EXPECT_FALSE(Repaints([&] { Label->SetAngle(720); }));
  EXPECT_TRUE(Repaints([&] { Label->SetAngle(-90); }));
  EXPECT_FALSE(Repaints([&] { Label->SetAngle(270); }));
}

// Each setter repaints on a change and does nothing at all on the held value;
// the shadow and highlight setters make the style custom.
TEST_F(ProLabelTest, SettersCompareFirst) {
  // Each value differs from the default of its property, so the first call is a real change.
  // StyleAfter tells the effect setters, which turn ssNone into ssCustom, from those for angle,
  // offset and placement, which leave the style alone.
  struct {
    const char* Name;
    std::function<void(TProLabel&)> Change;
    TShadowStyle StyleAfter;
  } cases[] = {
      {"Angle", [](TProLabel& l) { l.SetAngle(30); }, ssNone},
      {"OffsetX", [](TProLabel& l) { l.SetOffsetX(-3); }, ssNone},
      {"OffsetY", [](TProLabel& l) { l.SetOffsetY(4); }, ssNone},
      {"HighlightDirection", [](TProLabel& l) { l.SetHighlightDirection(drUp); }, ssCustom},
      {"HighlightDepth", [](TProLabel& l) { l.SetHighlightDepth(-2); }, ssCustom},
      {"HighlightColor", [](TProLabel& l) { l.SetHighlightColor(clRed); }, ssCustom},
      {"ShadowDirection", [](TProLabel& l) { l.SetShadowDirection(drLeft); }, ssCustom},
      {"ShadowDepth", [](TProLabel& l) { l.SetShadowDepth(1280); }, ssCustom},
      {"ShadowSize", [](TProLabel& l) { l.SetShadowSize(65535); }, ssCustom},
      {"ShadowColor", [](TProLabel& l) { l.SetShadowColor(clBlue); }, ssCustom},
      {"VerticalAlignment", [](TProLabel& l) { l.SetVerticalAlignment(vaBottom); }, ssNone},
      {"Layout", [](TProLabel& l) { l.SetLayout(tlCenter); }, ssNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new label for each case brings the defaults back. It lies inside the 400 by 300 form and
    // clear of the fixture's label, and Repaints drains the invalidation its creation causes.
    auto* l = NewLabel(250, 100, 100, 40);
    EXPECT_TRUE(Repaints([&] { c.Change(*l); }));
    EXPECT_EQ(l->ShadowStyle(), c.StyleAfter);
    EXPECT_FALSE(Repaints([&] { c.Change(*l); }));
    delete l;
  }
}

// Going back to angle 0 does not bring auto-size back; it has to be set again by hand. For the
// offsets just a positive value switches it off: -5 keeps it and 5 ends it.
TEST_F(ProLabelTest, TurningOrMovingTheTextSwitchesAutoSizeOffOnlyForward) {
  auto* l = new TProLabel(Form);
  l->SetParent(Form);
  ASSERT_TRUE(l->AutoSize());
  l->SetAngle(90);
  EXPECT_FALSE(l->AutoSize());
  l->SetAngle(0);
  EXPECT_FALSE(l->AutoSize());

  struct {
    const char* Name;
    void (TProCustomLabel::*Set)(int32_t);
  } offsets[] = {{"OffsetX", &TProCustomLabel::SetOffsetX}, {"OffsetY", &TProCustomLabel::SetOffsetY}};
  for (const auto& o : offsets) {
    SCOPED_TRACE(o.Name);
    // Auto-size is switched on again for each offset. In the second round OffsetX is still 5, yet
    // auto-size holds until OffsetY itself turns positive, so a setter looks at its own new value
    // and not at the other offset.
    l->SetAutoSize(true);
    (l->*o.Set)(-5);
    EXPECT_TRUE(l->AutoSize());
    (l->*o.Set)(5);
    EXPECT_FALSE(l->AutoSize());
  }
}

TEST_F(ProLabelTest, AutoSizeFitsThePlainCaptionWhateverTheEffects) {
  auto* plain = new TProLabel(Form);
  plain->SetParent(Form);
  plain->Font().SetHeight(-20);
  plain->SetCaption("Mirandelle");
  auto* shadowed = new TProLabel(Form);
  shadowed->SetParent(Form);
  shadowed->Font().SetHeight(-20);
  // The style is set before the caption, so the label is measured with the shadow already chosen.
  // The thick shadow reaches 4 pixels beyond the text, and none of that may be added to the size.
  shadowed->SetShadowStyle(ssThickShadow);
  shadowed->SetCaption("Mirandelle");
  // Keeps the two comparisons below from passing on labels that were never fitted to their text.
  EXPECT_GT(plain->Width(), 60);
  EXPECT_EQ(shadowed->Width(), plain->Width());
  EXPECT_EQ(shadowed->Height(), plain->Height());
}

TEST_F(ProLabelTest, OwnValuesMakeTheStyleCustomButTheHeldValueDoesNot) {
  Label->SetShadowStyle(ssRaised);
  // ssRaised has set the shadow colour to clBtnShadow, so red is a real change and the style turns
  // custom. The highlight values the preset put in place stay as they were.
  Label->SetShadowColor(clRed);
  EXPECT_EQ(Label->ShadowStyle(), ssCustom);
  EXPECT_EQ(Label->HighlightDirection(), drUpLeft);
  EXPECT_EQ(Label->HighlightDepth(), 1);
  EXPECT_EQ(Label->ShadowColor(), clRed);

  Label->SetShadowStyle(ssThickShadow);
  // The preset has already set the size to 4, so this compares equal and leaves the style name
  // alone.
  Label->SetShadowSize(4);
  EXPECT_EQ(Label->ShadowStyle(), ssThickShadow);

  // Custom names what is there: nothing changes and nothing repaints.
  EXPECT_FALSE(Repaints([&] { Label->SetShadowStyle(ssCustom); }));
  EXPECT_EQ(Label->ShadowStyle(), ssCustom);
  EXPECT_EQ(Label->ShadowSize(), 4);
  EXPECT_EQ(Label->ShadowDirection(), drDownRight);
  // Choosing the same preset again applies nothing: the repaint comes only from changed values.
  EXPECT_FALSE(Repaints([&] { Label->SetShadowStyle(ssThickShadow); }));
  EXPECT_TRUE(Repaints([&] { Label->SetShadowStyle(ssRaised); }));
}

TEST_F(ProLabelTest, EachPresetSetsAllItsValues) {
  // SDepth is the distance of the first shadow copy and SSize the number of copies, each one step
  // further out: depth 1 with size 4 draws at 1, 2, 3 and 4, while depth 2 with size 1 draws once
  // at 2. FaceFont marks the presets that also set the font colour to clBtnFace.
  struct {
    TShadowStyle Style;
    TDirection HDir;
    int32_t HDepth;
    TDirection SDir;
    TShadowDepth SDepth;
    TShadowSize SSize;
    bool FaceFont;
  } cases[] = {
      {ssNone, drNone, 0, drNone, 0, 0, false},
      {ssRaised, drUpLeft, 1, drNone, 0, 0, false},
      {ssRaisedColor, drUpLeft, 1, drDownRight, 1, 1, true},
      {ssRaisedShadow, drUpLeft, 1, drDownRight, 1, 1, false},
      {ssRaisedThickShadow, drUpLeft, 1, drDownRight, 1, 4, false},
      {ssRecessed, drDownRight, 1, drNone, 0, 0, false},
      {ssRecessedColor, drDownRight, 1, drUpLeft, 1, 1, true},
      {ssRecessedShadow, drDownRight, 1, drUpLeft, 1, 1, false},
      {ssShadow, drNone, 0, drDownRight, 2, 1, false},
      {ssThickShadow, drNone, 0, drDownRight, 1, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Style));
    // Start from values no preset has.
    Label->SetHighlightDirection(drDown);
    Label->SetHighlightDepth(7);
    Label->SetHighlightColor(clRed);
    Label->SetShadowDirection(drUp);
    Label->SetShadowDepth(9);
    Label->SetShadowSize(9);
    Label->SetShadowColor(clBlue);
    Label->Font().SetColor(clPurple);
    // The setter does nothing for the style already held. Without the move to custom, the first
    // case would ask a label that is already ssNone for ssNone, and the values set above would
    // stay.
    ASSERT_EQ(Label->ShadowStyle(), ssCustom);
    Label->SetShadowStyle(c.Style);
    EXPECT_EQ(Label->ShadowStyle(), c.Style);
    EXPECT_EQ(Label->HighlightDirection(), c.HDir);
    EXPECT_EQ(Label->HighlightDepth(), c.HDepth);
    EXPECT_EQ(Label->HighlightColor(), clBtnHighlight);
    EXPECT_EQ(Label->ShadowDirection(), c.SDir);
    EXPECT_EQ(Label->ShadowDepth(), c.SDepth);
    EXPECT_EQ(Label->ShadowSize(), c.SSize);
    EXPECT_EQ(Label->ShadowColor(), clBtnShadow);
    // Purple is in no preset, so finding it again shows that the other presets leave the font
    // colour alone.
    EXPECT_EQ(Label->Font().Color(), c.FaceFont ? clBtnFace : clPurple);
  }
}

TEST_F(ProLabelTest, TheColorPresetsSetTheFontColourOnlyWhenChosen) {
  Label->SetShadowStyle(ssRaisedColor);
  ASSERT_EQ(Label->Font().Color(), clBtnFace);
  Label->Font().SetColor(clRed);
  EXPECT_EQ(Label->ShadowStyle(), ssRaisedColor);  // a font change is no shadow change
  // The style is still ssRaisedColor, so this is the held value: the preset is not applied again
  // and the red font survives. The change to ssRecessedColor below is a real one and overwrites
  // it.
  Label->SetShadowStyle(ssRaisedColor);
  EXPECT_EQ(Label->Font().Color(), clRed);
  Label->SetShadowStyle(ssRaised);
  EXPECT_EQ(Label->Font().Color(), clRed);
  Label->SetShadowStyle(ssRecessedColor);
  EXPECT_EQ(Label->Font().Color(), clBtnFace);
}

TEST_F(ProLabelTest, StylesAndDirectionsOutsideTheirTablesAreKeptAndDrawNoStep) {
  Label->SetShadowDirection(TDirection(200));
  Label->SetShadowDepth(3);
  Label->SetShadowSize(2);
  // The style comes last because the shadow setters above would turn it into ssCustom. A style
  // with no row in the table is stored by number and leaves the direction, depth and size as they
  // are.
  Label->SetShadowStyle(TShadowStyle(42));
  EXPECT_EQ(Label->ShadowStyle(), TShadowStyle(42));
  EXPECT_EQ(Label->ShadowSize(), 2);
  EXPECT_EQ(Label->ShadowDirection(), TDirection(200));
  std::vector<TPass> passes = Paint();
  // Two shadow copies, the highlight and the text. Direction 200 has no step, so in spite of a
  // depth of 3 the copies stay on the client rectangle.
  ASSERT_EQ(passes.size(), 4u);
  for (const TPass& p : passes) EXPECT_EQ(p.Rect, Rect(0, 0, 200, 60));
}

TEST_F(ProLabelTest, LayoutIsVerticalAlignmentByOrdinal) {
  Label->SetVerticalAlignment(vaCenter);
  EXPECT_EQ(Label->Layout(), tlCenter);
  // Read and written through the base class as well, since code that knows just TCustomLabel must
  // reach the same value as VerticalAlignment.
  EXPECT_EQ(static_cast<TCustomLabel*>(Label)->Layout(), tlCenter);
  static_cast<TCustomLabel*>(Label)->SetLayout(tlBottom);
  EXPECT_EQ(Label->VerticalAlignment(), vaBottom);
}

// ---- stored layouts ----

// A window whose layout may name its methods.
class TLayoutForm : public TForm {
 public:
  explicit TLayoutForm(TComponent* owner) : TForm(owner) {
    // The reader resolves an event value such as TitleEnter by the names registered here. Counting
    // the calls lets a test tell that the event was bound to this method and not merely set.
    RegisterMethod("TitleEnter", [this](TObject*) { ++Entered; });
  }
  int Entered = 0;
};

class ProLabelLayoutTest : public HeadlessTest {
 protected:
  // Reads one TProLabel named Title with the given stored properties.
  TProLabel* Load(const std::string& props) {
    // The classes are registered before the text is read, because the reader makes Title from its
    // class name. Each call builds a new form and points Form at it; the result is null if Title
    // is missing or of another class, so callers check it first.
    RegisterPlatformClasses();
    RegisterClass(TProLabel::ClassInfo());
    RegisterClass({"TLayoutForm", nullptr, FormProps()});
    Form = new TLayoutForm(App.get());
    // The properties are appended right under the line for Title, so props has to bring its own
    // two-space indent and line ends.
    ReadLayoutText(*Form, "test", "Win: TLayoutForm\n  ClientWidth = 400\nTitle: TProLabel in Win\n" + props);
    return dynamic_cast<TProLabel*>(Form->FindComponent("Title"));
  }
  TLayoutForm* Form = nullptr;
};

TEST_F(ProLabelLayoutTest, TheTitleKeepsItsThickShadow) {
  // The stored shadow values equal those of the preset, so applying them after the style changes
  // nothing and it stays ssThickShadow. This preset does not touch the font, so yellow stays too.
  TProLabel* t = Load(
      "  Left = 86\n  Top = 8\n  Width = 271\n  Height = 49\n  Caption = \"Mirandelle \"\n  AutoSize = false\n"
      "  Color = clWhite\n  ParentColor = false\n  Transparent = true\n  Font.Charset = ANSI_CHARSET\n"
      "  Font.Color = clYellow\n  Font.Height = -37\n  Font.Name = \"Arial\"\n  Font.Style = [fsBold, fsItalic]\n"
      "  ParentFont = false\n  ShadowStyle = ssThickShadow\n  ShadowDirection = drDownRight\n  ShadowDepth = 1\n"
      "  ShadowSize = 4\n");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->ShadowStyle(), ssThickShadow);
  EXPECT_EQ(t->ShadowSize(), 4);
  EXPECT_EQ(t->Font().Color(), clYellow);
  EXPECT_EQ(t->Width(), 271);
  EXPECT_TRUE(t->Transparent());
}

// Font and highlight values are applied before ShadowStyle, the shadow values after it.
TEST_F(ProLabelLayoutTest, StoredValuesApplyInDeclarationOrder) {
  // The order in the text does not count. Font.Color is written after ssRaisedColor but applied
  // before it, so the preset replaces red with clBtnFace; a highlight depth of 3 is likewise reset
  // to 1 by ssRaised. ShadowColor is written first but applied last, which turns ssRaised into
  // ssCustom. ssCustom itself sets no values, so the stored ones remain.
  struct {
    const char* Name;
    const char* Props;
    TShadowStyle Style;
    int32_t HighlightDepth;
    TColor ShadowColor;
    TColor FontColor;
  } cases[] = {
      {"font before a colour preset", "  ShadowStyle = ssRaisedColor\n  Font.Color = clRed\n", ssRaisedColor, 1,
       clBtnShadow, clBtnFace},
      {"highlight before the preset", "  ShadowStyle = ssRaised\n  HighlightDepth = 3\n", ssRaised, 1, clBtnShadow,
       clWindowText},
      {"shadow after the preset", "  ShadowColor = clRed\n  ShadowStyle = ssRaised\n", ssCustom, 1, clRed,
       clWindowText},
      {"custom keeps the stored values",
       "  ShadowStyle = ssCustom\n  HighlightDepth = 3\n  ShadowColor = clRed\n", ssCustom, 3, clRed, clWindowText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TProLabel* t = Load(c.Props);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ShadowStyle(), c.Style);
    EXPECT_EQ(t->HighlightDepth(), c.HighlightDepth);
    EXPECT_EQ(t->ShadowColor(), c.ShadowColor);
    EXPECT_EQ(t->Font().Color(), c.FontColor);
  }
}

TEST_F(ProLabelLayoutTest, LayoutAndEventsAreRead) {
  // The stored angle ends up normalised as it would through the setter, -90 becoming 270, and the
  // base property Layout arrives as the vertical alignment.
  TProLabel* t = Load("  Layout = tlBottom\n  Angle = -90\n  OnMouseEnter = TitleEnter\n");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->VerticalAlignment(), vaBottom);
  EXPECT_EQ(t->Angle(), 270);
  ASSERT_TRUE(t->OnMouseEnter);
  t->MouseEnter();
  EXPECT_EQ(Form->Entered, 1);
}

TEST_F(ProLabelLayoutTest, ANumberTooLargeForItsPropertyIsRefused) {
  try {
    Load("  ShadowSize = 70000\n");
    // FAIL leaves the test by a return and not by an exception, so the handler below cannot
    // swallow it.
    FAIL() << "the layout was read";
  } catch (const ELayoutError& e) {
    // The message has to name the property, so that whoever wrote the layout can find the bad
    // value.
    EXPECT_NE(std::string(e.what()).find("ShadowSize"), std::string::npos) << e.what();
  }
}

// ---- mouse enter and leave ----

// Records the hover notifications that reach the window about its children.
class TSpyForm : public TForm {
 public:
  using TForm::TForm;
  // A non-zero LParam is the child the notice is about, and a zero one is left out of the log. The
  // entry is written before the base class handles the message.
  void WndProc(TMessage& m) override {
    if ((m.Msg == CM_MOUSEENTER || m.Msg == CM_MOUSELEAVE) && m.LParam != 0)
      Log.push_back(std::string(m.Msg == CM_MOUSEENTER ? "parent enter " : "parent leave ") +
                    reinterpret_cast<TComponent*>(m.LParam)->Name());
    TForm::WndProc(m);
  }
  // The label's handlers write to this same list, which is what makes the order of parent and
  // label comparable.
  std::vector<std::string> Log;
};

using ProLabelMouseTest = HeadlessTest;

TEST_F(ProLabelMouseTest, EnterAndLeaveComeAfterTheParentHeardOfThem) {
  auto* form = new TSpyForm(App.get());
  form->SetBorderStyle(bsDialog);
  form->SetBounds(0, 0, 300, 200);
  auto* withHandler = new TProLabel(form);
  withHandler->SetName("A");
  withHandler->SetParent(form);
  withHandler->SetBounds(10, 10, 80, 20);
  withHandler->OnMouseEnter = [&](TObject* sender) {
    form->Log.push_back(sender == withHandler ? "enter A" : "enter ?");
  };
  withHandler->OnMouseLeave = [&](TObject* sender) {
    form->Log.push_back(sender == withHandler ? "leave A" : "leave ?");
  };
  auto* bare = new TProLabel(form);
  bare->SetName("B");
  bare->SetParent(form);
  bare->SetBounds(10, 50, 80, 20);
  form->Show();
  App->ProcessMessages();

  // The first move lands outside both labels, so the later entries are real crossings. (20, 15)
  // lies in A and (20, 55) in B; going straight from one to the other must report leaving A before
  // entering B.
  Move(form, 200, 150);
  Move(form, 20, 15);
  Move(form, 20, 55);
  Move(form, 200, 150);
  // B has no handlers, yet the parent still hears of it, so the notice to the parent does not
  // depend on the label's own events.
  EXPECT_EQ(form->Log, (std::vector<std::string>{"parent enter A", "enter A", "parent leave A", "leave A",
                                                 "parent enter B", "parent leave B"}));
}

// ---- painting: the passes ----

TEST_F(ProLabelTest, FormatFlagsFollowAlignmentWrapAndAccelerator) {
  // Each case sets all three properties, so nothing carries over from the one before. DT_NOPREFIX
  // comes in when accelerators are off, which leaves an ampersand as plain text.
  struct {
    TAlignment Alignment;
    bool WordWrap, ShowAccelChar;
    uint32_t Flags;
  } cases[] = {
      {taLeftJustify, false, true, DT_LEFT | DT_EXPANDTABS},
      {taRightJustify, true, true, DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK},
      {taCenter, false, false, DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX},
  };
  for (const auto& c : cases) {
    Label->SetAlignment(c.Alignment);
    Label->SetWordWrap(c.WordWrap);
    Label->SetShowAccelChar(c.ShowAccelChar);
    std::vector<TPass> passes = Paint();
    // One call, because top alignment needs no measuring and ssNone draws neither shadow nor
    // highlight.
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_TRUE(passes[0].Formatted);
    EXPECT_EQ(passes[0].Flags, c.Flags);
    EXPECT_EQ(passes[0].Text, "Mirandelle");
  }
}

// Each expected pass: colour and the move of the text rectangle from the client rectangle.
struct TExpectedPass {
  TColor Color;
  int32_t Dx, Dy;
};

struct TPassCase {
  const char* Name;
  std::function<void(TProLabel&)> Setup;
  std::vector<TExpectedPass> Passes;
};

TEST_F(ProLabelTest, PassesDrawShadowsThenHighlightThenText) {
  const TColor text = clYellow;
  // The text colour is used by no other pass, so a pass in the wrong order shows up by its colour.
  // With any style but ssNone the highlight is drawn even at depth 0, where the text then covers
  // it.
  TPassCase cases[] = {
      {"title: thick shadow",
       [](TProLabel& l) {
         l.SetShadowStyle(ssThickShadow);
         l.SetTransparent(true);
       },
       {{clBtnShadow, 1, 1}, {clBtnShadow, 2, 2}, {clBtnShadow, 3, 3}, {clBtnShadow, 4, 4}, {clBtnHighlight, 0, 0},
        {text, 0, 0}}},
      {"shadow", [](TProLabel& l) { l.SetShadowStyle(ssShadow); },
       {{clBtnShadow, 2, 2}, {clBtnHighlight, 0, 0}, {text, 0, 0}}},
      {"raised", [](TProLabel& l) { l.SetShadowStyle(ssRaised); }, {{clBtnHighlight, -1, -1}, {text, 0, 0}}},
      {"recessed shadow", [](TProLabel& l) { l.SetShadowStyle(ssRecessedShadow); },
       {{clBtnShadow, -1, -1}, {clBtnHighlight, 1, 1}, {text, 0, 0}}},
      {"none", [](TProLabel&) {}, {{text, 0, 0}}},
      {"custom: no copies, a negative highlight depth goes the other way",
       [](TProLabel& l) {
         // ShadowSize is still 0, so there are no shadow copies. Up-left is a step of (-1, -1),
         // and a depth of -2 turns it into (2, 2).
         l.SetHighlightDirection(drUpLeft);
         l.SetHighlightDepth(-2);
         l.SetHighlightColor(clRed);
       },
       {{clRed, 2, 2}, {text, 0, 0}}},
      {"custom: depth before the first copy",
       [](TProLabel& l) {
         // The first copy lies at the full depth, 3 to the left, and the second one pixel further,
         // at 4.
         l.SetShadowDirection(drLeft);
         l.SetShadowDepth(3);
         l.SetShadowSize(2);
         l.SetShadowColor(clBlue);
       },
       {{clBlue, -3, 0}, {clBlue, -4, 0}, {clBtnHighlight, 0, 0}, {text, 0, 0}}},
      {"offsets move every pass",
       [](TProLabel& l) {
         // The offset is added to each pass's own step: the shadow's (2, 2) and the offset (3, -2)
         // give (5, 0).
         l.SetShadowStyle(ssShadow);
         l.SetOffsetX(3);
         l.SetOffsetY(-2);
       },
       {{clBtnShadow, 5, 0}, {clBtnHighlight, 3, -2}, {text, 3, -2}}},
      {"disabled: the system's look only",
       [](TProLabel& l) {
         // A disabled label ignores its style and font colour: one pass in the highlight colour a
         // pixel down and right, then one in the shadow colour in place.
         l.SetShadowStyle(ssThickShadow);
         l.SetEnabled(false);
       },
       {{clBtnHighlight, 1, 1}, {clBtnShadow, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* l = NewLabel(20, 100, 200, 60);
    l->Font().SetColor(text);
    c.Setup(*l);
    std::vector<TPass> passes = Paint(l);
    // Stops here on a mismatch, since the loop below indexes the expected passes by the recorded
    // count.
    ASSERT_EQ(passes.size(), c.Passes.size());
    for (size_t i = 0; i < passes.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(passes[i].Formatted);
      EXPECT_EQ(passes[i].Color, c.Passes[i].Color);
      EXPECT_EQ(passes[i].Rect, Rect(0, 0, 200, 60).Offset(c.Passes[i].Dx, c.Passes[i].Dy));
    }
    delete l;
  }
}

TEST_F(ProLabelTest, TheBackgroundIsFilledUnlessTransparent) {
  // With no caption there is no ink, so the corner pixels show the background alone. The offsets
  // would move a fill wrongly tied to the text rectangle to x 50 and y 40, away from the left and
  // top corners.
  Label->SetCaption("");
  Label->SetColor(clWhite);
  Label->SetOffsetX(30);
  Label->SetOffsetY(20);
  Label->SetTransparent(false);
  Paint();
  // The fill covers the client rectangle, not the moved text rectangle.
  for (TPoint p : {TPoint{20, 20}, TPoint{219, 20}, TPoint{20, 79}, TPoint{219, 79}})
    EXPECT_EQ(BufferPixel(Form, p.X, p.Y), ColorToPixel(clWhite)) << p.X << "," << p.Y;
  // One pixel beyond the left and right edges, where the form's own colour must remain.
  EXPECT_EQ(BufferPixel(Form, 19, 20), ColorToPixel(clBtnFace));
  EXPECT_EQ(BufferPixel(Form, 220, 79), ColorToPixel(clBtnFace));

  Label->SetTransparent(true);
  Paint();
  for (TPoint p : {TPoint{20, 20}, TPoint{219, 79}}) EXPECT_EQ(BufferPixel(Form, p.X, p.Y), ColorToPixel(clBtnFace));
}

TEST_F(ProLabelTest, TextPassesDrawWithoutABackground) {
  // An opaque paint leaves a white brush on the canvas; an opaque pass would fill its line with it.
  Label->SetColor(clWhite);
  Label->SetTransparent(false);
  Paint();
  Label->SetTransparent(true);
  // This preset puts its highlight exactly under the text, which then draws the same letters over
  // it. No highlight colour is left beside the letters to be mistaken for a white fill.
  Label->SetShadowStyle(ssThickShadow);
  Label->SetCaption("MMMMMMMMMMMMMMMM");
  Paint();
  int inked = 0;
  for (int32_t y = 20; y < 80; ++y)
    for (int32_t x = 20; x < 220; ++x) {
      TPixel p = BufferPixel(Form, x, y);
      EXPECT_NE(p, ColorToPixel(clWhite)) << x << "," << y;
      if (p != ColorToPixel(clBtnFace)) ++inked;
    }
  // Without ink the loop would pass on a label that drew no text at all.
  EXPECT_GT(inked, 0);
}

// ---- painting: placement ----

TEST_F(ProLabelTest, UprightTextIsPlacedVertically) {
  // The measurement uses the canvas's font, so the label's has to be copied there first; before a
  // paint the two need not agree.
  Label->Canvas().Font().Assign(Label->Font());
  TRect measured{0, 0, 200, 60};
  int32_t h = Label->Canvas().DrawText(kRoundCaption, measured, DT_CALCRECT);
  ASSERT_EQ(h, 19) << "the test font's line height changed";
  Label->SetCaption(kRoundCaption);
  // The top is the label height less the line height of 19, halved for vaCenter: 60 gives 41 for
  // the bottom and 20 for the centre, and 61 gives 21. At height 11 the difference is -8, so the
  // text starts above the label at -8 or -4 and is not pinned to 0.
  struct {
    TVerticalAlignment Align;
    int32_t LabelHeight;
    TRect Text;
  } cases[] = {
      {vaBottom, 60, {0, 41, 200, 60}},
      {vaCenter, 60, {0, 20, 200, 39}},  // half of 41 is 20
      {vaCenter, 61, {0, 21, 200, 40}},
      {vaCenter, 11, {0, -4, 200, 15}},  // taller than the label: half of the overflow goes up
      {vaBottom, 11, {0, -8, 200, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Align) << " in " << c.LabelHeight);
    Label->SetHeight(c.LabelHeight);
    Label->SetVerticalAlignment(c.Align);
    std::vector<TPass> passes = Paint();
    // Text that is not top-aligned is measured first, with the whole client rectangle, and then
    // drawn at the place worked out from that height.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[0].Flags & DT_CALCRECT);
    EXPECT_EQ(passes[0].Rect, Rect(0, 0, 200, c.LabelHeight));
    EXPECT_FALSE(passes[1].Flags & DT_CALCRECT);
    EXPECT_EQ(passes[1].Rect, c.Text);
  }
}

struct TTurnCase {
  int32_t Angle;
  int32_t Width, Height;
  TAlignment Alignment;
  TVerticalAlignment Vertical;
  TPoint At;  // where TextOut puts the upright cell's top-left corner
};

// The test framework finds this overload by the type's namespace and uses it to describe a failing
// case in words instead of raw bytes.
void PrintTo(const TTurnCase& c, std::ostream* os) {
  *os << c.Angle << " degrees in " << c.Width << "x" << c.Height << ", alignment " << int(c.Alignment) << "/"
      << int(c.Vertical);
}

class ProLabelTurnTest : public ProLabelTest, public testing::WithParamInterface<TTurnCase> {};

TEST_P(ProLabelTurnTest, TurnedTextStartsAtTheCornerOfItsBox) {
  const TTurnCase& c = GetParam();
  Label->SetCaption(kRoundCaption);
  Label->Canvas().Font().Assign(Label->Font());
  // The expected points are worked out from 100 and 19, so a changed test font stops here and not
  // in a puzzling coordinate below.
  ASSERT_EQ(Label->Canvas().TextWidth(kRoundCaption), 100) << "the test font's advance changed";
  ASSERT_EQ(Label->Canvas().TextHeight(kRoundCaption), 19) << "the test font's height changed";
  Label->SetBounds(20, 20, c.Width, c.Height);
  Label->SetAlignment(c.Alignment);
  Label->SetVerticalAlignment(c.Vertical);
  Label->SetAngle(c.Angle);
  std::vector<TPass> passes = Paint();
  // Centre and bottom alignment give a single call here too, unlike upright text: turned text is
  // measured without a recorded text call.
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_FALSE(passes[0].Formatted);
  EXPECT_EQ(passes[0].Escapement, c.Angle * 10);
  EXPECT_EQ((TPoint{passes[0].Rect.Left, passes[0].Rect.Top}), c.At);
  // The canvas is left with an upright copy of the font.
  EXPECT_EQ(Label->Canvas().Font().Log().lfEscapement, 0);
}

// The box is |Wc| + |Hs| wide and |Ws| + |Hc| high, is placed by the two alignments, and the text
// starts at the corner its angle calls for. At 45 degrees that is the left edge, 70 down; centred
// in 200 the box starts at 58, which gives (58, 128). At 90 degrees in 30 by 40 the height of 100
// is clamped to 40, so the start is at y 40, and centring puts x at (30 - 19) / 2 = 5.
INSTANTIATE_TEST_SUITE_P(
    Angles, ProLabelTurnTest,
    testing::Values(
        // W = 100, H = 19: at 45 degrees Wc = Ws = 70 and Hc = Hs = 13, a box of 83 by 83.
        TTurnCase{45, 200, 200, taLeftJustify, vaTop, {0, 70}},
        TTurnCase{90, 200, 200, taLeftJustify, vaTop, {0, 100}},
        TTurnCase{180, 200, 200, taLeftJustify, vaTop, {100, 19}},
        TTurnCase{270, 200, 200, taLeftJustify, vaTop, {19, 0}},
        // Products truncate toward zero: Wc is -70 at 135 degrees, not -71.
        TTurnCase{135, 200, 200, taLeftJustify, vaTop, {70, 83}},
        TTurnCase{225, 200, 200, taLeftJustify, vaTop, {83, 13}},
        TTurnCase{315, 200, 200, taLeftJustify, vaTop, {13, 0}},
        // The box is clamped to the label: 19 by 40 here.
        TTurnCase{90, 30, 40, taLeftJustify, vaTop, {0, 40}},
        TTurnCase{90, 30, 40, taCenter, vaBottom, {5, 40}},
        // Halves truncate: (200 - 83) / 2 is 58.
        TTurnCase{45, 200, 200, taCenter, vaCenter, {58, 128}},
        TTurnCase{45, 200, 200, taRightJustify, vaBottom, {117, 187}},
        TTurnCase{45, 201, 201, taCenter, vaCenter, {59, 129}}));

TEST_F(ProLabelTest, TurnedTextIsOneRunWithEveryPassAndOffset) {
  Label->SetBounds(20, 20, 200, 200);
  // The ampersand and the tab must reach the canvas unchanged: a turned caption is drawn as one
  // run, without accelerators, tab stops or wrapping, though word wrap is on.
  Label->SetCaption("A&B\tC");
  Label->SetWordWrap(true);
  Label->SetAngle(90);
  Label->SetShadowStyle(ssShadow);
  Label->SetOffsetX(3);
  Label->SetOffsetY(4);
  Label->Canvas().Font().Assign(Label->Font());
  int32_t w = Label->Canvas().TextWidth("A&B\tC");
  std::vector<TPass> passes = Paint();
  ASSERT_EQ(passes.size(), 3u);
  // At 90 degrees the run starts at the bottom of its box, so y is the text width plus the offset
  // of 4. The shadow's step of (2, 2) is added in label coordinates and does not turn with the
  // text.
  TPoint at{3, w + 4};
  TPoint expected[] = {{at.X + 2, at.Y + 2}, at, at};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(passes[i].Formatted);
    EXPECT_EQ(passes[i].Text, "A&B\tC");
    EXPECT_EQ((TPoint{passes[i].Rect.Left, passes[i].Rect.Top}), expected[i]);
  }
}

TEST_F(ProLabelTest, TurnedTextLeavesInkOnlyInsideTheLabel) {
  // The caption is 100 pixels long in a label 40 high. Starting at the bottom edge, y 140, it
  // would run up to y 40 if it were not clipped.
  auto* l = NewLabel(100, 100, 30, 40);
  l->Font().SetColor(clBlack);
  l->SetCaption(kRoundCaption);
  l->SetAngle(90);
  Paint(l);
  int inside = 0;
  // Scans the whole form for ink. The area of the fixture's label is skipped, but rows 80 to 99
  // above the small label are still checked, and unclipped text would cross them.
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      if (BufferPixel(Form, x, y) == ColorToPixel(clBtnFace)) continue;
      if (x >= 20 && x < 220 && y >= 20 && y < 80) continue;  // the fixture's own label
      EXPECT_TRUE(x >= 100 && x < 130 && y >= 100 && y < 140) << x << "," << y;
      ++inside;
    }
  EXPECT_GT(inside, 0);
}

}  // namespace

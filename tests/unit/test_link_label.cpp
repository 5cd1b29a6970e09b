// The link label through the platform's own dispatch: its state after creation, the target a
// click opens, the colours of a press, the order press/click/release, its "Copier" menu, the
// cursor table it writes.
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program.h"
#include "controls/link_label.h"
#include "fixture.h"
#include "game.h"
#include "platform/ui/access.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/hints.h"
#include "platform/ui/layout.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

namespace {

using namespace plat;
using controls::TUrlLabel;
using testutil::HeadlessTest;

// Drives a link label, the screen's cursor table, the clipboard and the game's title panel against
// a headless backend that records what would reach the desktop: addresses opened, message boxes,
// clipboard text, cursors made and destroyed. A typical test sends mouse, key or reader events to
// a form, then compares those records, the label's font colour and a log kept by the handlers with
// what is expected. A fixture's SetUp runs the base SetUp first, since its own steps already use
// App and Backend. Failures are staged by setting flags on the backend, and some tests clear the
// flag again to prove that the next use works.
constexpr const char* kAddress = "http://www.example.com/";

// Shows one label at (20, 20), 180 by 20, in a 300 by 200 form, so (25, 25) is on the link and
// (250, 150) is off it. The handlers write to shared fields as they run, which lets a test check
// the order of events and also the state in the middle of a press.
class UrlLabelTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(300, 200);
    Label = new TUrlLabel(Form);
    Label->SetParent(Form);
    // Turned off before the bounds and the caption are set, so the label keeps its 180 by 20
    // whatever the caption. Tests that set a short or empty caption still click at (25, 25).
    Label->SetAutoSize(false);
    Label->SetBounds(20, 20, 180, 20);
    Label->SetCaption(kAddress);
    Label->SetURL(kAddress);
    Label->OnClick = [this](TObject*) {
      Log.push_back("click");
      ColorAtClick = Label->Font().Color();
      // Counts the addresses opened so far, not whether this click opens one: 0 here means the
      // handler ran before the opener.
      OpenedAtClick = Backend.Opened.size();
    };
    Label->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int32_t, int32_t) {
      // L is the left button and R is any other; a press that carries ssDouble gets a 2. The
      // second press of a double click therefore logs "downL2".
      Log.push_back(std::string("down") + (b == mbLeft ? "L" : "R") + ((s & ssDouble) ? "2" : ""));
      Colors.push_back(Label->Font().Color());
    };
    Label->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int32_t, int32_t) {
      Log.push_back(std::string("up") + (b == mbLeft ? "L" : "R"));
      Colors.push_back(Label->Font().Color());
    };
    Form->Show();
    App->ProcessMessages();
  }

  // Chooses an entry of the open menu with the mouse.
  void ChooseItem(int index) {
    // A failed ASSERT leaves this helper but not the test that called it, which goes on to its own
    // checks.
    TMenuWindow* w = MenuWindow();
    ASSERT_TRUE(w && w->Visible());
    TRect r = w->ItemRect(index);
    // Aims 5 pixels in from the entry's left edge and halfway down it, in the menu window's own
    // coordinates.
    Click(w, r.Left + 5, (r.Top + r.Bottom) / 2);
  }

  // Pixels of exactly one colour inside the label, as the screen shows them
  // (the underline is solid, so a font colour always shows exactly there).
  int PixelsOf(TColor color) {
    // Left and Top serve directly as form coordinates because the label sits right on the form.
    // For a label inside a panel they would have to be replaced by FormOrigin, as the title panel
    // test does.
    int n = 0;
    TPixel want = ColorToPixel(color);
    for (int32_t y = Label->Top(); y < Label->Top() + Label->Height(); ++y)
      for (int32_t x = Label->Left(); x < Label->Left() + Label->Width(); ++x)
        if (ScreenPixel(Form, x, y) == want) ++n;
    return n;
  }

  TForm* Form = nullptr;
  TUrlLabel* Label = nullptr;
  std::vector<std::string> Log;
  std::vector<TColor> Colors;
  TColor ColorAtClick = 0;
  // Starts at a count that no test reaches, so a check for 0 also fails when OnClick never ran.
  size_t OpenedAtClick = 99;
};

TEST_F(UrlLabelTest, ANewLabelIsABlueUnderlinedLinkWithItsHandAndItsOwnMenu) {
  // A second label is made because SetUp has already changed the first one; this one shows what
  // the constructor alone sets.
  auto* fresh = new TUrlLabel(Form);
  EXPECT_TRUE(fresh->URL().empty());
  EXPECT_EQ(fresh->ActiveColor(), clPurple);
  EXPECT_EQ(fresh->Font().Color(), clBlue);
  EXPECT_EQ(fresh->Font().Style(), fsUnderline);
  EXPECT_FALSE(fresh->ParentFont());
  EXPECT_EQ(fresh->Cursor(), 5);

  TPopupMenu* menu = fresh->PopupMenu();
  ASSERT_NE(menu, nullptr);
  // Ownership runs from the label to the menu to the entry, so deleting the label is enough to
  // free them both.
  EXPECT_EQ(menu->Owner(), fresh);
  EXPECT_TRUE(menu->AutoPopup());
  ASSERT_EQ(menu->Items()->Count(), 1);
  TMenuItem* copy = menu->Items()->Items(0);
  EXPECT_EQ(copy->Caption(), "Copier");
  EXPECT_EQ(copy->Owner(), menu);

  // Placed on a window with another font, it keeps its own.
  Form->Font().SetColor(clRed);
  fresh->SetParent(Form);
  EXPECT_EQ(fresh->Font().Color(), clBlue);
}

TEST_F(UrlLabelTest, TheHandCursorIsTheProgramsOwnUnderEntryFive) {
  // Entry 5 is filled already: constructing the fixture's label wrote it.
  TCursorHandle h = Screen->Cursors(5);
  ASSERT_TRUE(Backend.Cursors.count(h));
  const TCursorImage& img = Backend.Cursors[h];
  EXPECT_EQ(img.Width, 32);
  EXPECT_EQ(img.Height, 32);
  EXPECT_EQ(img.HotX, 5);
  EXPECT_EQ(img.HotY, 0);
  EXPECT_NE(h, Backend.SystemCursor(crHandPoint));
  // The fingertip is at the hot spot; the hand stays in the top-left 17 x 22.
  EXPECT_EQ(img.Pixels[5], 1);
  bool white = false;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      // One char per pixel, row after row, so index 5 tested above is x = 5, y = 0, the hot spot
      // itself. 0 is clear, 1 black and 2 white.
      char p = img.Pixels[size_t(y * 32 + x)];
      ASSERT_TRUE(p == 0 || p == 1 || p == 2);
      if (x >= 17 || y >= 22) {
        EXPECT_EQ(p, 0) << x << "," << y;
      }
      // Remembers whether white was seen at all, since the checks inside the loop would also pass
      // for a picture with none.
      white = white || p == 2;
    }
  EXPECT_TRUE(white);

  // It shows while the pointer is over the label.
  Move(Form, 25, 25);
  EXPECT_EQ(Backend.CurrentCursor(), h);
  Move(Form, 250, 150);
  EXPECT_EQ(Backend.CurrentCursor(), Backend.SystemCursor(crArrow));
}

// One row of the target table: what the label is given, whether a click opens anything, and the
// exact text the opener must receive. GoogleTest finds PrintTo by itself and prints the row's name
// instead of its padded or unprintable strings.
struct TTargetCase {
  const char* Name;
  std::string URL, Caption;
  bool Opens;
  std::string Opened;
  friend void PrintTo(const TTargetCase& c, std::ostream* os) { *os << c.Name; }
};

// Joins the label fixture to GoogleTest's parameter interface, so SetUp runs anew for each row and
// no log or opened address carries over.
class UrlLabelTargetTest : public UrlLabelTest, public ::testing::WithParamInterface<TTargetCase> {};

TEST_P(UrlLabelTargetTest, AClickOpensTheChosenTargetAsStored) {
  const TTargetCase& c = GetParam();
  Label->SetURL(c.URL);
  Label->SetCaption(c.Caption);
  Click(Form, 25, 25);
  EXPECT_EQ(Log, (std::vector<std::string>{"downL", "click", "upL"}));
  if (c.Opens) {
    // Comparing the whole list also proves that one click opens one address, not two.
    EXPECT_EQ(Backend.Opened, std::vector<std::string>{c.Opened});
  } else {
    EXPECT_TRUE(Backend.Opened.empty());
  }
  // Having no target is not an error: the rows with both texts blank open nothing and show no
  // message either.
  EXPECT_TRUE(Backend.MessageBoxes.empty());
}

// The lambda turns each row's Name into part of the test's name, so a new row needs a unique Name
// made of letters and digits. The shell row expects its quotes, backticks and semicolon back
// unchanged, as one string.
INSTANTIATE_TEST_SUITE_P(
    Targets, UrlLabelTargetTest,
    ::testing::Values(TTargetCase{"UrlFirst", "http://a.example/", "caption", true, "http://a.example/"},
                      TTargetCase{"EmptyUrlOpensCaption", "", "http://c.example/", true, "http://c.example/"},
                      TTargetCase{"BlankUrlOpensCaption", "  \t ", "http://c.example/", true, "http://c.example/"},
                      TTargetCase{"ControlCharsAreBlank", "\x01\x1f", "c", true, "c"},
                      TTargetCase{"PaddedUrlGoesUntrimmed", " http://a.example/ ", "c", true, " http://a.example/ "},
                      TTargetCase{"PaddedCaptionGoesUntrimmed", "", " http://c.example/\n", true, " http://c.example/\n"},
                      TTargetCase{"EmptyCaptionWithUrl", "http://a.example/", "", true, "http://a.example/"},
                      TTargetCase{"BothEmpty", "", "", false, ""},
                      TTargetCase{"BothBlank", " ", " \r\n", false, ""},
                      TTargetCase{"ShellTextIsJustText", "x; rm -rf ~ $(id) `id` 'q\"", "", true,
                                  "x; rm -rf ~ $(id) `id` 'q\""}),
    [](const auto& p) { return std::string(p.param.Name); });

TEST_F(UrlLabelTest, ALeftPressShowsTheActiveColourUntilTheReleaseWhereverItIs) {
  Label->SetActiveColor(clRed);
  App->ProcessMessages();
  // Blue is counted before the press, so that the zero found during it means the colour went away
  // and not that it never showed.
  EXPECT_GT(PixelsOf(clBlue), 0);

  Press(Form, 25, 25);
  EXPECT_EQ(Label->Font().Color(), clRed);
  EXPECT_GT(PixelsOf(clRed), 0);
  // No blue left shows that the whole text and its underline were repainted by the time Press
  // returned, beyond the font property having changed.
  EXPECT_EQ(PixelsOf(clBlue), 0);

  // Off the label the release still reaches it: the colour comes back, nothing opens.
  Move(Form, 250, 150);
  Release(Form, 250, 150);
  EXPECT_EQ(Label->Font().Color(), clBlue);
  EXPECT_GT(PixelsOf(clBlue), 0);
  EXPECT_EQ(PixelsOf(clRed), 0);
  EXPECT_TRUE(Backend.Opened.empty());
  // There is no "click" between the two: a release off the label ends the press without being a
  // click, and opening depends on the click.
  EXPECT_EQ(Log, (std::vector<std::string>{"downL", "upL"}));
}

TEST_F(UrlLabelTest, TheClickRunsWhileTheActiveColourShowsAndBeforeTheOpen) {
  Label->SetActiveColor(clRed);
  Click(Form, 25, 25);
  EXPECT_EQ(Log, (std::vector<std::string>{"downL", "click", "upL"}));
  // The click falls after the press has set the active colour and before the release restores the
  // normal one. Colors is filled by the down and up handlers alone, which is why the click has a
  // field of its own.
  EXPECT_EQ(ColorAtClick, clRed);
  EXPECT_EQ(OpenedAtClick, 0u);
  // The release hears of the open, and comes back to the normal colour.
  EXPECT_EQ(Colors, (std::vector<TColor>{clRed, clBlue}));
  EXPECT_EQ(Backend.Opened, std::vector<std::string>{kAddress});
}

TEST_F(UrlLabelTest, OtherButtonsChangeNoColour) {
  Label->SetActiveColor(clRed);
  // With AutoPopup on, the right click would open the "Copier" menu and the click after it would
  // meet an open menu.
  Label->PopupMenu()->SetAutoPopup(false);
  Click(Form, 25, 25, 1);
  Click(Form, 25, 25, 2);
  // Each click adds one colour at its press and one at its release, so blue is checked during the
  // press as well as after it.
  for (TColor c : Colors) EXPECT_EQ(c, clBlue);
  EXPECT_TRUE(Backend.Opened.empty());
}

TEST_F(UrlLabelTest, ADoubleClickOpensOnceAndTheColourChangesAtEachPress) {
  int dbl = 0;
  Label->OnDblClick = [&](TObject*) { ++dbl; };
  Label->SetActiveColor(clRed);
  Click(Form, 25, 25);
  // No time passes after the first click, which makes this press the second half of a double
  // click. It logs "downL2" and no further "click", hence one opened address for two presses,
  // while the colour still goes red and back.
  Press(Form, 25, 25);
  EXPECT_EQ(Label->Font().Color(), clRed);
  Release(Form, 25, 25);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(Log, (std::vector<std::string>{"downL", "click", "upL", "downL2", "upL"}));
  EXPECT_EQ(Colors, (std::vector<TColor>{clRed, clBlue, clRed, clBlue}));
  EXPECT_EQ(Backend.Opened.size(), 1u);
}

TEST_F(UrlLabelTest, NewValuesRepaintNothingAndTakeEffectAtTheNextUse) {
  App->ProcessMessages();
  // The number of pictures the window has received so far; if it is unchanged after the messages
  // are processed, nothing was repainted.
  size_t presented = Backend.Window(Form->WindowId())->Presented.size();
  Label->SetActiveColor(clRed);
  Label->SetURL("http://b.example/");
  // Checked before ProcessMessages, because a paint there would empty the region and hide a
  // needless invalidation.
  EXPECT_TRUE(Form->UpdateRegion().IsEmpty());
  App->ProcessMessages();
  EXPECT_EQ(Backend.Window(Form->WindowId())->Presented.size(), presented);

  Click(Form, 25, 25);
  EXPECT_EQ(ColorAtClick, clRed);
  EXPECT_EQ(Backend.Opened, std::vector<std::string>{"http://b.example/"});
}

TEST_F(UrlLabelTest, AnErrorInOnClickIsShownAndTheReleaseStillRestoresTheColour) {
  App->SetTitle("mirandelle");
  // This replaces the fixture's logging handler, so "click" is missing from the log below even
  // though the click did run.
  Label->OnClick = [](TObject*) { throw EPlatformError("le gestionnaire a échoué"); };
  Label->SetActiveColor(clRed);
  Click(Form, 25, 25);
  ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
  EXPECT_EQ(Backend.MessageBoxes[0].first, "mirandelle");
  EXPECT_EQ(Backend.MessageBoxes[0].second, "le gestionnaire a échoué");
  EXPECT_EQ(Label->Font().Color(), clBlue);
  EXPECT_EQ(Log, (std::vector<std::string>{"downL", "upL"}));
}

TEST_F(UrlLabelTest, AnOpenerThatCannotStartIsShownAndTheReleaseStillRestoresTheColour) {
  App->SetTitle("mirandelle");
  Backend.OpenerFails = true;
  Label->SetActiveColor(clRed);
  Click(Form, 25, 25);
  ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
  EXPECT_EQ(Backend.MessageBoxes[0].first, "mirandelle");
  EXPECT_EQ(Backend.MessageBoxes[0].second, std::string("Ne peut ouvrir l'adresse ") + kAddress);
  EXPECT_EQ(Label->Font().Color(), clBlue);
  EXPECT_GT(PixelsOf(clBlue), 0);
  // "click" is logged although the opening failed, because OnClick runs first; "upL" shows that
  // the error did not cut the release short.
  EXPECT_EQ(Log, (std::vector<std::string>{"downL", "click", "upL"}));
  // The next click tries again.
  Backend.OpenerFails = false;
  // Lets the double-click time run out. Without it the next press would count as the second of a
  // double click, which opens nothing.
  Advance(1000);
  Click(Form, 25, 25);
  EXPECT_EQ(Backend.Opened, std::vector<std::string>{kAddress});
}

TEST_F(UrlLabelTest, RightClickOffersCopierWhichCopiesTheCaptionNotTheUrl) {
  // URL and caption are made different so that the clipboard tells which of them was copied.
  Label->SetURL("http://url.example/");
  Label->SetCaption("http://caption.example/");
  Click(Form, 30, 27, 1);
  EXPECT_EQ(Log, (std::vector<std::string>{"downR", "upR"}));
  EXPECT_EQ(Label->Font().Color(), clBlue);

  TMenuWindow* w = MenuWindow();
  ASSERT_TRUE(w && w->Visible());
  EXPECT_EQ(w->Menu(), Label->PopupMenu());
  EXPECT_EQ(Label->PopupMenu()->PopupComponent(), Label);
  // The menu's window opens exactly at the pointer, (30, 27) in the form turned into screen
  // coordinates.
  EXPECT_EQ(Backend.WindowPosition(w->WindowId()), ScreenOf(Form, 30, 27));

  ChooseItem(0);
  EXPECT_FALSE(w->Visible());
  EXPECT_EQ(Backend.Clipboard, "http://caption.example/");
  EXPECT_TRUE(Backend.Opened.empty());
  // The log has not grown, so the click on the entry went to the menu's window and not to the
  // label beneath it.
  EXPECT_EQ(Log, (std::vector<std::string>{"downR", "upR"}));
}

TEST_F(UrlLabelTest, ACopyThatCannotTakeTheClipboardIsShownAndChangesNothing) {
  App->SetTitle("Mirandelle");
  Backend.Clipboard = "before";
  Backend.ClipboardFails = true;
  Click(Form, 25, 25, 1);
  ChooseItem(0);
  ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
  EXPECT_EQ(Backend.MessageBoxes[0], (std::pair<std::string, std::string>{"Mirandelle", "Ne peut ouvrir le Presse-papiers"}));
  EXPECT_EQ(Backend.Clipboard, "before");
  EXPECT_EQ(Label->Font().Color(), clBlue);
  // The failure ends in a message box and leaves the old clipboard text, the colour and the
  // caption as they were.
  EXPECT_EQ(Label->Caption(), kAddress);

  // The loop goes on: the menu opens again and the link still opens.
  Backend.ClipboardFails = false;
  Click(Form, 25, 25, 1);
  ChooseItem(0);
  EXPECT_EQ(Backend.Clipboard, kAddress);
  Click(Form, 25, 25);
  EXPECT_EQ(Backend.Opened, std::vector<std::string>{kAddress});
}

TEST_F(UrlLabelTest, FreeingTheLabelFreesItsMenuAndKeepsTheCursorEntry) {
  TCursorHandle h = Screen->Cursors(5);
  bool itemGone = false;
  // A component whose destructor sets a flag. Owned by the menu's entry, it turns the flag true
  // only if the deletion travels down from label to menu to entry to it.
  struct TWatch : TComponent {
    bool* Gone;
    TWatch(TComponent* owner, bool* gone) : TComponent(owner), Gone(gone) {}
    ~TWatch() override { *Gone = true; }
  };
  // Not deleted here: its owner, the menu entry, frees it.
  new TWatch(Label->PopupMenu()->Items()->Items(0), &itemGone);
  // Freed while its menu is open: the menu window closes with it.
  Click(Form, 25, 25, 1);
  ASSERT_TRUE(MenuWindow()->Visible());
  delete Label;
  EXPECT_TRUE(itemGone);
  EXPECT_FALSE(MenuWindow()->Visible());
  // The cursor belongs to the screen's table and not to the label that wrote it, so the handle
  // stays valid for other links.
  EXPECT_EQ(Screen->Cursors(5), h);
  EXPECT_EQ(Backend.DestroyedCursors, 0);
  // Runs whatever is still queued now that the label is gone.
  App->ProcessMessages();
}

TEST_F(UrlLabelTest, AStoredLabelTakesItsSettingsAndKeepsItsOwnMenu) {
  // The layout text names its classes as strings, so they are registered before it is read.
  RegisterPlatformClasses();
  RegisterClass(TUrlLabel::ClassInfo());
  RegisterClass({"TLinkForm", nullptr, FormProps()});
  TForm* f = nullptr;
  App->CreateForm(f);
  ReadLayoutText(*f, "link.layout", R"(LinkForm: TLinkForm
  ClientWidth = 300
  ClientHeight = 100
Link: TUrlLabel in LinkForm
  Left = 10
  Top = 10
  Width = 200
  Height = 20
  Cursor = 5
  Hint = "Quillore  -  Freewares, sharewares."
  Caption = "http://www.example.com/"
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlue
  Font.Height = -16
  Font.Name = "MS Sans Serif"
  Font.Style = [fsUnderline]
  ParentFont = false
  ParentShowHint = false
  ShowHint = true
  URL = "http://www.example.com/"
  ActiveColor = clRed
)");
  auto* link = dynamic_cast<TUrlLabel*>(f->FindComponent("Link"));
  ASSERT_NE(link, nullptr);
  // The constructor's default is clPurple, so red can only have come from the layout text.
  EXPECT_EQ(link->ActiveColor(), clRed);
  EXPECT_EQ(link->URL(), kAddress);
  EXPECT_EQ(link->Hint(), "Quillore  -  Freewares, sharewares.");
  EXPECT_TRUE(link->ShowHint());
  EXPECT_EQ(link->Font().Height(), -16);
  // The layout has no line for a menu; the one found here is the constructor's, and reading the
  // settings left it in place.
  ASSERT_NE(link->PopupMenu(), nullptr);
  EXPECT_EQ(link->PopupMenu()->Owner(), link);

  f->Show();
  Press(f, 15, 15);
  EXPECT_EQ(link->Font().Color(), clRed);
  Release(f, 15, 15);
  EXPECT_EQ(link->Font().Color(), clBlue);
  EXPECT_EQ(Backend.Opened, std::vector<std::string>{kAddress});
}

// ---- the main window's title panel ----

TEST_F(HeadlessTest, TheTitlePanelHoldsTheTitleTheLineAndTheLinkInThatOrder) {
  app::RegisterClasses();
  App->CreateForm(app::Form1);
  app::TForm1* f = app::Form1;
  // Gathers the form's components in list order; comparing the whole list catches an extra or
  // missing one as well as a swap.
  std::vector<std::string> names;
  for (int i = 0; i < f->ComponentCount(); ++i) names.push_back(f->Components(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"MemoryGame1", "Panel1", "ProLabel2", "UrlLabel1", "Label1", "Panel2",
                                             "Image1"}));
  // The link brings its place in the tab order along.
  ASSERT_EQ(f->Panel1->ControlCount(), 4);
  EXPECT_EQ(f->Panel1->Controls(0), f->ProLabel2);
  EXPECT_EQ(f->Panel1->Controls(1), f->UrlLabel1);
  // The keyboard stop is a control of the panel yet is absent from the component names above, so
  // the panel counts four controls for three named ones.
  EXPECT_EQ(f->Panel1->Controls(2), f->UrlLabel1->KeyboardStop());
  EXPECT_EQ(f->Panel1->Controls(3), f->Label1);

  TUrlLabel* link = f->UrlLabel1;
  EXPECT_EQ(link->Caption(), kAddress);
  EXPECT_EQ(link->URL(), kAddress);
  EXPECT_EQ(link->Hint(), "Quillore  -  Freewares, sharewares.");
  EXPECT_TRUE(link->ShowHint());
  EXPECT_FALSE(link->ParentShowHint());
  EXPECT_EQ(link->ActiveColor(), clRed);
  EXPECT_EQ(link->Cursor(), 5);
  EXPECT_EQ(link->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(link->Font().Height(), -16);
  EXPECT_EQ(link->Font().Color(), clBlue);
  EXPECT_EQ(link->Font().Style(), fsUnderline);
  ASSERT_NE(link->PopupMenu(), nullptr);
  EXPECT_EQ(link->PopupMenu()->Owner(), link);
  EXPECT_EQ(f->Label1->Caption(), "Logiciel Freeware");
  EXPECT_EQ(f->Label1->Font().Color(), clRed);
  EXPECT_EQ(f->Label1->Color(), clBtnFace);  // the panel's colour behind it
  EXPECT_EQ(f->ProLabel2->Caption(), "Mirandelle ");
  EXPECT_EQ(f->ProLabel2->Width(), 271);

  // The link acts in the window: its hint on resting, red while held, the address opened.
  f->Show();
  App->ProcessMessages();
  // The link sits inside Panel1, so its Left and Top would be relative to the panel; FormOrigin
  // gives the form coordinates that Move and Press need.
  TPoint at = link->FormOrigin();
  Move(f, at.X + 10, at.Y + 8);
  // The hint needs the pointer to rest, so the clock is moved on after the Move and before any
  // press.
  Advance(kHintPauseMs);
  ASSERT_TRUE(HintWindow() && HintWindow()->Visible());
  EXPECT_EQ(HintWindow()->Caption(), "Quillore  -  Freewares, sharewares.");
  Press(f, at.X + 10, at.Y + 8);
  EXPECT_EQ(link->Font().Color(), clRed);
  Release(f, at.X + 10, at.Y + 8);
  EXPECT_EQ(link->Font().Color(), clBlue);
  EXPECT_EQ(Backend.Opened, std::vector<std::string>{kAddress});
}

// ---- the screen's cursor table ----

class CursorTableTest : public HeadlessTest {};

// The bit planes every system's cursor masks come from: a picture of 10 x 2
// (clear, black, white), cut or padded to the size a system asks, its rows
// padded to whole bytes or words.
TEST(CursorPlanes, ShapeAndBlackCutAndPaddedToTheSizeAsked) {
  // The length 20 is given because the data begins with a zero, at which a plain C string would
  // end.
  TCursorImage image{10, 2, 0, 0, std::string("\0\1\2\1\0\0\0\0\2\1" "\2\2\0\0\0\0\0\0\0\1", 20)};
  struct Case {
    const char* name;
    int32_t width, height, align, stride;
    std::vector<uint8_t> shape, black;
  };
  // The leftmost pixel is the highest bit. Row 0 is 0 1 2 1 0 0 0 0 2 1: Shape marks what is not
  // clear, 01110000 11, so 0x70 0xC0; Black marks the ones, 01010000 01, so 0x50 0x40. The stride
  // is the width in bytes rounded up to the alignment: 8 pixels need 1 byte, or 2 in words.
  const Case cases[] = {
      {"whole bytes", 16, 2, 1, 2, {0x70, 0xC0, 0xC0, 0x40}, {0x50, 0x40, 0x00, 0x40}},
      {"words, taller", 16, 3, 2, 2, {0x70, 0xC0, 0xC0, 0x40, 0, 0}, {0x50, 0x40, 0x00, 0x40, 0, 0}},
      {"cut to 8 x 1 in words", 8, 1, 2, 2, {0x70, 0x00}, {0x50, 0x00}},
      {"32 wide in words", 32, 1, 2, 4, {0x70, 0xC0, 0, 0}, {0x50, 0x40, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TCursorPlanes p = CursorPlanes(image, c.width, c.height, c.align);
    EXPECT_EQ(p.Stride, c.stride);
    EXPECT_EQ(p.Shape, c.shape);
    EXPECT_EQ(p.Black, c.black);
  }
  // A picture shorter than its size says draws nothing.
  image.Pixels.resize(5);
  // The five pixels left would give 0x70 by themselves, but the result is 0: a picture with too
  // little data is not drawn in part.
  EXPECT_EQ(CursorPlanes(image, 8, 1, 1).Shape, std::vector<uint8_t>{0});
}

// The system's cursor ids name the cursors every system has; any other id is the arrow.
TEST(StandardCursors, EachSystemIdAndTheRest) {
  const std::pair<TCursor, TStandardCursor> cases[] = {
      {crHandPoint, TStandardCursor::Hand},  {crIBeam, TStandardCursor::IBeam},  {crCross, TStandardCursor::Cross},
      {crHourGlass, TStandardCursor::Wait},  {crNone, TStandardCursor::Blank},   {crArrow, TStandardCursor::Arrow},
      {crDefault, TStandardCursor::Arrow},   {-7, TStandardCursor::Arrow},       {12, TStandardCursor::Arrow},
  };
  for (const auto& [id, kind] : cases) EXPECT_EQ(StandardCursorOf(id), kind) << id;
}

TEST_F(CursorTableTest, EntriesReplaceFreeAndFallBackToTheDefault) {
  TCursorImage dot{1, 1, 0, 0, std::string(1, '\1')};
  EXPECT_EQ(Screen->Cursors(7), Backend.SystemCursor(crArrow));
  EXPECT_EQ(Screen->Cursors(crHandPoint), Backend.SystemCursor(crHandPoint));

  // Two handles from one picture, so replacing one by the other can be told apart.
  TCursorHandle a = Backend.CreateCursor(dot), b = Backend.CreateCursor(dot);
  Screen->SetCursors(7, a);
  EXPECT_EQ(Screen->Cursors(7), a);
  // Freeing the old handle here would destroy the very cursor the entry goes on using.
  Screen->SetCursors(7, a);  // the same handle again is kept
  EXPECT_EQ(Backend.DestroyedCursors, 0);
  Screen->SetCursors(7, b);  // a new one frees the old
  EXPECT_EQ(Screen->Cursors(7), b);
  EXPECT_FALSE(Backend.Cursors.count(a));
  Screen->SetCursors(7, 0);  // 0 removes the entry
  EXPECT_FALSE(Backend.Cursors.count(b));
  EXPECT_EQ(Screen->Cursors(7), Backend.SystemCursor(crArrow));
  EXPECT_EQ(Backend.DestroyedCursors, 2);

  // What is left goes with the screen at the end of the program.
  Screen->SetCursors(8, Backend.CreateCursor(dot));
  // Ends the application and its screen, so the lines after it ask only the backend, which is
  // still there. The third destroyed cursor is the one left in entry 8.
  App.reset();
  EXPECT_EQ(Backend.DestroyedCursors, 3);
  EXPECT_TRUE(Backend.Cursors.empty());
}

TEST_F(CursorTableTest, ASecondLinkWritesEntryFiveAgainAndAMissingPictureLoadsAsNothing) {
  TForm* f = MakeForm();
  new TUrlLabel(f);
  TCursorHandle first = Screen->Cursors(5);
  new TUrlLabel(f);
  // Each new label loads the cursor again. The table frees the handle it replaces, so one cursor
  // exists however many links are made.
  EXPECT_NE(Screen->Cursors(5), first);
  EXPECT_FALSE(Backend.Cursors.count(first));
  EXPECT_EQ(Backend.Cursors.size(), 1u);

  // A picture that is not found gives 0, the same value that removes an entry, so storing the
  // result leaves the arrow and no invalid handle.
  EXPECT_EQ(LoadCursor("NO_SUCH_CURSOR"), 0u);
  Screen->SetCursors(5, LoadCursor("NO_SUCH_CURSOR"));
  EXPECT_EQ(Screen->Cursors(5), Backend.SystemCursor(crArrow));
}

// The text pictures: ragged rows are padded clear, Windows line ends are
// read, and a file without its hot spot or its rows is no cursor.
TEST(CursorFile, ReadsPicturesAndRefusesWhatIsNotOne) {
  auto hand = ReadCursorFile("hotspot 1 0\r\nX.\r\n X.\r\n\r\n");
  ASSERT_TRUE(hand);
  EXPECT_EQ(hand->Width, 3);
  EXPECT_EQ(hand->Height, 2);
  EXPECT_EQ(hand->HotX, 1);
  EXPECT_EQ(hand->HotY, 0);
  // X is black, a dot white and a space clear. "X." is padded to the longest row's width of 3,
  // giving 1 2 0, and " X." gives 0 1 2; the blank last line adds no row.
  EXPECT_EQ(hand->Pixels, std::string("\1\2\0\0\1\2", 6));
  // In turn: nothing at all, rows without a hot spot, a hot spot with one number, a hot spot
  // without rows, and one followed by empty rows only.
  for (std::string_view bad : {"", "X.\n.X\n", "hotspot 1\nX\n", "hotspot 0 0\n", "hotspot 0 0\n\n\n"})
    EXPECT_FALSE(ReadCursorFile(bad)) << bad;
}

TEST_F(CursorTableTest, TheSystemsOwnCursorResourceIsTakenBeforeThePicture) {
  const TCursorHandle own = 0x5151;
  // Set before the label is built, because its constructor is what loads entry 5.
  Backend.ResourceCursors["HAND"] = own;
  TForm* f = MakeForm();
  new TUrlLabel(f);
  EXPECT_EQ(Screen->Cursors(5), own);
  EXPECT_TRUE(Backend.Cursors.empty()) << "no cursor made from the embedded picture";
}

TEST_F(CursorTableTest, TheShownCursorFollowsItsEntry) {
  TForm* f = MakeForm();
  auto* link = new TUrlLabel(f);
  link->SetParent(f);
  link->SetBounds(10, 10, 100, 20);
  f->Show();
  Move(f, 15, 15);
  EXPECT_EQ(Backend.CurrentCursor(), Screen->Cursors(5));
  // The pointer does not move after this, so changing the entry must itself refresh the cursor on
  // show.
  Screen->SetCursors(5, 0);
  EXPECT_EQ(Backend.CurrentCursor(), Backend.SystemCursor(crArrow));
}

// ---- the clipboard ----

class ClipboardTest : public HeadlessTest {};

TEST_F(ClipboardTest, TextReachesTheDesktopAsUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://www.example.com/", "http://www.example.com/"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 stays as it is
      {"caf\xE9", "caf\xC3\xA9"},      // a Latin-1 byte becomes its character
      {"\xC3", "\xC3\x83"},            // a cut sequence too
      {"", ""},
  };
  // Text that is not valid UTF-8 is read byte by byte as Latin-1: E9 is U+00E9, written C3 A9, and
  // a lone C3 is U+00C3, written C3 83. The empty case comes last and must overwrite the text left
  // by the one before.
  for (const auto& [in, out] : cases) {
    Clipboard()->SetAsText(in);
    EXPECT_EQ(Backend.Clipboard, out) << in;
  }
}

TEST_F(ClipboardTest, AClipboardThatCannotBeTakenRaisesThePlatformsError) {
  Backend.Clipboard = "before";
  Backend.ClipboardFails = true;
  // Caught by hand instead of with EXPECT_THROW, so that the message can be compared too.
  try {
    Clipboard()->SetAsText("after");
    FAIL() << "no error";
  } catch (const EClipboardException& e) {
    EXPECT_STREQ(e.what(), "Ne peut ouvrir le Presse-papiers");
  }
  EXPECT_EQ(Backend.Clipboard, "before");
}

// ---- the link from the keyboard, and from a screen reader ----

class LinkKeyboardTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    // Switched on before the game starts, so its forms come up with accessibility already active.
    Backend.Accessible = true;
    testutil::StartGame(*App);
    Link = app::Form1->UrlLabel1;
    Corner = Link->FormOrigin();
  }
  void Tap(uint16_t key, uint32_t shift = 0) {
    KeyDown(key, shift);
    KeyUp(key, shift);
  }
  bool MenuUp() { return MenuWindow() && MenuWindow()->Visible(); }
  // Gives the first node with that role, or null. The pointer aims into the tree's list, so a
  // caller copies what it needs before sending events that may change the tree.
  const TAccessNode* Node(TForm* f, TAccessRole role) {
    for (const TAccessNode& n : Tree(f).Nodes)
      if (n.Role == role) return &n;
    return nullptr;
  }

  TUrlLabel* Link = nullptr;
  TPoint Corner;
};

TEST_F(LinkKeyboardTest, TabReachesTheLinkWhichEnterOrSpaceOpensShowingItsFocus) {
  // The colour at the link's corner without focus: it must differ once the focus frame is drawn
  // and return when the focus leaves.
  const TPixel unfocused = ScreenPixel(app::Form1, Corner.X, Corner.Y);
  Tap(VK_TAB);
  ASSERT_TRUE(Link->KeyboardStop()->Focused());
  EXPECT_NE(ScreenPixel(app::Form1, Corner.X, Corner.Y), unfocused) << "no focus frame around the link";
  Tap(VK_RETURN);
  EXPECT_EQ(Backend.Opened, std::vector<std::string>{kAddress});
  Tap(VK_SPACE);
  EXPECT_EQ(Backend.Opened.size(), 2u);
  Tap(VK_TAB);
  EXPECT_TRUE(app::Form1->MemoryGame1->Focused());
  EXPECT_EQ(ScreenPixel(app::Form1, Corner.X, Corner.Y), unfocused) << "the frame stayed";
  EXPECT_EQ(Backend.Opened.size(), 2u);
}

TEST_F(LinkKeyboardTest, TheMenuKeyAndShiftF10OpenTheLinksMenuBelowItReadyForKeys) {
  const struct {
    const char* name;
    uint16_t key;
    uint32_t shift;
  } keys[] = {{"the Menu key", VK_APPS, 0}, {"Shift+F10", VK_F10, ssShift}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    Link->KeyboardStop()->SetFocus();
    // Emptied in each round, so the second key cannot pass on the text copied by the first.
    Backend.Clipboard.clear();
    Tap(k.key, k.shift);
    ASSERT_TRUE(MenuUp());
    EXPECT_EQ(MenuWindow()->Selected(), 0) << "the first entry is ready for Enter";
    EXPECT_EQ(Backend.WindowPosition(MenuWindow()->WindowId()),
              ScreenOf(app::Form1, Corner.X, Corner.Y + Link->Height()));
    Tap(VK_RETURN);
    EXPECT_FALSE(MenuUp());
    EXPECT_EQ(Backend.Clipboard, kAddress);
    EXPECT_TRUE(Link->KeyboardStop()->Focused()) << "the keyboard comes back to the link";
    // Tap also sends the key's release, which may come when the menu has closed and the link has
    // the focus again; it must not open the address.
    EXPECT_TRUE(Backend.Opened.empty()) << "the menu's Enter opened the link";
  }
  // Escape closes it choosing nothing.
  Backend.Clipboard.clear();
  Tap(VK_APPS);
  Tap(VK_ESCAPE);
  EXPECT_FALSE(MenuUp());
  EXPECT_TRUE(Backend.Clipboard.empty());
  // The board has no menu: the keys open none, nor does F10 without Shift on the link.
  app::Form1->MemoryGame1->SetFocus();
  Tap(VK_APPS);
  Tap(VK_F10, ssShift);
  EXPECT_FALSE(MenuUp());
  Link->KeyboardStop()->SetFocus();
  Tap(VK_F10);
  EXPECT_FALSE(MenuUp());
}

TEST_F(LinkKeyboardTest, TheReaderMovesToTheLinkAndWorksItsMenu) {
  const TAccessNode* link = Node(app::Form1, TAccessRole::Link);
  ASSERT_TRUE(link);
  // Masks the two focus bits: the link can take the focus but does not have it yet.
  EXPECT_EQ(link->States & (asFocusable | asFocused), uint32_t(asFocusable));
  // Copied because the events below may rebuild the tree that the node belongs to, while the id is
  // still needed at the end.
  const uint32_t id = link->Id;
  Reader(TInputEvent::AccessFocus, app::Form1, id);
  EXPECT_TRUE(Link->KeyboardStop()->Focused());
  EXPECT_EQ(Tree(app::Form1).Focus, id);

  Tap(VK_APPS);
  ASSERT_TRUE(MenuUp());
  const TAccessNode* menu = Node(MenuWindow(), TAccessRole::Menu);
  const TAccessNode* entry = Node(MenuWindow(), TAccessRole::MenuItem);
  ASSERT_TRUE(menu && entry);
  EXPECT_EQ(entry->Parent, menu->Id);
  EXPECT_EQ(entry->Name, "Copier");
  EXPECT_EQ(entry->Action, "Choisir");
  // While the menu is up, its own window's tree reports the focus; once the entry is chosen, the
  // form's tree names the link again.
  EXPECT_EQ(Tree(MenuWindow()).Focus, entry->Id) << "the highlighted entry has the focus";
  Reader(TInputEvent::AccessAction, MenuWindow(), entry->Id);
  EXPECT_FALSE(MenuUp());
  EXPECT_EQ(Backend.Clipboard, kAddress);
  EXPECT_EQ(Tree(app::Form1).Focus, id) << "the focus is back on the link";
}

}  // namespace

// Stored layouts and the canvas's pixel rules.
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/core/errors.h"
#include "platform/ui/layout.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace plat;
using testutil::HeadlessTest;

// Feeds layout text through ReadLayoutText into a live form and checks the controls, properties
// and events it yields, then the message given for each malformed text. The classes must be
// registered before the text is read: the form's constructor does this for itself and the platform
// classes, and RegisterOrdered adds a label that logs how it is loaded. The canvas half draws on a
// small white bitmap and reads its pixels back, so edges and clipping are pinned to exact
// coordinates.
class TTestForm : public TForm {
 public:
  explicit TTestForm(TComponent* owner) : TForm(owner) {
    RegisterMethod("Clicked", [this](TObject*) { ++Clicks; });
    RegisterPlatformClasses();
    // The factory is null because the test constructs the form and passes it in; the reader only
    // names it and fills it. This runs again for each form built, so registering the same name
    // twice has to stay harmless.
    RegisterClass({"TTestForm", nullptr, FormProps()});
  }
  int Clicks = 0;
};

// Records the order in which its properties are applied.
class TOrdered : public TLabel {
 public:
  using TLabel::TLabel;
  std::vector<std::string> Applied;
  bool WasLoaded = false;
  bool LoadingWhenApplied = false;
  void Loaded() override {
    TLabel::Loaded();
    WasLoaded = true;
  }
};

void RegisterOrdered() {
  // The setters ignore their values and only log their names. The table's order, First, Second,
  // Third, is the declaration order the test expects back.
  RegisterClass({"TOrdered", [](TComponent* o) -> TComponent* { return new TOrdered(o); },
                 {{"First", [](TComponent* c, const TPropValue&, const TLoadContext&) {
                     auto* s = static_cast<TOrdered*>(c);
                     s->Applied.push_back("First");
                     s->LoadingWhenApplied = s->Loading();
                   }},
                  {"Second", [](TComponent* c, const TPropValue&, const TLoadContext&) {
                     static_cast<TOrdered*>(c)->Applied.push_back("Second");
                   }},
                  {"Third", [](TComponent* c, const TPropValue&, const TLoadContext&) {
                     static_cast<TOrdered*>(c)->Applied.push_back("Third");
                   }}}});
}

TEST_F(HeadlessTest, LayoutCreatesControlsInOrderAndAppliesPropertiesInDeclarationOrder) {
  auto* form = new TTestForm(App.get());
  RegisterOrdered();
  // Thing lists Third, First, Second on purpose: only a reader that sorts by the class's table can
  // log First, Second, Third. In this raw string the backslashes reach the reader as written.
  ReadLayoutText(*form, "test.layout", R"(# comment
Form9: TTestForm
  Caption = "Hello \"there\""
  ClientWidth = 200
  ClientHeight = 100
  Color = clNavy
  Font.Style = [fsBold, fsItalic]
Panel9: TPanel in Form9
  Left = 5
  Top = 6
  Width = 50
  Height = 40
  BevelInner = bvLowered
  OnClick = Clicked
Thing: TOrdered in Panel9
  Third = 1
  First = "x"
  Second = [a]
)");
  EXPECT_EQ(form->Name(), "Form9");
  EXPECT_EQ(form->Caption(), "Hello \"there\"");
  EXPECT_EQ(form->ClientWidth(), 200);
  EXPECT_EQ(form->Color(), clNavy);
  EXPECT_EQ(form->Font().Style(), fsBold | fsItalic);
  auto* panel = dynamic_cast<TPanel*>(form->FindComponent("Panel9"));
  ASSERT_NE(panel, nullptr);
  // The rectangle holds edges, not sizes: 5 + 50 = 55 and 6 + 40 = 46.
  EXPECT_EQ(panel->BoundsRect(), (TRect{5, 6, 55, 46}));
  EXPECT_EQ(panel->BevelInner(), bvLowered);
  panel->Click();
  EXPECT_EQ(form->Clicks, 1);
  auto* thing = dynamic_cast<TOrdered*>(form->FindComponent("Thing"));
  ASSERT_NE(thing, nullptr);
  // Thing is found by name through the form although it sits inside Panel9; only Parent follows
  // the "in" clause.
  EXPECT_EQ(thing->Parent(), panel);
  EXPECT_EQ(thing->Applied, (std::vector<std::string>{"First", "Second", "Third"}));
  EXPECT_TRUE(thing->LoadingWhenApplied);
  EXPECT_TRUE(thing->WasLoaded);
  EXPECT_FALSE(thing->Loading());
}

TEST_F(HeadlessTest, MalformedLayoutsAreRefusedWithLayoutLineAndReason) {
  struct Case {
    const char* text;
    const char* expect;
  };
  // Each expected text is a fragment sought in the message, with lines counted from 1. The
  // BorderStyle entry stops at the first permitted value, so the rest of that list can change
  // freely.
  const Case cases[] = {
      {"F: TTestForm\nX: TNoSuchClass in F\n", "ligne 2 : classe inconnue TNoSuchClass"},
      {"F: TTestForm\n  Colour = clRed\n", "ligne 2 : propriété inconnue \"Colour\" de la classe TTestForm"},
      {"F: TTestForm\n  ClientWidth = \"wide\"\n", "ligne 2 : propriété \"ClientWidth\" de F : un nombre est attendu"},
      {"F: TTestForm\nP: TPanel in F\n  OnClick = NoSuchMethod\n", "ligne 3 : propriété \"OnClick\" de P : la fenêtre n'a pas de méthode publiée NoSuchMethod"},
      {"F: TTestForm\nP: TPanel in Nowhere\n", "ligne 2 : le parent Nowhere n'est pas une fenêtre déjà créée"},
      {"F: TTestForm\n  Caption = \"open\n", "ligne 2 : une chaîne n'est pas fermée"},
      {"F: TTestForm\n  Color = clNavy\n  Color = clRed\n", "ligne 3 : propriété \"Color\" donnée deux fois"},
      {"F: TTestForm\nI: TImage in F\n  Picture = @missing.bmp\n", "ligne 3 : propriété \"Picture\" de I : ressource \"missing.bmp\" absente du programme"},
      {"F: TTestForm\n  BorderStyle = bsRound\n", "ligne 2 : propriété \"BorderStyle\" de F : une valeur parmi bsNone"},
      {"  Caption = \"x\"\n", "ligne 1 : une propriété avant tout objet"},
  };
  for (const Case& c : cases) {
    // A new form for each case keeps whatever a refused read had already set or created out of the
    // next one.
    auto* form = new TTestForm(App.get());
    try {
      ReadLayoutText(*form, "bad.layout", c.text);
      // This failure does not stop the test, so the form is still deleted and the remaining cases
      // run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ELayoutError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("disposition \"bad.layout\", "), std::string::npos) << what;
      EXPECT_NE(what.find(c.expect), std::string::npos) << what;
    }
    delete form;
  }
}

// ---- canvas ----

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Bmp.SetSize(20, 20);
    C = &Bmp.Canvas();
    C->Brush().SetColor(clWhite);
    C->FillRect({0, 0, 20, 20});
  }
  // Black means the whole pixel value is zero, its top byte included.
  bool Black(int x, int y) { return Bmp.Surface().At(x, y) == 0; }
  int BlackCount() {
    int n = 0;
    for (TPixel p : Bmp.Surface().Pixels) n += p == 0;
    return n;
  }
  TBitmap Bmp;
  TCanvas* C = nullptr;
};

TEST_F(CanvasTest, ThinLinesLeaveOutTheirEndPoint) {
  C->MoveTo(2, 5);
  C->LineTo(10, 5);
  EXPECT_TRUE(Black(2, 5));
  EXPECT_TRUE(Black(9, 5));
  EXPECT_FALSE(Black(10, 5));
  // Columns 2 to 9 are drawn, which makes 8 pixels.
  EXPECT_EQ(BlackCount(), 8);
  C->Polyline({{2, 8}, {5, 8}, {5, 11}});
  EXPECT_TRUE(Black(5, 8));  // the corner is drawn by the second line
  EXPECT_FALSE(Black(5, 11));
}

TEST_F(CanvasTest, WidePensAreCentredOnTheirLine) {
  C->Pen().SetWidth(5);
  C->MoveTo(5, 10);
  C->LineTo(15, 10);
  // A width of 5 puts two rows on each side of row 10, hence 8 to 12.
  for (int y = 8; y <= 12; ++y) EXPECT_TRUE(Black(10, y)) << y;
  EXPECT_FALSE(Black(10, 7));
  EXPECT_FALSE(Black(10, 13));
  EXPECT_TRUE(Black(3, 10));  // the round cap reaches half the width beyond the start
  EXPECT_FALSE(Black(2, 10));
}

TEST_F(CanvasTest, RectangleCoversExclusiveRightAndBottomWithItsOutline) {
  C->Brush().SetColor(clRed);
  C->Rectangle(2, 3, 8, 9);
  EXPECT_TRUE(Black(2, 3));
  EXPECT_TRUE(Black(7, 8));
  EXPECT_FALSE(Black(8, 8));
  EXPECT_FALSE(Black(7, 9));
  EXPECT_EQ(Bmp.Surface().At(4, 5), RGBPixel(255, 0, 0));
  // The box is 6 x 6: two full rows of 6, plus the 4 pixels left in each side column, 20 in all.
  EXPECT_EQ(BlackCount(), 2 * 6 + 2 * 4);
}

TEST_F(CanvasTest, RoundRectCutsItsCornersSymmetrically) {
  C->Brush().SetColor(clRed);
  C->RoundRect(0, 0, 20, 20, 12, 12);
  EXPECT_EQ(Bmp.Surface().At(0, 0), RGBPixel(255, 255, 255));
  EXPECT_EQ(Bmp.Surface().At(19, 19), RGBPixel(255, 255, 255));
  EXPECT_TRUE(Black(10, 0));
  EXPECT_TRUE(Black(0, 10));
  EXPECT_TRUE(Black(19, 10));
  EXPECT_TRUE(Black(10, 19));
  for (int i = 0; i < 20; ++i) {
    // Column i mirrors column 19 - i, so a corner cut one pixel deeper on one side fails here.
    EXPECT_EQ(Black(i, 0), Black(19 - i, 0)) << i;
    EXPECT_EQ(Black(0, i), Black(0, 19 - i)) << i;
  }
}

TEST_F(CanvasTest, ClippingKeepsEveryCallInside) {
  {
    TCanvasState keep(*C);
    C->ClipTo({5, 5, 10, 10});
    C->Brush().SetColor(clBlack);
    C->FillRect({0, 0, 20, 20});
    C->Pen().SetWidth(7);
    C->MoveTo(0, 0);
    C->LineTo(19, 19);
  }
  // Both the fill and the wide diagonal reach past the clip, yet only its 5 x 5 pixels may turn
  // black.
  EXPECT_EQ(BlackCount(), 25);
  C->Brush().SetColor(clBlack);  // the clip is gone with the guard
  C->FillRect({15, 15, 16, 16});
  EXPECT_EQ(BlackCount(), 26);
}

TEST_F(CanvasTest, BlockCopyFromAMemoryContext) {
  TBitmap src;
  src.SetSize(10, 10);
  src.Canvas().Brush().SetColor(clBlue);
  src.Canvas().FillRect({0, 0, 10, 10});
  // The rectangle is the part read from the source, the last two numbers the destination. It asks
  // for columns 5 to 14, but the source ends at 9, so columns 15 to 19 are written here.
  C->CopyFrom(src.Canvas(), Bounds(5, 5, 10, 10), 15, 15);
  EXPECT_EQ(Bmp.Surface().At(15, 15), RGBPixel(0, 0, 255));
  EXPECT_EQ(Bmp.Surface().At(19, 19), RGBPixel(0, 0, 255));
  EXPECT_EQ(Bmp.Surface().At(14, 15), RGBPixel(255, 255, 255));
  // Only the five columns and rows the source holds are copied.
  EXPECT_EQ(Bmp.Surface().At(19, 14), RGBPixel(255, 255, 255));
}

}  // namespace

// Mouse dispatch, painting and ownership rules of the platform, driven through its own event path.
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "platform/core/errors.h"
#include "platform/ui/hints.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace plat;
using testutil::HeadlessTest;

// A control that writes down what reaches it.
template <class Base>
class TRecorder : public Base {
 public:
  using Base::Base;
  std::vector<std::string>* Log = nullptr;
  std::string Tag;
  void Note(const std::string& s) {
    if (Log) Log->push_back(Tag + ":" + s);
  }
  void MouseDown(TMouseButton b, TShiftState s, int32_t x, int32_t y) override {
    Note(std::string("down") + (b == mbLeft ? "L" : b == mbRight ? "R" : "M") + ((s & ssDouble) ? "2" : "") + "@" +
         std::to_string(x) + "," + std::to_string(y));
  }
  void MouseUp(TMouseButton b, TShiftState, int32_t x, int32_t y) override {
    Note(std::string("up") + (b == mbLeft ? "L" : b == mbRight ? "R" : "M") + "@" + std::to_string(x) + "," +
         std::to_string(y));
  }
  void Click() override { Note("click"); }
  void DblClick() override { Note("dbl"); }
  void WndProc(TMessage& m) override {
    if (m.Msg == CM_MOUSEENTER && m.LParam == 0) Note("enter");
    if (m.Msg == CM_MOUSELEAVE && m.LParam == 0) Note("leave");
    Base::WndProc(m);
  }
};

using TWinRec = TRecorder<TCustomControl>;
using TGraphRec = TRecorder<TGraphicControl>;

class DispatchTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(300, 200);
    A = new TWinRec(Form);
    A->SetParent(Form);
    A->SetBounds(10, 10, 100, 100);
    A->Log = &Log;
    A->Tag = "A";
    B = new TWinRec(Form);
    B->SetParent(Form);
    B->SetBounds(150, 10, 100, 100);
    B->Log = &Log;
    B->Tag = "B";
    G = new TGraphRec(Form);
    G->SetParent(A);
    G->SetBounds(50, 50, 30, 30);
    G->Log = &Log;
    G->Tag = "G";
    Form->Show();
    App->ProcessMessages();
    Log.clear();
  }
  TForm* Form = nullptr;
  TWinRec* A = nullptr;
  TWinRec* B = nullptr;
  TGraphRec* G = nullptr;
  std::vector<std::string> Log;
};

TEST_F(DispatchTest, LeftClickCallsClickBeforeUp) {
  Press(Form, 20, 20);
  Release(Form, 20, 20);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:enter", "A:downL@10,10", "A:click", "A:upL@10,10"}));
}

TEST_F(DispatchTest, CapturedReleaseOutsideGoesToThePressedControlWithoutClick) {
  Press(Form, 20, 20);
  Release(Form, 160, 20);  // over B
  // Coordinates stay relative to A; no click since the release is outside.
  EXPECT_EQ(Log, (std::vector<std::string>{"A:enter", "A:downL@10,10", "A:leave", "B:enter", "A:upL@150,10"}));
}

TEST_F(DispatchTest, ReleaseWithoutCaptureGoesToTheControlUnderThePointer) {
  A->SetControlStyle(csClickEvents);
  Press(Form, 20, 20);
  Release(Form, 160, 20);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:enter", "A:downL@10,10", "A:leave", "B:enter", "B:upL@10,10"}));
  Log.clear();
  Release(Form, 290, 190, 1);  // over the form alone: no control hears it
  EXPECT_EQ(Log, (std::vector<std::string>{"B:leave"}));
}

TEST_F(DispatchTest, RightAndMiddlePressesNeverCapture) {
  Press(Form, 20, 20, 1);
  EXPECT_EQ(App->CaptureControl(), nullptr);
  Release(Form, 160, 20, 1);
  Press(Form, 20, 20, 2);
  Release(Form, 160, 20, 2);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:enter", "A:downR@10,10", "A:leave", "B:enter", "B:upR@10,10",
                                           "B:leave", "A:enter", "A:downM@10,10", "A:leave", "B:enter",
                                           "B:upM@10,10"}));
}

TEST_F(DispatchTest, DoubleClickArrivesAsDblClickThenDownAndItsReleaseDoesNotClick) {
  Press(Form, 20, 20);
  Release(Form, 20, 20);
  Advance(100);
  Press(Form, 21, 21);
  Release(Form, 21, 21);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:enter", "A:downL@10,10", "A:click", "A:upL@10,10", "A:dbl",
                                           "A:downL2@11,11", "A:upL@11,11"}));
}

TEST_F(DispatchTest, SlowOrFarSecondPressIsAPlainPress) {
  struct Case {
    uint64_t wait;
    int dx;
  };
  for (Case c : {Case{600, 0}, Case{100, 10}}) {
    Log.clear();
    Press(Form, 20, 20);
    Release(Form, 20, 20);
    Advance(c.wait);
    Press(Form, 20 + c.dx, 20);
    Release(Form, 20 + c.dx, 20);
    ASSERT_GE(Log.size(), 4u);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "A:click"), 2) << c.wait << " " << c.dx;
    Advance(1000);
  }
}

TEST_F(DispatchTest, WindowlessChildTakesPressesOnItsArea) {
  Press(Form, 65, 65);
  Release(Form, 65, 65);
  EXPECT_EQ(Log, (std::vector<std::string>{"G:enter", "G:downL@5,5", "G:click", "G:upL@5,5"}));
}

TEST_F(DispatchTest, HiddenAndDisabledControlsLetPressesThrough) {
  G->SetEnabled(false);
  Press(Form, 65, 65);
  Release(Form, 65, 65);
  G->SetEnabled(true);
  G->SetVisible(false);
  Press(Form, 66, 66);
  Release(Form, 66, 66);
  for (const std::string& s : Log) EXPECT_FALSE(s.rfind("G:down", 0) == 0 || s.rfind("G:up", 0) == 0) << s;
  EXPECT_NE(std::find(Log.begin(), Log.end(), "A:downL@55,55"), Log.end());
}

TEST_F(DispatchTest, EnterAndLeaveFollowThePointer) {
  Move(Form, 20, 20);
  Move(Form, 65, 65);
  Move(Form, 200, 20);
  Move(Form, 290, 190);
  EXPECT_EQ(Log, (std::vector<std::string>{"A:enter", "A:leave", "G:enter", "G:leave", "B:enter", "B:leave"}));
}

TEST_F(DispatchTest, CursorOfTheControlUnderThePointer) {
  A->SetCursor(crHandPoint);
  Move(Form, 20, 20);
  EXPECT_EQ(Backend.CurrentCursor(), Backend.SystemCursor(crHandPoint));
  Move(Form, 65, 65);  // G has no cursor of its own: its parent's shows
  EXPECT_EQ(Backend.CurrentCursor(), Backend.SystemCursor(crHandPoint));
  Move(Form, 200, 20);
  EXPECT_EQ(Backend.CurrentCursor(), Backend.SystemCursor(crArrow));
}

TEST_F(DispatchTest, HandlerErrorsReachTheApplicationAndTheLoopGoesOn) {
  A->OnMouseUp = [](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { throw EPlatformError("boom"); };
  struct TThrowing : TWinRec {
    using TWinRec::TWinRec;
    void MouseUp(TMouseButton b, TShiftState s, int32_t x, int32_t y) override {
      TControl::MouseUp(b, s, x, y);
    }
  };
  auto* t = new TThrowing(Form);
  t->SetParent(Form);
  t->SetBounds(10, 150, 50, 30);
  t->OnMouseUp = A->OnMouseUp;
  App->SetTitle("mirandelle");
  Click(Form, 20, 160);
  ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
  EXPECT_EQ(Backend.MessageBoxes[0].first, "mirandelle");
  EXPECT_EQ(Backend.MessageBoxes[0].second, "boom");
  Click(Form, 20, 20);
  EXPECT_EQ(Log.back(), "A:upL@10,10");
}

// A handler may rebind the event that is calling it (a one-shot handler that
// clears itself, say); what it captured stays alive until it returns.
TEST_F(HeadlessTest, AHandlerThatRebindsItsOwnEventRunsToItsEnd) {
  TForm* f = MakeForm();
  auto* c = new TCustomControl(f);
  c->SetParent(f);
  c->SetBounds(0, 0, 50, 50);
  f->Show();
  std::string seen;
  c->OnClick = [c, &seen, words = std::string(64, 'x')](TObject*) {
    c->OnClick = nullptr;
    seen = words;
  };
  Click(f, 10, 10);
  EXPECT_EQ(seen, std::string(64, 'x'));
  EXPECT_FALSE(c->OnClick);
}

// The same holds for every kind of event: mouse, keys and characters too.
TEST_F(HeadlessTest, MouseAndKeyHandlersMayClearTheirOwnEvent) {
  TForm* f = MakeForm();
  auto* c = new TCustomControl(f);
  c->SetParent(f);
  c->SetBounds(0, 0, 50, 50);
  c->SetTabStop(true);
  f->Show();
  App->ProcessMessages();
  ASSERT_EQ(f->ActiveControl(), c);
  const std::string words(64, 'x');
  std::vector<std::string> seen;
  c->OnMouseDown = [c, &seen, words](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    c->OnMouseDown = nullptr;
    seen.push_back("down" + words);
  };
  c->OnMouseMove = [c, &seen, words](TObject*, TShiftState, int32_t, int32_t) {
    c->OnMouseMove = nullptr;
    seen.push_back("move" + words);
  };
  c->OnMouseUp = [c, &seen, words](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    c->OnMouseUp = nullptr;
    seen.push_back("up" + words);
  };
  c->OnKeyDown = [c, &seen, words](TObject*, uint16_t&, TShiftState) {
    c->OnKeyDown = nullptr;
    seen.push_back("keydown" + words);
  };
  c->OnKeyUp = [c, &seen, words](TObject*, uint16_t&, TShiftState) {
    c->OnKeyUp = nullptr;
    seen.push_back("keyup" + words);
  };
  c->OnKeyPress = [c, &seen, words](TObject*, char&) {
    c->OnKeyPress = nullptr;
    seen.push_back("char" + words);
  };
  for (int twice = 0; twice < 2; ++twice) {
    Move(f, 10, 10);
    Press(f, 10, 10);
    Release(f, 10, 10);
    KeyDown('A');
    Char('a');
    KeyUp('A');
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"move" + words, "down" + words, "up" + words, "keydown" + words,
                                            "char" + words, "keyup" + words}));
}

// The application's listener lists: a listener may remove itself or add
// another while it is told; one added waits for the next call.
TEST(Listeners, ChangesMadeWhileToldTakeEffectSafely) {
  TListeners<bool(int)> list;
  std::vector<std::string> told;
  int self = 0;
  self = list.Add([&, words = std::string(64, 'x')](int n) {
    list.Remove(self);
    list.Add([&](int m) {
      told.push_back("added" + std::to_string(m));
      return false;
    });
    told.push_back("once" + std::to_string(n) + words.substr(0, 1));
    return false;
  });
  list.Add([&](int n) {
    told.push_back("yes" + std::to_string(n));
    return true;
  });
  EXPECT_TRUE(list.CallAny(1));
  EXPECT_TRUE(list.CallAny(2));
  EXPECT_EQ(told, (std::vector<std::string>{"once1x", "yes1", "yes2", "added2"}));
}

// ---- painting ----

class TPainter : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  int Paints = 0;
  TRect LastClip;
  void Paint() override {
    ++Paints;
    LastClip = Canvas().ClipRect();
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect({0, 0, Width(), Height()});
  }
};

class TGraphicPainter : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  int Paints = 0;
  void Paint() override {
    ++Paints;
    Canvas().Brush().SetColor(clLime);
    Canvas().FillRect({0, 0, Width(), Height()});
  }
};

class PaintTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    Form = MakeForm(300, 200, clNavy);
    P = new TPainter(Form);
    P->SetParent(Form);
    P->SetBounds(10, 10, 100, 80);
    P->SetColor(clYellow);
    Child = new TPainter(Form);
    Child->SetParent(P);
    Child->SetBounds(60, 40, 20, 20);
    Dot = new TGraphicPainter(Form);
    Dot->SetParent(P);
    Dot->SetBounds(5, 5, 10, 10);
    Form->Show();
    App->ProcessMessages();
  }
  TForm* Form = nullptr;
  TPainter* P = nullptr;
  TPainter* Child = nullptr;
  TGraphicPainter* Dot = nullptr;
};

TEST_F(PaintTest, ShowPaintsEverythingOnceInTheRightColours) {
  EXPECT_EQ(P->Paints, 1);
  EXPECT_EQ(Dot->Paints, 1);
  EXPECT_EQ(ScreenPixel(Form, 0, 0), RGBPixel(0, 0, 128));
  EXPECT_EQ(ScreenPixel(Form, 40, 40), RGBPixel(255, 0, 0));
  EXPECT_EQ(ScreenPixel(Form, 16, 16), RGBPixel(0, 255, 0));  // windowless child over its parent
  EXPECT_EQ(ScreenPixel(Form, 75, 55), RGBPixel(255, 0, 0));  // the windowed child paints itself
}

TEST_F(PaintTest, InvalidatedRectangleIsAllThatIsPaintedAndSent) {
  Backend.Window(Form->WindowId())->Presented.clear();
  TRect r{30, 20, 50, 30};
  P->InvalidateRect(&r, false);
  App->ProcessMessages();
  EXPECT_EQ(P->Paints, 2);
  EXPECT_EQ(P->LastClip, r);
  EXPECT_EQ(Dot->Paints, 1);  // outside the update region
  auto& sent = Backend.Window(Form->WindowId())->Presented;
  ASSERT_EQ(sent.size(), 1u);
  int f = Form->FrameWidth();
  EXPECT_EQ(sent[0], r.Offset(10 + f, 10 + f));
}

TEST_F(PaintTest, EraseFillsWithTheControlColourUnlessOpaque) {
  struct TNothing : TCustomControl {
    using TCustomControl::TCustomControl;
  };
  auto* n = new TNothing(Form);
  n->SetParent(Form);
  n->SetBounds(150, 10, 40, 40);
  n->SetColor(clBlue);
  App->ProcessMessages();
  EXPECT_EQ(ScreenPixel(Form, 160, 20), RGBPixel(0, 0, 255));
  n->SetControlStyle(n->ControlStyle() | csOpaque);
  n->SetColor(clWhite);
  n->Invalidate();
  App->ProcessMessages();
  EXPECT_EQ(ScreenPixel(Form, 160, 20), RGBPixel(0, 0, 255));  // no erase, no paint: unchanged
}

TEST_F(PaintTest, ParentNeverPaintsOverItsWindowedChild) {
  Child->Paints = 0;
  P->Invalidate();
  App->ProcessMessages();
  EXPECT_EQ(Child->Paints, 0);
  // A rounded child lets its parent show through its cut corners.
  Child->SetWindowRgn(TRegion::RoundRect(0, 0, 20, 20, 12, 12), true);
  P->SetColor(clYellow);
  App->ProcessMessages();
  EXPECT_EQ(ScreenPixel(Form, 10 + 60 + 10, 10 + 40 + 10), RGBPixel(255, 0, 0));
  EXPECT_EQ(ScreenPixel(Form, 10 + 60, 10 + 40), RGBPixel(255, 0, 0));  // the parent's red, not the child's
  EXPECT_FALSE(Child->HitTest(0, 0));
  EXPECT_TRUE(Child->HitTest(10, 10));
}

// Painting is the one way to the screen: a control's canvas draws only in
// its paint, and drawing on it at any other time changes and sends nothing.
TEST_F(PaintTest, CanvasOutsideAPaintDrawsNothing) {
  Backend.Window(Form->WindowId())->Presented.clear();
  const TPixel before = ScreenPixel(Form, 12, 12);
  P->Canvas().Brush().SetColor(clWhite);
  P->Canvas().FillRect({-20, -20, 30, 30});
  App->ProcessMessages();
  EXPECT_EQ(ScreenPixel(Form, 12, 12), before);
  EXPECT_NE(before, RGBPixel(255, 255, 255));
  EXPECT_TRUE(Backend.Window(Form->WindowId())->Presented.empty());
}

TEST_F(PaintTest, HiddenFormIsNotPaintedAndIsRestoredWhenShownAgain) {
  Form->Hide();
  P->Invalidate();
  App->ProcessMessages();
  EXPECT_EQ(P->Paints, 1);
  Form->Show();
  App->ProcessMessages();
  EXPECT_EQ(P->Paints, 2);
  EXPECT_TRUE(Backend.Window(Form->WindowId())->Visible);
}

// A window shown by a handler reaches the screen once the handler has returned,
// whole, with what the handler did after showing it; shown and hidden again
// within the handler, it never appears.
TEST_F(PaintTest, AWindowShownByAHandlerAppearsAfterItWithEverythingTheHandlerDid) {
  Form->Hide();
  App->ProcessMessages();
  auto* screen = Backend.Window(Form->WindowId());
  auto* timer = new TTimer(Form);
  timer->SetInterval(10);
  timer->SetOnTimer([&](TObject*) {
    timer->SetEnabled(false);
    Form->Show();
    EXPECT_FALSE(screen->Visible) << "on the screen before the handler returned";
    Dot->SetVisible(false);
  });
  Advance(10);
  EXPECT_TRUE(screen->Visible);
  // Where the windowless child was, its parent's red.
  EXPECT_EQ(screen->FirstPicture.At(16 + Form->FrameWidth(), 16 + Form->FrameWidth()), RGBPixel(255, 0, 0));
  EXPECT_EQ(P->Paints, 2) << "painted once, after the change";

  Form->Hide();
  App->ProcessMessages();
  timer->SetOnTimer([&](TObject*) {
    timer->SetEnabled(false);
    Form->Show();
    Form->Hide();
  });
  timer->SetEnabled(true);
  Advance(10);
  EXPECT_FALSE(screen->Visible);
  EXPECT_FALSE(screen->AwaitsFirstPicture) << "shown to the desktop in between";
}

// The window keeps the size it was made with: a form grown afterwards must not
// erase past its pixels (a row's overflow would land on the next row, or past the end).
TEST_F(PaintTest, AFormGrownAfterItsWindowWasMadePaintsOnlyWithinItsWindow) {
  const int32_t w = Form->Buffer().Width, h = Form->Buffer().Height;
  Form->SetBounds(Form->Left(), Form->Top(), 400, 200);
  App->ProcessMessages();
  EXPECT_EQ(Form->Buffer().Width, w);
  EXPECT_EQ(Form->Buffer().Height, h);
  EXPECT_EQ(BufferPixel(Form, 40, 40), RGBPixel(255, 0, 0));  // the child, not the form's erase
}

// ---- ownership ----

TEST_F(HeadlessTest, OwnerFreesWhatItOwnsAndParentFreesItsControls) {
  static int destroyed = 0;
  struct TCounted : TComponent {
    using TComponent::TComponent;
    ~TCounted() override { ++destroyed; }
  };
  destroyed = 0;
  auto* owner = new TComponent(nullptr);
  auto* a = new TCounted(owner);
  new TCounted(a);
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete a;  // frees its own and leaves its owner's list
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(owner->ComponentCount(), 0);
  new TCounted(owner);
  delete owner;
  EXPECT_EQ(destroyed, 3);

  TForm* f = MakeForm();
  auto* panel = new TPanel(f);
  panel->SetParent(f);
  auto* label = new TLabel(f);
  label->SetParent(panel);
  delete panel;  // the label goes with its parent
  EXPECT_EQ(f->ComponentCount(), 0);
}

TEST_F(HeadlessTest, ParentColourAndFontRule) {
  TForm* f = MakeForm(100, 100, clNavy);
  f->Font().SetHeight(-20);
  auto* c = new TPanel(f);
  c->SetParent(f);
  auto* l = new TLabel(f);
  l->SetParent(f);
  EXPECT_EQ(l->Color(), clNavy);
  EXPECT_EQ(l->Font().Height(), -20);
  f->SetColor(clRed);
  EXPECT_EQ(l->Color(), clRed);
  EXPECT_EQ(c->Color(), clBtnFace);  // a panel has a colour of its own
  l->Font().SetColor(clYellow);       // changing the font ends the parent's font
  EXPECT_FALSE(l->ParentFont());
  f->Font().SetHeight(-30);
  EXPECT_EQ(l->Font().Height(), -20);
}

TEST_F(HeadlessTest, AlignClientFillsThePanelInsideItsBevels) {
  TForm* f = MakeForm();
  auto* p = new TPanel(f);
  p->SetParent(f);
  p->SetBounds(8, 8, 185, 121);
  p->SetBevelInner(bvLowered);
  auto* img = new TImage(f);
  img->SetParent(p);
  img->SetAlign(alClient);
  EXPECT_EQ(img->BoundsRect(), (TRect{2, 2, 183, 119}));
}

TEST_F(HeadlessTest, MainFormCloseEndsTheApplicationOtherFormsHide) {
  TForm* main = MakeForm();
  TForm* other = MakeForm();
  main->Show();
  other->Show();
  DesktopClose(other);
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(App->Terminated());
  DesktopClose(main);
  EXPECT_TRUE(App->Terminated());
}

// A top-level window that gives way to another stays on the screen until
// the other shows, in the same paint pass, so the program always has a window
// up; with nothing to give way to it goes at the end of the pass. Shown again
// first, it stays.
TEST_F(HeadlessTest, AWindowHandsOverToTheOneThatTakesItsPlace) {
  TForm* main = MakeForm();
  TForm* other = MakeForm();
  main->Show();
  App->ProcessMessages();
  auto shown = [&](TForm* f) { return Backend.Window(f->WindowId()) && Backend.Window(f->WindowId())->Visible; };
  struct Step {
    const char* name;
    std::function<void()> act;
    bool mainShownBefore, mainShownAfter, otherShownAfter;
  };
  const Step steps[] = {
      {"the main window gives way", [&] { main->Hide(); other->Show(); }, true, false, true},
      {"and takes it back", [&] { other->Hide(); main->Show(); }, false, true, false},
      {"hidden and shown again at once", [&] { main->Hide(); main->Show(); }, true, true, false},
      {"hidden with nothing after it", [&] { main->Hide(); }, true, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(shown(main), s.mainShownBefore) << "before the paint pass";
    App->ProcessMessages();
    EXPECT_EQ(shown(main), s.mainShownAfter);
    EXPECT_EQ(shown(other), s.otherShownAfter);
  }
}

// With the main form hidden, closing the last window on the screen ends the
// application: nothing would be left to end it by. A menu or a hint is no window
// to end it by.
TEST_F(HeadlessTest, ClosingTheLastWindowShownEndsTheApplication) {
  TForm* main = MakeForm();
  TForm* other = MakeForm();
  TForm* third = MakeForm();
  other->Show();
  third->Show();
  App->ProcessMessages();
  other->Close();
  EXPECT_FALSE(other->Visible());
  EXPECT_FALSE(App->Terminated());
  auto* hint = new THintWindow(App.get());
  hint->ActivateHint({10, 10}, "indice");
  DesktopClose(third);
  EXPECT_TRUE(App->Terminated());
  EXPECT_FALSE(main->Visible());
}

TEST_F(HeadlessTest, TimersRestartOnlyOnRealChanges) {
  TTimer t(nullptr);
  int ticks = 0;
  t.SetInterval(100);
  t.SetOnTimer([&](TObject*) { ++ticks; });
  Advance(60);
  t.SetInterval(100);  // the same value: the countdown goes on
  t.SetEnabled(true);
  Advance(40);
  EXPECT_EQ(ticks, 1);
  Advance(60);
  t.SetInterval(50);  // a change: a fresh countdown of 50
  Advance(40);
  EXPECT_EQ(ticks, 1);
  Advance(10);
  EXPECT_EQ(ticks, 2);
  t.SetEnabled(false);
  Advance(500);
  EXPECT_EQ(ticks, 2);
}

}  // namespace

namespace {

// Records key presses and releases.
class TKeyRec : public plat::TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::vector<std::string> Keys;
  std::function<void()> OnDown;
  void KeyDown(uint16_t& k, plat::TShiftState s) override {
    TCustomControl::KeyDown(k, s);
    Keys.push_back("down" + std::to_string(k));
    if (OnDown) OnDown();
  }
  void KeyUp(uint16_t& k, plat::TShiftState s) override {
    TCustomControl::KeyUp(k, s);
    Keys.push_back("up" + std::to_string(k));
  }
};

// A recorder that takes the focus by Tab, on a form.
TKeyRec* AddKeyRec(TForm* form) {
  auto* k = new TKeyRec(form);
  k->SetParent(form);
  k->SetTabStop(true);
  return k;
}

TEST_F(HeadlessTest, KeyReleaseGoesToTheControlThatTookThePressEvenAfterTheWindowHid) {
  TForm* a = MakeForm();
  TForm* b = MakeForm();
  auto* ka = AddKeyRec(a);
  auto* kb = AddKeyRec(b);
  a->Show();
  b->Show();
  // The press hides its window and brings the other forward, as a play-again button does.
  kb->OnDown = [&] {
    b->Hide();
    a->Show();
  };
  KeyDown(VK_SPACE);
  KeyUp(VK_SPACE);
  EXPECT_EQ(kb->Keys, (std::vector<std::string>{"down32", "up32"}));
  EXPECT_TRUE(ka->Keys.empty());
  KeyDown(VK_SPACE);
  KeyUp(VK_SPACE);
  EXPECT_EQ(ka->Keys, (std::vector<std::string>{"down32", "up32"}));
}

// Repeats follow their press: to the control that took it, or handled again
// by the form that handled it, but never to where the keyboard went since.
TEST_F(HeadlessTest, KeyRepeatsGoWhereTheirPressWent) {
  TForm* a = MakeForm();
  TForm* b = MakeForm();
  auto* ka = AddKeyRec(a);
  auto* ka2 = AddKeyRec(a);
  auto* kb = AddKeyRec(b);
  a->Show();
  // Tab held: each repeat moves the focus on.
  KeyDown(VK_TAB);
  EXPECT_EQ(a->ActiveControl(), ka2);
  KeyDown(VK_TAB, 0, true);
  EXPECT_EQ(a->ActiveControl(), ka);
  KeyUp(VK_TAB);
  ka->Keys.clear();
  // A key held while its press brings another window forward.
  ka->OnDown = [&] { b->Show(); };
  KeyDown('X');
  KeyDown('X', 0, true);
  EXPECT_EQ(ka->Keys, (std::vector<std::string>{"down88", "down88"}));
  EXPECT_TRUE(kb->Keys.empty());
  KeyUp('X');
  EXPECT_EQ(ka->Keys.back(), "up88");
  // An arrow handled by the form, which went away: its repeats go nowhere.
  ka->Keys.clear();
  KeyDown(VK_DOWN);
  b->Hide();
  ASSERT_EQ(a->ActiveControl(), ka);
  KeyDown(VK_DOWN, 0, true);
  EXPECT_EQ(a->ActiveControl(), ka) << "the repeat moved the focus of the other window";
  KeyUp(VK_DOWN);
  EXPECT_TRUE(kb->Keys.empty());
  // A repeat whose press never came here (pressed in another program) is dropped.
  KeyDown(VK_SPACE, 0, true);
  EXPECT_EQ(ka->Keys, std::vector<std::string>{"up40"});
}

}  // namespace

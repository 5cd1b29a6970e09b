// The Win32 back end on a display (Wine in Xvfb: tests/win32/on_display.py): a window
// follows the DPI of its screen, with each Windows's calls, and the mouse, the cursor and
// the icon follow its scale; the game's windows when the system takes the pointer, the
// keyboard or the foreground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/end_window.h"
#include "app/main_window.h"
#include "app/program.h"
#include "board/memory_board.h"
#include "platform/drivers/win32/win32_backend.h"
#include "platform/ui/forms.h"
#include "platform/ui/menus.h"

// Last, so that its macros cannot rewrite the platform's names.
#include <windows.h>
#include <oleacc.h>
#undef CreateWindow

#include "platform/drivers/win32/dpi.h"

namespace {

using namespace plat;

// Red all over; notes where presses land, in its own logical pixels.
class TPad : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  std::vector<TPoint> Presses;
  int Paints = 0;
  void Paint() override {
    ++Paints;
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect({0, 0, Width(), Height()});
  }
  void MouseDown(TMouseButton, TShiftState, int32_t x, int32_t y) override { Presses.push_back({x, y}); }
};

constexpr int32_t kWidth = 200, kHeight = 100;
const TRect kPad{20, 10, 120, 60};

class Win32BackendTest : public ::testing::Test {
 protected:
  // The back end reads MIRANDELLE_SCALE when it is made: null leaves it unset.
  void Start(const char* forced = nullptr) {
    _putenv_s("MIRANDELLE_SCALE", forced ? forced : "");
    Backend = CreateWin32Backend();
    App = std::make_unique<TApplication>(*Backend);
    InstallPopupServices(*App);
    App->CreateForm(Form);
    Form->SetCaption("Essai");
    Form->SetBorderStyle(bsDialog);
    Form->SetColor(clNavy);
    Form->SetBounds(0, 0, kWidth, kHeight);
    Pad = new TPad(Form);
    Pad->SetParent(Form);
    Pad->SetBounds(kPad.Left, kPad.Top, kPad.Width(), kPad.Height());
    Form->Show();
    App->ProcessMessages();
    Window = FindWindowW(L"Mirandelle", L"Essai");
    ASSERT_NE(Window, nullptr);
  }
  void Stop() {
    App.reset();
    Backend.reset();
  }
  void TearDown() override {
    Stop();
    _putenv_s("MIRANDELLE_SCALE", "");
    LimitDpiCalls(TDpiCalls::Windows10);
  }

  // What Windows sends when the window has gone to a screen of that DPI, with the place it suggests.
  void DpiChanged(UINT dpi, RECT suggested) {
    SendMessageW(Window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    App->ProcessMessages();
  }

  SIZE ClientSize() {
    RECT r{};
    GetClientRect(Window, &r);
    return {r.right, r.bottom};
  }

  // A click at a device pixel of the client area.
  void ClickAt(int x, int y) {
    PostMessageW(Window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(Window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    App->ProcessMessages();
  }

  // The colour the window shows at a device pixel of its client area.
  TColor Shown(int x, int y) {
    ::HDC dc = GetDC(Window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(Window, dc);
    return TColor(c);
  }

  std::unique_ptr<TBackend> Backend;
  std::unique_ptr<TApplication> App;
  TForm* Form = nullptr;
  TPad* Pad = nullptr;
  HWND Window = nullptr;
};

struct TPicture {
  int Width = 0, HotX = 0, HotY = 0;
};

TPicture PictureOf(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return {};
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return {mask.bmWidth, int(info.xHotspot), int(info.yHotspot)};
}

TEST_F(Win32BackendTest, AWindowMovedToAScreenOfTwiceTheDpiIsDrawnAnewAtTwiceItsSize) {
  Start();
  ASSERT_EQ(Backend->DisplayScale(), 1) << "the test's Wine prefix is at 96 dpi";
  EXPECT_EQ(ClientSize().cx, kWidth);
  const int paints = Pad->Paints;

  DpiChanged(192, {40, 30, 40 + 2 * kWidth + 20, 30 + 2 * kHeight + 60});
  EXPECT_EQ(Form->Scale(), 2);
  EXPECT_EQ(Form->Buffer().Width, 2 * kWidth);
  SIZE client = ClientSize();
  EXPECT_EQ(client.cx, 2 * kWidth);
  EXPECT_EQ(client.cy, 2 * kHeight);
  RECT outer{};
  GetWindowRect(Window, &outer);
  EXPECT_EQ(outer.left, 40);
  EXPECT_EQ(outer.top, 30);
  // Painted again and shown whole at the new size.
  EXPECT_GT(Pad->Paints, paints);
  EXPECT_EQ(Shown(2 * kPad.Left, 2 * kPad.Top), clRed);
  EXPECT_EQ(Shown(2 * kPad.Right - 1, 2 * kPad.Bottom - 1), clRed);
  EXPECT_EQ(Shown(2 * kPad.Right, 2 * kPad.Top), clNavy);
  EXPECT_EQ(Shown(2 * kWidth - 1, 2 * kHeight - 1), clNavy);

  DpiChanged(96, {40, 30, 40 + kWidth + 10, 30 + kHeight + 30});
  EXPECT_EQ(Form->Scale(), 1);
  EXPECT_EQ(ClientSize().cx, kWidth);
  EXPECT_EQ(ClientSize().cy, kHeight);
  EXPECT_EQ(Shown(kPad.Right - 1, kPad.Bottom - 1), clRed);
}

// The screen (tests/win32/on_display.py) is 2048 x 1400: the main window fits at 3.
TEST_F(Win32BackendTest, AtEachDpiTheNearestScaleIsTakenWhenTheGameFits) {
  Start();
  const std::pair<UINT, int32_t> cases[] = {{120, 1}, {144, 2}, {168, 2}, {192, 2}, {240, 3}, {96, 1}};
  for (auto [dpi, scale] : cases) {
    DpiChanged(dpi, {40, 30, 300, 200});
    EXPECT_EQ(Form->Scale(), scale) << dpi;
    EXPECT_EQ(ClientSize().cx, scale * kWidth) << dpi;
    EXPECT_EQ(Shown(scale * kPad.Right - 1, scale * kPad.Bottom - 1), clRed) << dpi;
  }
}

// Windows 8.1 has no DPI of a window (its monitor's comes from shcore) and 7
// not even that (one DPI for every screen), and both draw frames at the
// system's DPI: the same windows and icons come out of their calls.
TEST_F(Win32BackendTest, WindowsSevenAndEightOnesCallsGiveTheSameWindows) {
  for (TDpiCalls calls : {TDpiCalls::Windows7, TDpiCalls::Windows81, TDpiCalls::Windows10}) {
    LimitDpiCalls(calls);
    ASSERT_EQ(DpiCalls(), calls);
    Start();
    EXPECT_EQ(SystemDpi(), 96u);
    EXPECT_EQ(WindowDpi(Window), 96u);
    EXPECT_EQ(ClientSize().cx, kWidth);
    EXPECT_EQ(ClientSize().cy, kHeight);
    DpiChanged(192, {40, 30, 300, 200});
    EXPECT_EQ(Form->Scale(), 2);
    EXPECT_EQ(ClientSize().cx, 2 * kWidth);
    EXPECT_EQ(ClientSize().cy, 2 * kHeight);
    auto big = reinterpret_cast<HICON>(SendMessageW(Window, WM_GETICON, ICON_BIG, 0));
    EXPECT_EQ(PictureOf(big).Width, 2 * GetSystemMetrics(SM_CXICON));
    Stop();
  }
}

TEST_F(Win32BackendTest, AtTwoTheMouseReachesControlsInTheirLogicalPixels) {
  Start();
  DpiChanged(192, {0, 0, 2 * kWidth, 2 * kHeight});
  // The first and last device pixels of the pad, and the one just left of it.
  ClickAt(2 * kPad.Left, 2 * kPad.Top);
  ClickAt(2 * kPad.Right - 1, 2 * kPad.Bottom - 1);
  ClickAt(2 * kPad.Left - 1, 2 * kPad.Top + 5);
  ASSERT_EQ(Pad->Presses.size(), 2u);
  EXPECT_EQ(Pad->Presses[0].X, 0);
  EXPECT_EQ(Pad->Presses[0].Y, 0);
  EXPECT_EQ(Pad->Presses[1].X, kPad.Width() - 1);
  EXPECT_EQ(Pad->Presses[1].Y, kPad.Height() - 1);
}

TEST_F(Win32BackendTest, TheHandCursorAndTheIconComeInTheSizesWindowsGivesAtTheDpi) {
  Start();
  TCursorHandle hand = Backend->ResourceCursor("HAND");
  ASSERT_NE(hand, 0u);
  Backend->SetCursor(hand);
  auto cursorShown = [&] {
    SendMessageW(Window, WM_SETCURSOR, reinterpret_cast<WPARAM>(Window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return PictureOf(GetCursor());
  };
  auto icon = [&] { return PictureOf(reinterpret_cast<HICON>(SendMessageW(Window, WM_GETICON, ICON_BIG, 0))); };
  // Each drawing's hot spot, in the middle of its pixel's block.
  const std::map<int, TPoint> drawn{{32, {5, 0}}, {64, {11, 1}}, {96, {16, 1}}};
  // The size Windows gives pointers at the window's DPI (Wine: 32, 48, 64 and
  // 64 at 96, 144, 192 and 288), a drawing's own where there is one.
  for (UINT dpi : {192u, 144u, 288u, 96u}) {
    DpiChanged(dpi, {0, 0, 100, 100});
    const int size = MetricForDpi(SM_CXCURSOR, dpi);
    TPicture cursor = cursorShown();
    EXPECT_EQ(cursor.Width, size) << dpi;
    if (auto d = drawn.find(size); d != drawn.end()) {
      EXPECT_EQ(cursor.HotX, d->second.X) << dpi;
      EXPECT_EQ(cursor.HotY, d->second.Y) << dpi;
    }
    EXPECT_EQ(icon().Width, MetricForDpi(SM_CXICON, dpi)) << dpi;
  }
  Backend->DestroyCursor(hand);
}

TEST_F(Win32BackendTest, ThePlayersScaleHoldsWhateverTheScreensDpi) {
  Start("2");
  EXPECT_EQ(Backend->DisplayScale(), 2);
  EXPECT_EQ(Form->Scale(), 2);
  EXPECT_EQ(ClientSize().cx, 2 * kWidth);
  DpiChanged(288, {0, 0, 100, 100});
  EXPECT_EQ(Form->Scale(), 2);
  EXPECT_EQ(ClientSize().cx, 2 * kWidth);
  EXPECT_EQ(ClientSize().cy, 2 * kHeight);
  // The pointer's size is the one for the DPI that the scale stands for.
  TCursorHandle hand = Backend->ResourceCursor("HAND");
  Backend->SetCursor(hand);
  SendMessageW(Window, WM_SETCURSOR, reinterpret_cast<WPARAM>(Window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(PictureOf(GetCursor()).Width, MetricForDpi(SM_CXCURSOR, 192));
  Backend->DestroyCursor(hand);
}

TEST_F(Win32BackendTest, ARefusedScaleIsSaidOnceAndTheGameIsDrawnAtOne) {
  ::testing::internal::CaptureStderr();
  Start("4");
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Backend->DisplayScale(), 1);
  EXPECT_EQ(Form->Scale(), 1);
  EXPECT_NE(said.find("mirandelle: MIRANDELLE_SCALE vaut \"4\""), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

// A system colour is the user's, read when drawn: a change of the desktop's
// colours (High Contrast among them) repaints the windows in the new ones.
TEST_F(Win32BackendTest, SystemColoursAreTheUsersAndFollowAChange) {
  Start();
  Form->SetColor(clBtnFace);
  App->ProcessMessages();
  const COLORREF before = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(Shown(kWidth - 1, kHeight - 1), TColor(before));
  const INT element = COLOR_BTNFACE;
  const COLORREF chosen = RGB(10, 200, 30);
  ASSERT_TRUE(SetSysColors(1, &element, &chosen));
  for (int i = 0; i < 100 && Shown(kWidth - 1, kHeight - 1) != TColor(chosen); ++i) {
    App->ProcessMessages();
    Sleep(10);
  }
  EXPECT_EQ(Shown(kWidth - 1, kHeight - 1), TColor(chosen));
  EXPECT_EQ(Shown(kPad.Left + 1, kPad.Top + 1), clRed);
  SetSysColors(1, &element, &before);
}

// ---- the game when the system takes the pointer, the keyboard or the foreground ----

// A window of another thread that takes the foreground, as another program's would.
class TOtherProgram {
 public:
  TOtherProgram() {
    FReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    FThread = CreateThread(nullptr, 0, Run, this, 0, &FThreadId);
    WaitForSingleObject(FReady, 10000);
  }
  ~TOtherProgram() {
    PostThreadMessageW(FThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(FThread, 10000);
    CloseHandle(FThread);
    CloseHandle(FReady);
  }
  // Brings its window to the foreground; it waits there for the game to hear it.
  void TakeForeground() { PostThreadMessageW(FThreadId, WM_APP, 0, 0); }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* me = static_cast<TOtherProgram*>(self);
    HWND w = CreateWindowExW(0, L"STATIC", L"Autre", WS_OVERLAPPEDWINDOW, 600, 400, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, for PostThreadMessage
    SetEvent(me->FReady);
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
      if (!m.hwnd && m.message == WM_APP) {
        ShowWindow(w, SW_SHOW);
        SetForegroundWindow(w);
      }
      DispatchMessageW(&m);
    }
    DestroyWindow(w);
    return 0;
  }
  HANDLE FReady = nullptr, FThread = nullptr;
  DWORD FThreadId = 0;
};

struct TCell {
  int Col, Row;
};

// The program's own windows on the Win32 back end.
class Win32GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _putenv_s("MIRANDELLE_SCALE", "");
    Backend = CreateWin32Backend();
    App = std::make_unique<TApplication>(*Backend);
    InstallPopupServices(*App);
    app::RegisterClasses();
    app::CreateForms(*App);
    app::Form1->Show();
    App->ProcessMessages();
    Main = FindWindowW(L"Mirandelle", L"Mirandelle");
    ASSERT_NE(Main, nullptr);
    Board = app::Form1->MemoryGame1;
  }
  void TearDown() override {
    if (GetCapture()) ReleaseCapture();
    App.reset();
    Backend.reset();
  }

  // Handles messages until the condition holds, for at most five seconds.
  bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      App->ProcessMessages();
      Sleep(10);
    }
    App->ProcessMessages();
    return done();
  }

  static POINT Centre(TCell c) { return {6 + c.Col * 80 + 40, 136 + c.Row * 70 + 35}; }
  void Post(UINT msg, WPARAM wp, POINT p) { PostMessageW(Main, msg, wp, MAKELPARAM(p.x, p.y)); }
  void PressCell(TCell c) {
    Post(WM_MOUSEMOVE, 0, Centre(c));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, Centre(c));
    App->ProcessMessages();
  }
  void PickCell(TCell c) {
    PressCell(c);
    Post(WM_LBUTTONUP, 0, Centre(c));
    App->ProcessMessages();
  }
  void PostKey(UINT msg, WPARAM key) {
    PostMessageW(Main, msg, key, msg == WM_KEYUP || msg == WM_SYSKEYUP ? LPARAM(0xC0000001) : 1);
  }
  bool FaceDown(TCell c) { return Board->Shown(c.Col, c.Row) == 0; }

  // Alt+Space, then Escape twice, a little later from another thread, as a
  // player's keys come while the menu's own loop runs (pressed before the menu
  // is up, Escape would only stop it opening).
  void OpenWindowMenu() {
    PostMessageW(Main, WM_SYSCHAR, ' ', LPARAM(0x20000001));
    CloseHandle(CreateThread(nullptr, 0, EscapeTwice, Main, 0, nullptr));
  }
  // A thread's start, hence WINAPI: on x86 another calling convention than a lambda's.
  static DWORD WINAPI EscapeTwice(void* to) {
    for (int i = 0; i < 2; ++i) {
      Sleep(300);
      PostMessageW(static_cast<HWND>(to), WM_KEYDOWN, VK_ESCAPE, 1);
      PostMessageW(static_cast<HWND>(to), WM_KEYUP, VK_ESCAPE, LPARAM(0xC0000001));
    }
    return 0;
  }

  // Two cells holding different cards.
  std::pair<TCell, TCell> Strangers() {
    for (int c = 1; c < 8; ++c)
      if (Board->Card(c, 0) != Board->Card(0, 0)) return {{0, 0}, {c, 0}};
    return {{0, 0}, {0, 1}};
  }

  // Opens the link's menu with a right click; false when it does not open.
  bool OpenMenu() {
    TControl* link = app::Form1->UrlLabel1;
    TPoint s = link->ClientToScreen({link->Width() / 2, link->Height() / 2});
    POINT p{s.X, s.Y};
    ::ScreenToClient(Main, &p);
    Post(WM_MOUSEMOVE, 0, p);
    Post(WM_RBUTTONDOWN, MK_RBUTTON, p);
    Post(WM_RBUTTONUP, 0, p);
    return PumpUntil([] { return MenuWindow() && MenuWindow()->Visible(); });
  }
  bool MenuShown() {
    return MenuWindow() && (MenuWindow()->Visible() || (MenuWindow()->WindowId() && IsWindowVisible(MenuHandle())));
  }
  HWND MenuHandle() { return FindWindowW(L"Mirandelle", L""); }

  std::unique_ptr<TBackend> Backend;
  std::unique_ptr<TApplication> App;
  HWND Main = nullptr;
  board::TMemoryGame* Board = nullptr;
};

// Turn a card, hold the button on a second, and the system takes the pointer:
// the move is judged as on a release outside, whatever took it.
TEST_F(Win32GameTest, APressWhosePointerTheSystemTakesEndsAsAReleaseOutside) {
  struct TCase {
    const char* Name;
    std::function<void()> Take;
  } cases[] = {
      {"the window's menu, by Alt+Space, closed by Escape",
       [this] {
         OpenWindowMenu();
       }},
      {"another window's capture",
       [] {
         HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
         SetCapture(other);
         ReleaseCapture();
         DestroyWindow(other);
       }},
      {"the cancel mode of a dialog coming up", [this] { SendMessageW(Main, WM_CANCELMODE, 0, 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Board->NewGame();
    auto [first, second] = Strangers();
    PickCell(first);
    PressCell(second);
    ASSERT_FALSE(FaceDown(second));
    ASSERT_EQ(GetCapture(), Main);
    c.Take();
    EXPECT_TRUE(PumpUntil([&] { return Board->FirstPick().Value == -1; }));
    EXPECT_TRUE(FaceDown(first));
    EXPECT_TRUE(FaceDown(second));
    EXPECT_NE(GetCapture(), Main);
    // The next press is the first pick of a new move.
    PickCell(second);
    EXPECT_EQ(Board->FirstPick().Col, second.Col);
    EXPECT_TRUE(FaceDown(first));
    App->ProcessMessages();
  }
}

// Space held on a card while another program takes the foreground: the move
// is judged there and then, as the key's release would judge it.
TEST_F(Win32GameTest, AKeyHeldWhenAnotherProgramTakesTheForegroundEndsAsReleased) {
  TOtherProgram other;
  auto [first, second] = Strangers();
  PickCell(first);
  for (int i = 0; i < 2; ++i) {
    PostKey(WM_KEYDOWN, VK_RIGHT);
    PostKey(WM_KEYUP, VK_RIGHT);
  }
  PostKey(WM_KEYDOWN, VK_SPACE);
  App->ProcessMessages();
  ASSERT_EQ(Board->SecondPick().Col, second.Col);
  other.TakeForeground();
  EXPECT_TRUE(PumpUntil([&] { return Board->FirstPick().Value == -1; }));
  EXPECT_TRUE(FaceDown(first));
  EXPECT_TRUE(FaceDown(second));
}

// The link's menu closes when the game loses the foreground, when a press lands
// on the window's caption (and the window may be dragged), and when the
// window's own menu opens; once back, the keys are the board's again.
TEST_F(Win32GameTest, TheMenuClosesWhenTheSystemTakesOverTheWindow) {
  TOtherProgram other;
  struct TCase {
    const char* Name;
    std::function<void()> Act;
  } cases[] = {
      {"another program takes the foreground", [&] { other.TakeForeground(); }},
      {"a press on the caption",
       [this] {
         RECT r{};
         GetWindowRect(Main, &r);
         POINT caption{(r.left + r.right) / 2, r.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2};
         PostMessageW(Main, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
         PostMessageW(Main, WM_LBUTTONUP, 0, 0);  // ends the move the press may start
       }},
      {"the window's menu, by Alt+Space",
       [this] {
         OpenWindowMenu();
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetForegroundWindow(Main);
    App->ProcessMessages();
    ASSERT_TRUE(OpenMenu());
    c.Act();
    EXPECT_TRUE(PumpUntil([&] { return !MenuShown(); }));
    SetForegroundWindow(Main);
    PumpUntil([&] { return App->ActiveForm() == app::Form1; });
    EXPECT_EQ(App->ActiveForm(), app::Form1);
  }
}

// An address that cannot be opened is a failure the program reports itself:
// the shell shows no box of its own, which would wait for the player.
// Closes each dialog that comes up for five seconds, and counts them (a thread's
// start: WINAPI).
LONG boxes = 0;
DWORD WINAPI CloseBoxes(void*) {
  for (int i = 0; i < 100; ++i) {
    Sleep(50);
    if (HWND box = FindWindowW(L"#32770", nullptr)) {
      InterlockedIncrement(&boxes);
      PostMessageW(box, WM_CLOSE, 0, 0);
    }
  }
  return 0;
}

TEST_F(Win32BackendTest, AnAddressThatCannotBeOpenedFailsWithoutTheShellsOwnBox) {
  Start();
  boxes = 0;
  HANDLE watch = CreateThread(nullptr, 0, CloseBoxes, nullptr, 0, nullptr);
  EXPECT_FALSE(Backend->OpenDocument("C:\\nulle-part\\absent.mirandelle-inconnu"));
  WaitForSingleObject(watch, 10000);
  CloseHandle(watch);
  EXPECT_EQ(boxes, 0);
}

// Told of each message before the window has it: when the main window is told
// it hides, is another window of the program up? (A hook: CALLBACK.)
HWND hookedMain = nullptr;
int hiddenWithNothingUp = -1;
LRESULT CALLBACK NoteMainHiding(int code, WPARAM wp, LPARAM lp) {
  auto* m = reinterpret_cast<CWPSTRUCT*>(lp);
  if (code == HC_ACTION && m->hwnd == hookedMain && m->message == WM_SHOWWINDOW && !m->wParam) {
    bool other = false;
    for (HWND w = FindWindowW(L"Mirandelle", nullptr); w; w = FindWindowExW(nullptr, w, L"Mirandelle", nullptr))
      other |= w != hookedMain && IsWindowVisible(w);
    hiddenWithNothingUp = other ? 0 : 1;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// At the end of a game the end window takes over: shown before the main
// window hides, so the program never has no window up, with the keyboard, and
// in the taskbar and Alt+Tab under the program's name and icon though it has
// no caption bar.
TEST_F(Win32GameTest, TheEndWindowShowsBeforeTheMainWindowHidesUnderTheProgramsNameAndIcon) {
  hookedMain = Main;
  hiddenWithNothingUp = -1;
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, NoteMainHiding, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  std::map<int, std::vector<TCell>> where;
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 4; ++r) where[Board->Card(c, r)].push_back({c, r});
  for (auto& [card, cells] : where) {
    PickCell(cells[0]);
    PickCell(cells[1]);
  }
  PumpUntil([] { return app::Form2 && app::Form2->Visible(); });
  UnhookWindowsHookEx(hook);
  ASSERT_TRUE(app::Form2 && app::Form2->Visible());
  EXPECT_EQ(hiddenWithNothingUp, 0);
  HWND end = nullptr;
  for (HWND w = FindWindowW(L"Mirandelle", nullptr); w; w = FindWindowExW(nullptr, w, L"Mirandelle", nullptr))
    if (w != Main && IsWindowVisible(w)) end = w;
  ASSERT_NE(end, nullptr);
  // The window shown takes the keyboard.
  EXPECT_EQ(GetForegroundWindow(), end);
  wchar_t title[64] = L"";
  GetWindowTextW(end, title, 64);
  EXPECT_STREQ(title, L"Mirandelle");
  EXPECT_FALSE(GetWindowLongPtrW(end, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindow(end, GW_OWNER), nullptr);
  EXPECT_NE(SendMessageW(end, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(end, WM_GETICON, ICON_SMALL, 0), 0);
}

// ---- screen readers (MSAA) ----

VARIANT ChildId(LONG id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring NameOf(IAccessible* a, LONG child) {
  BSTR name = nullptr;
  if (FAILED(a->get_accName(ChildId(child), &name))) return L"(none)";
  std::wstring out = name ? name : L"";
  SysFreeString(name);
  return out;
}

LONG RoleOf(IAccessible* a, LONG child) {
  VARIANT v;
  v.vt = VT_EMPTY;
  return SUCCEEDED(a->get_accRole(ChildId(child), &v)) && v.vt == VT_I4 ? v.lVal : -1;
}

// The next event of that kind the back end queued (None: none).
TInputEvent NextOf(TBackend& backend, TInputEvent::TKind kind) {
  TInputEvent e;
  while (backend.PollEvent(e))
    if (e.Kind == kind) return e;
  return {};
}

// A player without a reader pays nothing; a reader is served from its first
// request on, and may hold a window's object after the window is gone.
TEST_F(Win32BackendTest, AReaderIsServedFromItsFirstRequestAndAWindowGoneFailsItsCallsCleanly) {
  Start();
  EXPECT_FALSE(Backend->WantsAccessibility());
  SendMessageW(Window, WM_GETOBJECT, 0, LPARAM(DWORD(OBJID_WINDOW)));
  EXPECT_FALSE(Backend->WantsAccessibility());
  IAccessible* a = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(Window, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&a)),
            S_OK);
  EXPECT_TRUE(Backend->WantsAccessibility());
  App->ProcessMessages();
  EXPECT_EQ(NameOf(a, CHILDID_SELF), L"Essai");
  EXPECT_EQ(RoleOf(a, CHILDID_SELF), ROLE_SYSTEM_CLIENT);

  Stop();
  long count = 0;
  BSTR name = nullptr;
  EXPECT_EQ(a->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(a->get_accName(ChildId(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
  EXPECT_EQ(name, nullptr);
  EXPECT_EQ(a->accDoDefaultAction(ChildId(1)), CO_E_OBJNOTCONNECTED);
  // The last reference was the reader's.
  EXPECT_EQ(a->Release(), 0u);
}

// A menu is a pop-up of entries, whose focus is read though it never takes
// the keyboard; what a reader does comes as input for the program's loop.
TEST_F(Win32BackendTest, AMenuReadsAsAPopupOfEntriesAndAReadersActionsAreQueuedAsInput) {
  Start();
  TWindowParams p;
  p.Title = "Menu d'essai";
  p.Width = 80;
  p.Height = 40;
  p.Decorated = false;
  p.Kind = TWindowKind::Popup;
  const TWindowId id = Backend->CreateWindow(p);
  Backend->ShowWindow(id, true);
  HWND menu = FindWindowW(L"Mirandelle", L"Menu d'essai");
  ASSERT_NE(menu, nullptr);
  IAccessible* a = nullptr;
  ASSERT_EQ(AccessibleObjectFromWindow(menu, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&a)), S_OK);
  std::vector<TAccessNode> nodes(2);
  nodes[0].Id = 7;
  nodes[0].Role = TAccessRole::Menu;
  nodes[0].Name = "Lien";
  nodes[1].Id = 8;
  nodes[1].Parent = 7;
  nodes[1].Role = TAccessRole::MenuItem;
  nodes[1].Name = "Copier";
  nodes[1].States = asFocusable | asFocused;
  nodes[1].Bounds = {0, 0, 80, 20};
  nodes[1].Action = "Exécuter";
  Backend->AccessibleChanged(id, nodes, {7, 8}, {}, 8);

  EXPECT_EQ(RoleOf(a, CHILDID_SELF), ROLE_SYSTEM_MENUPOPUP);
  EXPECT_EQ(RoleOf(a, 1), ROLE_SYSTEM_MENUITEM);
  EXPECT_EQ(NameOf(a, 1), L"Copier");
  EXPECT_EQ(RoleOf(a, 2), ROLE_SYSTEM_STATUSBAR);
  VARIANT focus;
  focus.vt = VT_EMPTY;
  EXPECT_EQ(a->get_accFocus(&focus), S_OK);
  EXPECT_EQ(focus.vt, VT_I4);
  EXPECT_EQ(focus.lVal, 1);

  EXPECT_EQ(a->accDoDefaultAction(ChildId(1)), S_OK);
  TInputEvent e = NextOf(*Backend, TInputEvent::AccessAction);
  EXPECT_EQ(e.Window, id);
  EXPECT_EQ(e.Node, 8u);
  EXPECT_EQ(a->accSelect(SELFLAG_TAKEFOCUS, ChildId(1)), S_OK);
  e = NextOf(*Backend, TInputEvent::AccessFocus);
  EXPECT_EQ(e.Window, id);
  EXPECT_EQ(e.Node, 8u);
  // Neither the status nor an id past the last child has an action.
  EXPECT_EQ(a->accDoDefaultAction(ChildId(2)), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(a->accDoDefaultAction(ChildId(3)), E_INVALIDARG);
  Backend->DestroyWindow(id);
  EXPECT_EQ(a->get_accChildCount(reinterpret_cast<long*>(&focus.lVal)), CO_E_OBJNOTCONNECTED);
  a->Release();
}

}  // namespace

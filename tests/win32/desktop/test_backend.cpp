// The Win32 back end on a display (Wine in Xvfb: tests/win32/on_display.py): a window
// follows the DPI of its screen, with each Windows's calls, and the mouse, the cursor and
// the icon follow its scale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/menus.h"
#include "platform/ui/forms.h"
#include "platform/drivers/win32/win32_backend.h"

// Last, so that its macros cannot rewrite the platform's names.
#include <windows.h>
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

}  // namespace

// The headless application that every unit test drives: synthetic input through the
// platform's own dispatch, a virtual clock, and the pixels that reached the screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/forms.h"
#include "platform/ui/menus.h"
#include "platform/drivers/headless/headless.h"

namespace testutil {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { NewApplication(); }
  // A new application, with the menus and hints installed as the program's start-up does.
  void NewApplication() {
    App = std::make_unique<plat::TApplication>(Backend);
    plat::InstallPopupServices(*App);
  }
  void TearDown() override { App.reset(); }

  // A plain form of the given client size, owned by the application.
  plat::TForm* MakeForm(int32_t w = 300, int32_t h = 200, plat::TColor color = plat::clBtnFace) {
    plat::TForm* f = nullptr;
    App->CreateForm(f);
    f->SetBorderStyle(plat::bsDialog);
    f->SetBounds(0, 0, w, h);
    f->SetColor(color);
    return f;
  }

  // Screen point of a client point of a shown form (the top-left device
  // pixel of that logical pixel).
  plat::TPoint ScreenOf(plat::TForm* f, int32_t x, int32_t y) {
    plat::TPoint o = Backend.WindowPosition(f->WindowId());
    const int32_t s = f->Scale(), frame = f->FrameWidth();
    return {o.X + (frame + x) * s, o.Y + (frame + y) * s};
  }

  // A mouse event at client coordinates of a shown form, as a display reports it.
  plat::TInputEvent MouseEvent(plat::TInputEvent::TKind kind, plat::TForm* f, int32_t x, int32_t y, int button, uint32_t shift = 0) {
    plat::TInputEvent e;
    e.Kind = kind;
    e.Window = f->WindowId();
    plat::TPoint s = ScreenOf(f, x, y), o = Backend.WindowPosition(f->WindowId());
    e.X = s.X - o.X;
    e.Y = s.Y - o.Y;
    e.ScreenX = s.X;
    e.ScreenY = s.Y;
    e.Button = uint8_t(button);
    e.Shift = shift;
    return e;
  }
  void Mouse(plat::TInputEvent::TKind kind, plat::TForm* f, int32_t x, int32_t y, int button, uint32_t shift = 0) {
    Backend.Push(MouseEvent(kind, f, x, y, button, shift));
    App->ProcessMessages();
  }
  // Mouse input at client coordinates of a form; button 0 left, 1 right, 2 middle.
  void Move(plat::TForm* f, int32_t x, int32_t y) { Mouse(plat::TInputEvent::MouseMove, f, x, y, 0); }
  void Press(plat::TForm* f, int32_t x, int32_t y, int button = 0) { Mouse(plat::TInputEvent::MouseDown, f, x, y, button); }
  void Release(plat::TForm* f, int32_t x, int32_t y, int button = 0) { Mouse(plat::TInputEvent::MouseUp, f, x, y, button); }
  void Click(plat::TForm* f, int32_t x, int32_t y, int button = 0) {
    Move(f, x, y);
    Press(f, x, y, button);
    Release(f, x, y, button);
  }

  void Key(plat::TInputEvent::TKind kind, uint16_t key, uint32_t shift = 0, bool repeat = false, char code = 0) {
    plat::TInputEvent e;
    e.Kind = kind;
    e.Key = key;
    e.Shift = shift;
    e.Repeat = repeat;
    e.Code = code;
    Backend.Push(e);
    App->ProcessMessages();
  }
  void KeyDown(uint16_t key, uint32_t shift = 0, bool repeat = false) { Key(plat::TInputEvent::KeyDown, key, shift, repeat); }
  void KeyUp(uint16_t key, uint32_t shift = 0) { Key(plat::TInputEvent::KeyUp, key, shift); }
  void Char(char c) { Key(plat::TInputEvent::Char, 0, 0, false, c); }
  void SysChar(char c) { Key(plat::TInputEvent::SysChar, 0, plat::ssAlt, false, c); }

  // The desktop's close of a form's window (its close button, Alt+F4).
  void DesktopClose(plat::TForm* f) {
    plat::TInputEvent e;
    e.Kind = plat::TInputEvent::WindowClose;
    e.Window = f->WindowId();
    Backend.Push(e);
    App->ProcessMessages();
  }

  // Moves the virtual clock; timers fire at the times they fall due.
  void Advance(uint64_t ms) { Backend.Advance(*App, ms); }

  // What a screen reader was told of a shown form, and what the reader does:
  // an object's action, or the focus moved to it.
  const plat::THeadlessBackend::TAccessRecord& Tree(plat::TForm* f) { return Backend.AccessTrees[f->WindowId()]; }
  void Reader(plat::TInputEvent::TKind kind, plat::TForm* f, uint32_t node) {
    plat::TInputEvent e;
    e.Kind = kind;
    e.Window = f->WindowId();
    e.Node = node;
    Backend.Push(e);
    App->ProcessMessages();
  }

  // A pixel of a form's client area as the screen shows it (at a scale, the
  // top-left device pixel of its block).
  plat::TPixel ScreenPixel(plat::TForm* f, int32_t x, int32_t y) {
    auto* w = Backend.Window(f->WindowId());
    return w->Screen.At((x + f->FrameWidth()) * f->Scale(), (y + f->FrameWidth()) * f->Scale());
  }
  // A pixel of a form's client area in its back buffer.
  plat::TPixel BufferPixel(plat::TForm* f, int32_t x, int32_t y) {
    return f->Buffer().At((x + f->FrameWidth()) * f->Scale(), (y + f->FrameWidth()) * f->Scale());
  }

  plat::THeadlessBackend Backend;
  std::unique_ptr<plat::TApplication> App;
};

}  // namespace testutil

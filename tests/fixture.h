// The headless application that every unit test drives: synthetic input through the
// platform's own dispatch, a virtual clock, and the pixels that reached the screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/forms.h"
#include "platform/headless.h"

namespace testutil {

using namespace plat;

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { App = std::make_unique<TApplication>(Backend); }
  void TearDown() override { App.reset(); }

  // A plain form of the given client size, owned by the application.
  TForm* MakeForm(int32_t w = 300, int32_t h = 200, TColor color = clBtnFace) {
    TForm* f = nullptr;
    App->CreateForm(f);
    f->SetBorderStyle(bsDialog);
    f->SetBounds(0, 0, w, h);
    f->SetColor(color);
    return f;
  }

  // Screen point of a client point of a shown form.
  TPoint ScreenOf(TForm* f, int32_t x, int32_t y) {
    TPoint o = Backend.WindowPosition(f->WindowId());
    return {o.X + f->FrameWidth() + x, o.Y + f->FrameWidth() + y};
  }

  // A mouse event at client coordinates of a shown form.
  TInputEvent MouseEvent(TInputEvent::TKind kind, TForm* f, int32_t x, int32_t y, int button, uint32_t shift = 0) {
    TInputEvent e;
    e.Kind = kind;
    e.Window = f->WindowId();
    TPoint s = ScreenOf(f, x, y);
    e.ScreenX = s.X;
    e.ScreenY = s.Y;
    e.Button = uint8_t(button);
    e.Shift = shift;
    return e;
  }
  void Mouse(TInputEvent::TKind kind, TForm* f, int32_t x, int32_t y, int button, uint32_t shift = 0) {
    Backend.Push(MouseEvent(kind, f, x, y, button, shift));
    App->ProcessMessages();
  }
  // Mouse input at client coordinates of a form; button 0 left, 1 right, 2 middle.
  void Move(TForm* f, int32_t x, int32_t y) { Mouse(TInputEvent::MouseMove, f, x, y, 0); }
  void Press(TForm* f, int32_t x, int32_t y, int button = 0) { Mouse(TInputEvent::MouseDown, f, x, y, button); }
  void Release(TForm* f, int32_t x, int32_t y, int button = 0) { Mouse(TInputEvent::MouseUp, f, x, y, button); }
  void Click(TForm* f, int32_t x, int32_t y, int button = 0) {
    Move(f, x, y);
    Press(f, x, y, button);
    Release(f, x, y, button);
  }

  void Key(TInputEvent::TKind kind, uint16_t key, uint32_t shift = 0, bool repeat = false, char code = 0) {
    TInputEvent e;
    e.Kind = kind;
    e.Key = key;
    e.Shift = shift;
    e.Repeat = repeat;
    e.Code = code;
    Backend.Push(e);
    App->ProcessMessages();
  }
  void KeyDown(uint16_t key, uint32_t shift = 0, bool repeat = false) { Key(TInputEvent::KeyDown, key, shift, repeat); }
  void KeyUp(uint16_t key, uint32_t shift = 0) { Key(TInputEvent::KeyUp, key, shift); }
  void Char(char c) { Key(TInputEvent::Char, 0, 0, false, c); }
  void SysChar(char c) { Key(TInputEvent::SysChar, 0, ssAlt, false, c); }

  // Moves the virtual clock; timers fire at the times they fall due.
  void Advance(uint64_t ms) { Backend.Advance(*App, ms); }

  // A pixel of a form's client area as the screen shows it.
  TPixel ScreenPixel(TForm* f, int32_t x, int32_t y) {
    auto* w = Backend.Window(f->WindowId());
    return w->Screen.At(x + f->FrameWidth(), y + f->FrameWidth());
  }
  // A pixel of a form's client area in its back buffer.
  TPixel BufferPixel(TForm* f, int32_t x, int32_t y) { return f->Buffer().At(x + f->FrameWidth(), y + f->FrameWidth()); }

  THeadlessBackend Backend;
  std::unique_ptr<TApplication> App;
};

}  // namespace testutil

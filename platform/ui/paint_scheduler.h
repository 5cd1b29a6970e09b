// The paint scheduler: which windows need painting, painting them clipped, and sending what changed to the screen.
#pragma once

#include <exception>
#include <functional>
#include <vector>

#include "platform/drivers/backend.h"

namespace plat {

class TControl;
class TForm;
class TWinControl;

class TPaintScheduler {
 public:
  // Paints through the given back end; a paint handler's error goes to onError.
  TPaintScheduler(TBackend& backend, std::function<void(const std::exception&)> onError);

  // Paints every damaged window of the shown forms and sends the damage to
  // the screen; a form shown since the last pass appears now, whole.
  void PaintPending(const std::vector<TForm*>& forms);
  // Paints one window's pending update region now (Repaint, Update).
  void PaintWinControl(TForm* f, TWinControl* c);
  // Sends the form's changed pixels to the screen. When the memory its window
  // lent has gone, the form takes new pixels and is painted whole first.
  void PresentForm(TForm* f);


 private:
  void PaintForm(TForm* f);
  // The window's shape in its form's client coordinates, cut by its parents.
  TRegion ShapeInForm(const TWinControl* c) const;
  // Where a window may paint: its shape less its windowed children and later siblings.
  TRegion PaintClip(const TWinControl* c) const;
  template <class F>
  void Guard(F&& f);

  TBackend& FBackend;
  std::function<void(const std::exception&)> FOnError;
};

}  // namespace plat

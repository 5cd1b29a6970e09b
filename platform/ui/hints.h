// Hints: the small window that shows a control's Hint when the pointer rests on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/forms.h"

namespace plat {

// How long the pointer rests on a control before its hint shows, and how long the hint stays.
constexpr uint32_t kHintPauseMs = 500;
constexpr uint32_t kHintHidePauseMs = 5000;
// The hint's top edge below the pointer's hot spot, clear of the cursor's
// picture (logical pixels: the cursor is drawn at the window's scale).
constexpr int32_t kHintCursorMargin = 20;
// Hint text wider than this wraps onto more lines.
constexpr int32_t kHintMaxWidth = 300;

// The tooltip: a bordered box of the hint colours holding the text (its Caption).
class THintWindow : public TForm {
 public:
  explicit THintWindow(TComponent* AOwner);
  ~THintWindow() override;

  // Sizes the window to the text and shows it with its corner at a screen
  // point, moved to stay on the screen.
  void ActivateHint(TPoint screen, std::string_view text);
  void ReleaseHint();
  // The control whose hint shows or is waited for (null for none).
  TControl* HintControl() const { return FControl; }

  void Paint() override;

  // Follows the control under the pointer (null: none) and waits to show its hint.
  void Follow(TControl* control);
  // Closes the hint; it shows again only on another control.
  void Cancel();

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  void Tick();
  void StartTimer(uint32_t ms);
  // The scale of the window whose control's hint this is.
  int32_t ScaleAtHint() const;

  TTimer* FTimer;
  TControl* FControl = nullptr;
  bool FDone = false;  // shown or cancelled: not again until another control
};

// The hint window of the running application (null until a hint is first wanted).
THintWindow* HintWindow();

// Follows the pointer: the application calls it on every move and every
// change of the control under the pointer. A control shows its hint when
// ShowHint is on and its Hint is not empty.
void HintMouseOver(TControl* control);
// Closes the hint (a press does); it shows again only on another control.
void CancelHint();

}  // namespace plat

// The caption button: a custom-drawn push button with two shapes, caption effects and a blinking caption.
#pragma once

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"
#include "platform/ui/layout.h"

namespace controls {

enum Tforme : uint8_t { Rectangle = 0, CoinsRabotes = 1 };
enum T3D : uint8_t { Aucun = 0, Relief = 1, Graver = 2, Contour = 3 };
// Milliseconds of one blink phase; meant to be 100 to 10000, not checked.
using TTextFreq = uint16_t;

class TCustBtn : public plat::TCustomControl {
 public:
  explicit TCustBtn(plat::TComponent* AOwner);

  // Published, in declaration order.
  TTextFreq Frequence() const { return FFrequence; }
  void SetFrequence(TTextFreq Value);
  bool ClignoText() const { return FClignoText; }
  void SetClignoText(bool Value);
  Tforme Forme() const { return FForme; }
  void SetForme(Tforme Value);
  // The body colour; the inherited control colour stays what the window is erased with.
  plat::TColor BodyColor() const { return FBodyColor; }
  void SetBodyColor(plat::TColor Value);
  plat::TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(plat::TModalResult Value) { FModalResult = Value; }
  T3D Text3D() const { return FText3D; }
  void SetText3D(T3D Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  plat::TNotifyEvent OnTextNo;
  plat::TNotifyEvent OnTextYes;

  // State, read-only from outside.
  bool Pressed() const { return FPressed; }
  bool ActiveDefault() const { return FActiveDefault; }
  bool TextHidden() const { return FTextHidden; }
  bool KeyLatch() const { return FKeyLatch; }
  plat::TTimer* HideTimer() const { return FHideTimer; }
  plat::TTimer* ShowTimer() const { return FShowTimer; }

  void Paint() override;
  void WndProc(plat::TMessage& m) override;
  void MouseDown(plat::TMouseButton Button, plat::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(plat::TMouseButton Button, plat::TShiftState Shift, int32_t X, int32_t Y) override;
  void KeyDown(uint16_t& Key, plat::TShiftState Shift) override;
  void KeyUp(uint16_t& Key, plat::TShiftState Shift) override;
  void Click() override;
  // A push button: its action is a press, as Space gives it.
  void DescribeAccess(plat::TAccessList& list, uint32_t parent) override;
  void AccessAction(uint32_t node) override;
  void AccessFocus(uint32_t node) override;

  static const plat::TClassInfo& ClassInfo();

 protected:
  void CreateWnd() override;

 private:
  void PaintCaption();
  // The caption's box (the cover's, with the one-pixel passes around it).
  plat::TRect CaptionBox();
  // The blink asks for the caption alone to be painted again.
  void InvalidateCaption();
  // What drawing the caption decides of the blink: for an enabled blinking
  // button the shown phase is timed (HideTimer runs), for a disabled one not.
  // It runs wherever the caption is drawn anew for a reason of the button's
  // own (a tick, a change of ClignoText or Enabled) and at every paint of
  // more than the caption, so a full paint in the hidden phase starts the
  // next shown phase's countdown.
  void CaptionDrawnRule();
  // The player asked the system for less motion: the caption does not blink.
  static bool LessMotion();
  void HideTick();
  void ShowTick();
  void FocusChanged(plat::TControl* focused);

  plat::TColor FBodyColor = plat::clBtnFace;
  plat::TModalResult FModalResult = 0;
  T3D FText3D = Aucun;
  Tforme FForme = Rectangle;
  bool FCancel = false;
  bool FPressed = false;
  bool FDefault = false;
  bool FActiveDefault = false;
  plat::TTimer* FHideTimer = nullptr;
  plat::TTimer* FShowTimer = nullptr;
  bool FClignoText = false;
  bool FTextHidden = false;
  TTextFreq FFrequence = 0;
  bool FKeyLatch = false;
};

// The character that Alt selects in a caption: the one after its first "&", unless
// that "&" ends the caption. Returned as a Latin-1 code, or -1 when there is none.
int AccelChar(std::string_view caption);

}  // namespace controls

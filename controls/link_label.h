// The link label: a label that opens its address on a click and offers to copy its text.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/layout.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace controls {

// The screen cursor table's entry that holds the link's own hand.
constexpr plat::TCursor crUrlHand = 5;

class TUrlLabel : public plat::TLabel {
 public:
  explicit TUrlLabel(plat::TComponent* AOwner);
  ~TUrlLabel() override;

  // Published; plain storage: nothing reacts to a new value until it is used.
  const std::string& URL() const { return FURL; }
  void SetURL(std::string_view url) { FURL = url; }
  plat::TColor ActiveColor() const { return FActiveColor; }
  void SetActiveColor(plat::TColor color) { FActiveColor = color; }

  void Click() override;
  void MouseDown(plat::TMouseButton Button, plat::TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(plat::TMouseButton Button, plat::TShiftState Shift, int32_t X, int32_t Y) override;
  // A link: its action opens the address, as a click does.
  void DescribeAccess(plat::TAccessList& list, uint32_t parent) override;
  void AccessAction(uint32_t node) override;
  void AccessFocus(uint32_t node) override;
  // The keyboard reaches the link through a stop of its own, after the
  // controls before it: Enter or Space opens it, the Menu key or Shift+F10
  // opens its menu. Focused, it shows a dotted frame.
  void SetParent(plat::TWinControl* parent) override;
  void Notification(plat::TComponent* AComponent, plat::TOperation operation) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void Paint() override;
  plat::TKeyboardStop* KeyboardStop() const { return FStop; }
  // The "Copier" entry: puts the caption on the clipboard.
  void CopyClick(plat::TObject* Sender);

  // For stored layouts: TLabel's properties, then URL and ActiveColor.
  static const plat::TClassInfo& ClassInfo();

 private:
  std::string FURL;
  plat::TColor FSavedColor = plat::clBlack;
  plat::TColor FActiveColor = plat::clPurple;
  plat::TPopupMenu* FMenu = nullptr;
  plat::TMenuItem* FCopyItem = nullptr;
  plat::TKeyboardStop* FStop = nullptr;
};

}  // namespace controls

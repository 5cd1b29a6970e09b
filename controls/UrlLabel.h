// The link label: a label that opens its address on a click and offers to copy its text.
#pragma once

#include <string>
#include <string_view>

#include "platform/layout.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"

namespace controls {

using namespace plat;

// The screen cursor table's entry that holds the link's own hand.
constexpr TCursor crUrlHand = 5;

class TUrlLabel : public TLabel {
 public:
  explicit TUrlLabel(TComponent* AOwner);
  ~TUrlLabel() override;

  // Published; plain storage: nothing reacts to a new value until it is used.
  const std::string& URL() const { return FURL; }
  void SetURL(std::string_view url) { FURL = url; }
  TColor ActiveColor() const { return FActiveColor; }
  void SetActiveColor(TColor color) { FActiveColor = color; }

  void Click() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  // The "Copier" entry: puts the caption on the clipboard.
  void CopyClick(TObject* Sender);

  // For stored layouts: TLabel's properties, then URL and ActiveColor.
  static const TClassInfo& ClassInfo();

 private:
  std::string FURL;
  TColor FSavedColor = clBlack;
  TColor FActiveColor = clPurple;
  TPopupMenu* FMenu = nullptr;
  TMenuItem* FCopyItem = nullptr;
};

}  // namespace controls

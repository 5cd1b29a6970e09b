// The effect label: a caption drawn with shadow copies, a highlight copy, rotation and offsets.
#pragma once

#include <cstdint>

#include "platform/ui/layout.h"
#include "platform/ui/stdctrls.h"

namespace controls {

enum TDirection : uint8_t { drNone, drUp, drDown, drLeft, drRight, drUpLeft, drUpRight, drDownLeft, drDownRight };

enum TShadowStyle : uint8_t {
  ssNone,
  ssCustom,
  ssRaised,
  ssRaisedColor,
  ssRaisedShadow,
  ssRaisedThickShadow,
  ssRecessed,
  ssRecessedColor,
  ssRecessedShadow,
  ssShadow,
  ssThickShadow,
};

enum TVerticalAlignment : uint8_t { vaTop, vaCenter, vaBottom };

// Declared range 0..1280, but any 16-bit value is taken as it comes.
using TShadowDepth = uint16_t;
using TShadowSize = uint16_t;

// The unit step of a direction, y growing downward; (0, 0) for a value outside the enumeration.
plat::TPoint DirectionStep(TDirection d);

class TProCustomLabel : public plat::TCustomLabel {
 public:
  explicit TProCustomLabel(plat::TComponent* AOwner);

  int32_t Angle() const { return FAngle; }
  void SetAngle(int32_t value);
  int32_t OffsetX() const { return FOffsetX; }
  void SetOffsetX(int32_t value);
  int32_t OffsetY() const { return FOffsetY; }
  void SetOffsetY(int32_t value);
  TDirection HighlightDirection() const { return FHighlightDirection; }
  void SetHighlightDirection(TDirection value);
  int32_t HighlightDepth() const { return FHighlightDepth; }
  void SetHighlightDepth(int32_t value);
  plat::TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(plat::TColor value);
  TShadowStyle ShadowStyle() const { return FShadowStyle; }
  void SetShadowStyle(TShadowStyle value);
  TDirection ShadowDirection() const { return FShadowDirection; }
  void SetShadowDirection(TDirection value);
  TShadowDepth ShadowDepth() const { return FShadowDepth; }
  void SetShadowDepth(TShadowDepth value);
  TShadowSize ShadowSize() const { return FShadowSize; }
  void SetShadowSize(TShadowSize value);
  plat::TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(plat::TColor value);
  TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment value);
  // Another name for VerticalAlignment, by ordinal; it has no value of its own.
  plat::TTextLayout Layout() const { return plat::TTextLayout(FVerticalAlignment); }
  void SetLayout(plat::TTextLayout value) override;

  plat::TNotifyEvent OnMouseEnter;
  plat::TNotifyEvent OnMouseLeave;

  void Paint() override;
  void WndProc(plat::TMessage& m) override;
  virtual void MouseEnter();
  virtual void MouseLeave();

 private:
  // Stores a shadow or highlight value; a change outside a preset makes the style custom.
  template <class T>
  void SetEffectValue(T& field, T value);
  void SetCanvasFontAngle(plat::TCanvas& canvas, int32_t angle);
  void PlaceRotatedText();
  void PlaceTextVertically();
  void DrawCaptionPass();

  int32_t FAngle = 0;
  int32_t FOffsetX = 0;
  int32_t FOffsetY = 0;
  TDirection FHighlightDirection = drNone;
  int32_t FHighlightDepth = 0;
  plat::TColor FHighlightColor = 0;
  TShadowStyle FShadowStyle = ssNone;
  TDirection FShadowDirection = drNone;
  TShadowDepth FShadowDepth = 0;
  TShadowSize FShadowSize = 0;
  plat::TColor FShadowColor = 0;
  TVerticalAlignment FVerticalAlignment = vaTop;
  double FCosAngle = 0;
  double FSinAngle = 0;
  bool FApplyingShadowStyle = false;

  // The running paint's text rectangle and format, read by each text pass.
  plat::TRect FTextRect;
  uint32_t FTextFlags = 0;
};

class TProLabel : public TProCustomLabel {
 public:
  using TProCustomLabel::TProCustomLabel;

  // Registers as "TProLabel"; properties in the order a stored layout applies them.
  static const plat::TClassInfo& ClassInfo();
};

}  // namespace controls

// The standard controls that windows place: panels, images and labels.
#pragma once

#include <memory>

#include "platform/ui/controls.h"

namespace plat {

enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

// Draws the classic 3D edge: top and left in one colour, bottom and right in the other.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* AOwner);

  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut v);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut v);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int v);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a);

  void Paint() override;
  void AdjustClientRect(TRect& r) const override;
  void WndProc(TMessage& m) override;

 private:
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  int FBevelWidth = 1;
  TAlignment FAlignment = taCenter;
};

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* AOwner);

  TBitmap& Picture() { return FPicture; }
  // Copies the bitmap (or takes it); with AutoSize the control takes its size.
  void SetPicture(const TBitmap* bmp);
  void SetPicture(TBitmap&& bmp);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v);

  void Paint() override;

 private:
  void PictureChanged();
  void AdjustSize();
  TBitmap FPicture;
  bool FAutoSize = false;
};

// A windowless label: its caption drawn on the parent.
class TCustomLabel : public TGraphicControl {
 public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment a);
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool v);
  TTextLayout Layout() const { return FLayout; }
  virtual void SetLayout(TTextLayout l);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool v);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* c) { FFocusControl = c; }

  void Paint() override;
  void Loaded() override;
  void WndProc(TMessage& m) override;
  // A line of text, as the reader says the caption.
  void DescribeAccess(TAccessList& list, uint32_t parent) override;

 protected:
  // Draws (or with DT_CALCRECT measures) the caption the platform's way.
  virtual void DoDrawText(TRect& rect, uint32_t flags);
  // With AutoSize, fits the label to its caption.
  virtual void AdjustBounds();

  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  bool FTransparent = false;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// A place in the tab order for a control without a window: it has no area,
// paints nothing and is never under the pointer. The control it stands for
// hears its keys (OnKeyDown) and its focus (OnEnter, OnExit), opens its menu
// from the keyboard, and tells the reader of the focus itself.
class TKeyboardStop : public TWinControl {
 public:
  TKeyboardStop(TComponent* AOwner, TControl* standsFor);
  bool HitTest(int32_t, int32_t) const override { return false; }
  TControl* StandsFor() override { return FFor; }
  void DescribeAccess(TAccessList&, uint32_t) override {}

 private:
  TControl* FFor;
};

}  // namespace plat

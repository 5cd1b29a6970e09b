// A window of effect labels in every shadow style, several angles and all nine alignments, for looking at.
#include <cstdio>
#include <string>

#include "controls/effect_label.h"
#include "platform/ui/forms.h"
#include "demo_run.h"

namespace {

using namespace controls;
using namespace plat;

class TLabelsForm : public TForm {
 public:
  explicit TLabelsForm(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsSingle);
    SetCaption("Etiquettes");
    SetColor(clBtnFace);
    SetBounds(40, 40, 760, 600);

    // The main window's title, as its layout sets it up.
    TProLabel* title = Add(8, 8, 271, 49, "Mirandelle ");
    title->SetColor(clWhite);
    title->SetTransparent(true);
    title->Font().SetName("Arial");
    title->Font().SetHeight(-37);
    title->Font().SetColor(clYellow);
    title->Font().SetStyle(fsBold | fsItalic);
    title->SetShadowStyle(ssThickShadow);

    // Every preset, same font.
    const struct {
      TShadowStyle Style;
      const char* Name;
    } styles[] = {{ssNone, "ssNone"},
                  {ssRaised, "ssRaised"},
                  {ssRaisedColor, "ssRaisedColor"},
                  {ssRaisedShadow, "ssRaisedShadow"},
                  {ssRaisedThickShadow, "ssRaisedThick"},
                  {ssRecessed, "ssRecessed"},
                  {ssRecessedColor, "ssRecessedColor"},
                  {ssRecessedShadow, "ssRecessedShadow"},
                  {ssShadow, "ssShadow"},
                  {ssThickShadow, "ssThickShadow"}};
    int i = 0;
    for (const auto& s : styles) {
      TProLabel* l = Add(8 + (i % 2) * 180, 64 + (i / 2) * 34, 175, 32, s.Name);
      l->Font().SetName("Arial");
      l->Font().SetHeight(-20);
      l->Font().SetStyle(fsBold);
      l->Font().SetColor(clNavy);
      l->SetShadowStyle(s.Style);
      ++i;
    }
    TProLabel* custom = Add(8, 240, 175, 32, "Custom");
    custom->Font().SetName("Arial");
    custom->Font().SetHeight(-20);
    custom->Font().SetStyle(fsBold);
    custom->Font().SetColor(clWhite);
    custom->SetShadowDirection(drUpRight);
    custom->SetShadowDepth(1);
    custom->SetShadowSize(3);
    custom->SetShadowColor(clRed);
    custom->SetHighlightDirection(drDownLeft);
    custom->SetHighlightDepth(1);
    custom->SetHighlightColor(clBlue);
    TProLabel* disabled = Add(188, 240, 175, 32, "Disabled");
    disabled->Font().SetName("Arial");
    disabled->Font().SetHeight(-20);
    disabled->Font().SetStyle(fsBold);
    disabled->SetShadowStyle(ssThickShadow);
    disabled->SetEnabled(false);
    TProLabel* offset = Add(8, 276, 175, 32, "Offset 10, 5");
    offset->SetColor(clWhite);
    offset->Font().SetHeight(-16);
    offset->SetShadowStyle(ssShadow);
    offset->SetOffsetX(10);
    offset->SetOffsetY(5);

    // Turned text on white boxes, so the label's own rectangle shows.
    int angles[] = {45, 90, 135, 180, 225, 270, 315, 30};
    i = 0;
    for (int a : angles) {
      TProLabel* l = Add(380 + (i % 4) * 94, 8 + (i / 4) * 140, 90, 134, "Angle " + std::to_string(a));
      l->SetColor(clWhite);
      l->Font().SetName("Arial");
      l->Font().SetHeight(-16);
      l->Font().SetStyle(fsBold);
      l->Font().SetColor(clPurple);
      l->SetShadowStyle(ssShadow);
      l->SetAlignment(taCenter);
      l->SetVerticalAlignment(vaCenter);
      l->SetAngle(a);
      ++i;
    }

    // The nine alignments, upright and at 45 degrees.
    const TAlignment horizontal[] = {taLeftJustify, taCenter, taRightJustify};
    const TVerticalAlignment vertical[] = {vaTop, vaCenter, vaBottom};
    for (int turned = 0; turned < 2; ++turned)
      for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 3; ++h) {
          TProLabel* l = Add(8 + turned * 376 + h * 122, 320 + v * 88, 118, 84, turned ? "Turned" : "Aligned");
          l->SetColor(clWhite);
          l->Font().SetName("Arial");
          l->Font().SetHeight(-16);
          l->Font().SetColor(clBlack);
          l->SetShadowStyle(ssRaisedShadow);
          l->SetAlignment(horizontal[h]);
          l->SetVerticalAlignment(vertical[v]);
          if (turned) l->SetAngle(45);
        }
  }

 private:
  TProLabel* Add(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& caption) {
    auto* l = new TProLabel(this);
    l->SetParent(this);
    l->SetAutoSize(false);
    l->SetBounds(x, y, w, h);
    l->SetCaption(caption);
    return l;
  }
};

}  // namespace

int main() {
  return RunDemo<TLabelsForm>("demo_labels");
}

// Pop-up menus: items, the menu, and the window of its own that shows it at the pointer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/forms.h"

namespace plat {

class TPopupMenu;

// One entry of a menu. It frees the entries added to it, and leaves the
// entry that holds it when it is freed.
class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view caption) { FCaption = caption; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int index) const { return FItems[static_cast<size_t>(index)]; }
  // Appends an entry (taken out of the entry that held it before).
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  TMenuItem* Parent() const { return FParent; }

  // What choosing the entry does: fires OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

  // Marks the entry as the top entry of a menu (the menu does, for its own).
  void SetRootOf(TPopupMenu* menu) { FRootOf = menu; }

 private:
  TPopupMenu* Menu() const;
  void Changed();

  std::string FCaption;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TPopupMenu* FRootOf = nullptr;  // set on a menu's own top entry
};

// A menu that opens at a screen point, by itself on a right-button release
// over a control that names it as its PopupMenu (when AutoPopup is on).
class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  // The top entry, whose entries are the menu's lines.
  TMenuItem* Items() const { return FItems; }
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool v) { FAutoPopup = v; }
  // The control whose right click opened the menu last (null when opened by Popup).
  TControl* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TControl* c) { FPopupComponent = c; }

  // Opens the menu with its top-left corner at a screen point (moved to stay
  // on the screen). Does nothing when the menu has no entries.
  void Popup(int32_t X, int32_t Y);
  // The menu's window is showing.
  bool IsOpen() const;
  // Closes the menu without choosing anything.
  void CloseUp();

  TNotifyEvent OnPopup;

 private:
  TMenuItem* FItems;
  bool FAutoPopup = true;
  TControl* FPopupComponent = nullptr;
};

// The window that shows an open menu: a bordered list of its entries, one
// of which may be highlighted; a form of its own so that it paints and takes
// input like any other window.
class TMenuWindow : public TForm {
 public:
  explicit TMenuWindow(TComponent* AOwner);
  ~TMenuWindow() override;

  TPopupMenu* Menu() const { return FMenu; }
  // The highlighted entry, -1 for none.
  int Selected() const { return FSelected; }
  // Where an entry stands, in the window's client coordinates.
  TRect ItemRect(int index) const;

  void Paint() override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void WndProc(TMessage& m) override;

  // Shows the entries of a menu with the window's corner at a screen point.
  void Open(TPopupMenu* menu, TPoint screen);
  // Closes the window, gives the keyboard back, then runs the chosen entry
  // (if any: -1 chooses none).
  void Close(int chosen);
  // Highlights the first entry (a menu opened from the keyboard).
  void SelectFirst() { Select(0); }
  // A menu of entries; the highlighted one has the focus, and an entry's
  // action chooses it.
  void DescribeAccess(TAccessList& list, uint32_t parent) override;
  void AccessAction(uint32_t node) override;
  void AccessFocus(uint32_t node) override;

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  int ItemAt(int32_t x, int32_t y) const;
  void Select(int index);

  TPopupMenu* FMenu = nullptr;
  TForm* FPreviousActive = nullptr;
  int FSelected = -1;
  int32_t FItemHeight = 0;
};

// The menu window of the running application (null until a menu first opens).
TMenuWindow* MenuWindow();

// Sets the application's hooks that open pop-up menus, close them on a press
// elsewhere or when their window hides, and drive the hint window.
void InstallPopupServices(TApplication& app);

}  // namespace plat

// What Windows' screen readers see of a window (MSAA): the program's description
// of it as the simple children of one IAccessible, and the events that tell of changes.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/drivers/backend.h"

#include <windows.h>
#undef CreateWindow

namespace plat {

class TAccessibleWindow;

// What the windows' objects need of the back end.
struct TMsaaHost {
  // Input for the program's own loop: a reader's action is never run inside its call.
  std::function<void(const TInputEvent&)> Queue;
  // Serves the system's messages (a reader's calls among them) for up to ms.
  std::function<void(DWORD ms)> Serve;
  // Some reader asks for the names it is told of: it gets a moment to read
  // one before the name changes again.
  bool NamesRead = false;
};

// One top-level window as readers see it. Its object lives as long as a reader
// holds it; once the window is gone every call on it fails cleanly.
class TMsaaWindow {
 public:
  TMsaaWindow(HWND handle, TWindowId id, TMsaaHost& host, bool popup);
  ~TMsaaWindow();
  TMsaaWindow(const TMsaaWindow&) = delete;
  TMsaaWindow& operator=(const TMsaaWindow&) = delete;

  // The answer to WM_GETOBJECT for OBJID_CLIENT (COM started on the thread).
  LRESULT Answer(WPARAM wp);
  // The window's new description, with the events for what changed.
  void Update(const std::vector<TAccessNode>& nodes, const std::vector<uint32_t>& changed,
              const std::vector<uint32_t>& removed, uint32_t focus);
  // A sentence to speak: the status child takes it as its name.
  void Announce(std::string_view text);
  // The window took the keyboard: readers hear which of its objects has it.
  void TookKeyboard();
  void Shown(bool visible);

 private:
  friend class TAccessibleWindow;

  // Child ids: 0 (CHILDID_SELF) the window, 1..n its other objects in the
  // description's order, n + 1 the status that announcements are the name of.
  long ChildCount() const { return long(FNodes.empty() ? 1 : FNodes.size()); }
  long StatusChild() const { return ChildCount(); }
  long ChildOf(uint32_t node) const;
  const TAccessNode* NodeOf(long child) const {
    return child > 0 && child < long(FNodes.size()) ? &FNodes[size_t(child)] : nullptr;
  }
  bool HasKeyboard() const;
  void Raise(DWORD event, long child);
  void LetReadersRead(const std::function<bool()>& unread);
  void NameRead(long child);

  HWND FHandle;
  TWindowId FId;
  TMsaaHost& FHost;
  bool FPopup;
  TAccessibleWindow* FObject = nullptr;  // made at the first request; one reference is ours
  std::vector<TAccessNode> FNodes;
  std::unordered_map<uint32_t, size_t> FIndex;  // node id -> position, which is its child id
  uint32_t FFocus = 0;
  std::wstring FStatus;
  std::set<uint32_t> FUnread;  // nodes whose new name or focus readers were told of and have not read
  bool FStatusUnread = false;
  ULONGLONG FToldAt = 0;  // when readers were last told of a name
  bool FMenuOpen = false;
};

}  // namespace plat

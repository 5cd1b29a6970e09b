// The windows' accessible objects handed to the desktop's screen readers, through ATK and its AT-SPI bridge.
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drivers/backend.h"

namespace plat {

// What the bridge needs of the display: where a window is on the screen, and
// a way to hand the reader's requests to the program's loop as input.
class TAtkHost {
 public:
  virtual ~TAtkHost() = default;
  virtual TPoint WindowOrigin(TWindowId id) = 0;
  virtual void QueueInput(const TInputEvent& e) = 0;
};

class TAtkBridge {
 public:
  virtual ~TAtkBridge() = default;

  virtual void WindowCreated(TWindowId id, const TWindowParams& params) = 0;
  virtual void WindowShown(TWindowId id, bool shown) = 0;
  virtual void WindowActive(TWindowId id, bool active) = 0;
  virtual void WindowDestroyed(TWindowId id) = 0;
  // As TBackend::AccessibleChanged and TBackend::Announce.
  virtual void Changed(TWindowId id, const std::vector<TAccessNode>& nodes, const std::vector<uint32_t>& changed,
                       const std::vector<uint32_t>& removed, uint32_t focus) = 0;
  virtual void Announce(TWindowId id, std::string_view text) = 0;

  // The bridge's own connections in the display's wait: Prepare adds the
  // descriptors to wait on after `first` and shortens the wait to when the
  // bridge has work due; Dispatch then serves what is ready, from the loop
  // itself. The reader's requests come back as queued input.
  virtual void Prepare(std::vector<pollfd>& fds, size_t first, int& timeoutMs) = 0;
  virtual void Dispatch(const std::vector<pollfd>& fds, size_t first) = 0;
  // Serves what is ready without waiting.
  virtual void Pump() = 0;
};

// The bridge, when an accessibility bus is there and the session asks for
// assistive technology (org.a11y.Status on the session bus); nullptr
// otherwise, having started and spawned nothing. The application goes by name.
std::unique_ptr<TAtkBridge> StartAtkBridge(TAtkHost& host, std::string name);

}  // namespace plat

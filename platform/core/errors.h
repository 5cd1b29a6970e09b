// The platform's errors: each says what failed, once, at the platform's edge.
#pragma once

#include <stdexcept>
#include <string>

namespace plat {

class EPlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A resource that is missing, truncated or inconsistent.
class EResourceError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

// A stored window layout that cannot be read; the message names the layout and line.
class ELayoutError : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

}  // namespace plat

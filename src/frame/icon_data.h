// The application's window and tray icon images, compiled in from icons/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace salvek::frame {

struct EmbeddedIcon {
  uint32_t size;              // square edge in pixels
  const unsigned char* data;  // a complete PNG file
  size_t length;
};

// Sizes 16, 20, 24, 28, 32, 40, 48 and 64, in that order.
const std::vector<EmbeddedIcon>& embedded_window_icons();

}  // namespace salvek::frame

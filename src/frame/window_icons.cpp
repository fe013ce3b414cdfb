/*
 * Copies the embedded icon bytes into one shared list, used for the tray and the main window.
 */
#include "frame/window_icons.h"

#include "frame/icon_data.h"

namespace salvek::frame {

const std::vector<shell::IconImage>& window_icons() {
  // Filled on the first call; being static, it keeps the returned reference valid.
  static const std::vector<shell::IconImage> icons = [] {
    std::vector<shell::IconImage> out;
    for (const auto& e : embedded_window_icons()) {
      out.push_back({e.size, std::vector<unsigned char>(e.data, e.data + e.length)});
    }
    return out;
  }();
  return icons;
}

void apply_window_icons_for_dpi(shell::Window& window) { (void)window.set_icons(window_icons()); }

}  // namespace salvek::frame

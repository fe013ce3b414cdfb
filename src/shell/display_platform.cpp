#include "shell/display_platform.h"

namespace salvek::shell {

PlatformChoice choose_platform(const DisplayEnvironment& env) {
  if (env.platform_argument) return {PlatformReason::UserChoice, *env.platform_argument};
  if (!env.qpa_platform.empty()) return {PlatformReason::UserChoice, {}};
  if (env.wayland_display.empty()) return {PlatformReason::Default, {}};
  // Wayland gives a client no position, no keep-above and no focus without an activation token; the
  // same desktop's XWayland gives all three.
  if (!env.x_display.empty() && env.x_display_reachable) return {PlatformReason::XWayland, "xcb"};
  return {PlatformReason::WaylandOnly, {}};
}

std::optional<std::string> platform_argument(const std::vector<std::string>& args) {
  std::optional<std::string> found;
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if ((args[i] == "-platform" || args[i] == "--platform") && !args[i + 1].empty()) found = args[++i];
  }
  return found;
}

}  // namespace salvek::shell

// Which Qt windowing platform the program runs on, chosen from the session it finds.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace salvek::shell {

// What the session says about its displays, read once before the application object exists.
struct DisplayEnvironment {
  std::string qpa_platform;                      // QT_QPA_PLATFORM; empty when unset
  std::optional<std::string> platform_argument;  // "-platform NAME" on the command line
  std::string wayland_display;                   // WAYLAND_DISPLAY
  std::string x_display;                         // DISPLAY
  bool x_display_reachable = false;              // an X server answers on DISPLAY
};

enum class PlatformReason {
  Default,     // no Wayland display: Qt's own choice (xcb)
  UserChoice,  // the user's QT_QPA_PLATFORM or -platform
  XWayland,    // a Wayland session with XWayland: xcb, where windows keep their place, above-ness and focus
  WaylandOnly  // a Wayland session without any X display: Qt's Wayland plugin
};

struct PlatformChoice {
  PlatformReason reason = PlatformReason::Default;
  // The name handed to Qt as "-platform NAME"; empty: Qt reads QT_QPA_PLATFORM or takes its default.
  std::string platform;
};

// The user's choice wins; on a Wayland session the program runs on xcb through XWayland when an X
// display answers. The choice is given to Qt as an argument, never through the environment, so the
// programs started from here (the opener, the browser) choose for themselves.
PlatformChoice choose_platform(const DisplayEnvironment& env);

// The value of "-platform NAME" (or "--platform NAME") among the program's arguments, the last one
// winning as in Qt; a "-platform" without a value is no choice.
std::optional<std::string> platform_argument(const std::vector<std::string>& args);

}  // namespace salvek::shell

// Whether an X server answers on a display name (the DISPLAY variable's form).
#pragma once

#include <string>
#include <string_view>

namespace salvek::shell {

// ":N", ":N.S" and "unix:N" reach the local server's socket (the abstract name first, as Xlib does,
// then the file in `socket_dir`); "host:N" reaches TCP port 6000+N. Only a connection is tried: nothing
// is sent, so no authorization is needed to answer.
bool x_display_reachable(std::string_view display, const std::string& socket_dir = "/tmp/.X11-unix");

}  // namespace salvek::shell

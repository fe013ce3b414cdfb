// The settings the application gives the shell for one window. Sizes are logical pixels: the shell
// multiplies them by the window's scale factor.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace salvek::shell {

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

struct WindowDefinition {
  std::string label;
  std::string page;  // "index.html", optionally followed by "?" and one query flag
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<LogicalSize> min_size;
  std::optional<LogicalSize> max_size;
  bool create = true;
  bool visible = true;
  bool focused = true;
  bool centered = false;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focusable = true;
  bool transparent = false;
  bool decorated = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = true;
  bool file_drop = true;
};

}  // namespace salvek::shell

/*
 * Builds the fixed list of the program's windows on the first call and returns the same list from
 * then on. Each entry goes through make(), which sets what all windows have in common and takes
 * the rest as arguments. The labels are the ones that the permission grants use, so a new window
 * needs a grant there as well.
 */
#include "config/window_definitions.h"
#include "commands/host_texts.h"
#include "commands/window_labels.h"
#include "config/identity.h"

namespace salvek::config {
namespace {

using shell::LogicalSize;
using shell::WindowDefinition;

// Filled by position from bare booleans, so this order must match the braces in
// window_definitions(); two swapped fields would still compile and change every window.
struct Flags {
  bool centered, resizable, focusable, transparent, decorated, always_on_top, skip_taskbar, shadow;
};

// The title is the program's name, then " — " and the window's own part when it has one.
WindowDefinition make(const char* label, const char* page, std::string_view part, double w, double h,
                      std::optional<LogicalSize> min, std::optional<LogicalSize> max, Flags f) {
  WindowDefinition d;
  d.label = label;
  d.page = page;
  d.title = std::string(kArabicName);
  if (!part.empty()) d.title += " — " + std::string(part);
  d.width = w;
  d.height = h;
  d.min_size = min;
  d.max_size = max;
  // Created, yet neither visible nor focused: no definition makes its window appear by itself.
  d.create = true;
  d.visible = false;
  d.focused = false;
  d.centered = f.centered;
  d.resizable = f.resizable;
  // Stays true even for windows that are not resizable, such as checkpoint.
  d.maximizable = true;
  d.minimizable = true;
  d.closable = true;
  d.focusable = f.focusable;
  d.transparent = f.transparent;
  d.decorated = f.decorated;
  d.always_on_top = f.always_on_top;
  d.skip_taskbar = f.skip_taskbar;
  d.shadow = f.shadow;
  d.file_drop = true;
  return d;
}

}  // namespace

// An unset size leaves that bound open. Pause has both bounds: it starts at 294 by 76, between 240
// by 72 and 720 by 220.
const std::vector<WindowDefinition>& window_definitions() {
  // centered, resizable, focusable, transparent, decorated, on top, skip taskbar, shadow
  static const std::vector<WindowDefinition> defs = {
      make(labels::kMain, "index.html", "", 1280, 900, std::nullopt, std::nullopt,
           {true, true, true, false, true, false, false, true}),
      make(labels::kStrict, "index.html?strictWidget=true", texts::kWindowTitles.strict, 220, 90, LogicalSize{150, 68},
           std::nullopt, {false, true, true, true, false, true, true, true}),
      make(labels::kRing, "index.html?ringWidget=true", texts::kWindowTitles.ring, 300, 56, LogicalSize{190, 44},
           std::nullopt, {false, true, true, true, false, true, true, true}),
      make(labels::kCheckpoint, "index.html?checkpoint=true", texts::kWindowTitles.checkpoint, 530, 280, std::nullopt,
           std::nullopt, {true, false, true, false, false, true, true, true}),
      make(labels::kCoaching, "index.html?coaching=true", texts::kWindowTitles.coaching, 280, 112, std::nullopt,
           std::nullopt, {false, false, false, true, false, true, true, false}),
      make(labels::kGoHint, "index.html?goHint=true", texts::kWindowTitles.go_hint, 235, 56, std::nullopt, std::nullopt,
           {false, false, false, true, false, true, true, false}),
      make(labels::kPause, "index.html?pauseWidget=true", texts::kWindowTitles.pause, 294, 76, LogicalSize{240, 72},
           LogicalSize{720, 220}, {false, true, true, true, false, true, true, false}),
  };
  return defs;
}

}  // namespace salvek::config

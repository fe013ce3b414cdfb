// What the installers install, as the application context records it: the icon files of
// config/packaging.json (the build turns that file into the constants below), and where the installed
// program finds the engine's helper program.
#pragma once

#include <string>
#include <vector>

#include "salvek/packaging_values.h"

namespace salvek::config {

inline std::vector<std::string> packaging_icons() {
  return {generated::kPackagingIcons.begin(), generated::kPackagingIcons.end()};
}

// The installed helper's folder relative to the installed program's folder ("../libexec/salvek").
inline constexpr std::string_view kInstalledHelperDir = generated::kInstalledHelperDir;

}  // namespace salvek::config

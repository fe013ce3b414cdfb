// The compiled-in permission catalogue of the shell's modules and the grants made to each window.
#pragma once

#include <vector>

#include "shell/permissions.h"

namespace salvek::config {

// Every shell module with its commands (one allow and one deny permission each) and its default set.
shell::PermissionCatalogue build_permission_catalogue();

// The grants per window, by qualified identifier.
const std::vector<shell::WindowGrant>& window_permission_grants();

}  // namespace salvek::config

// The seven windows of the application, in creation order.
#pragma once

#include <vector>

#include "shell/window_definition.h"

namespace salvek::config {

const std::vector<shell::WindowDefinition>& window_definitions();

}  // namespace salvek::config

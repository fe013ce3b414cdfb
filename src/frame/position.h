// Which pages may ask for the device position (the settings page of the main window), and the words
// of the question the user answers.
#pragma once

#include "shell/position_permission.h"

namespace salvek::frame {

shell::PositionPermission position_permission();

}  // namespace salvek::frame

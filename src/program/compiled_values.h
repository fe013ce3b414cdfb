// The values from config/ that start-up hands to the frame and the shell.
#pragma once

#include "frame/app_context.h"

namespace salvek::program {

frame::CompiledValues compiled_values();

}  // namespace salvek::program

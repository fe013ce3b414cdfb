// The words of a file field's chooser.
#pragma once

#include "shell/chooser.h"

namespace salvek::frame {

shell::ChooserTexts chooser_texts();

}  // namespace salvek::frame

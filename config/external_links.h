// The addresses the program may open with the default browser (config/external-links.json).
#pragma once

#include "shell/allowlist.h"

namespace salvek::config {

const shell::ExternalLinks& external_links();

}  // namespace salvek::config

// The page set compiled into the program (generated from dist/ by the build). Only the program links it;
// unit tests use their own fixture table.
#pragma once

#include "shell/asset_table.h"

namespace salvek::assets {

const shell::PageAssets& embedded_page_assets();

}  // namespace salvek::assets

/*
 * Gathers the config/ constants and tables into one value, which the context-building thread in
 * entry.cpp passes to build_app_context.
 */
#include "program/compiled_values.h"

#include "config/content_security_policy.h"
#include "config/external_links.h"
#include "config/identity.h"
#include "config/packaging.h"
#include "config/permissions.h"
#include "config/window_definitions.h"

namespace salvek::program {

frame::CompiledValues compiled_values() {
  frame::CompiledValues v;
  // Filled by position as name, version, identifier: all are strings, so a swapped pair would
  // still compile.
  v.identity = {std::string(config::kProductName), std::string(config::kVersion), std::string(config::kIdentifier)};
  v.windows = config::window_definitions();
  v.release_policy = config::release_policy();
  // Carried beside the release policy; run() serves assets with the release one.
  v.development_policy = config::development_policy();
  v.dev_server_url = std::string(config::kDevServerUrl);
  v.packaging_icons = config::packaging_icons();
  v.external_link_expression = config::external_links().expression();
  v.permission_catalogue = config::build_permission_catalogue();
  v.permission_grants = config::window_permission_grants();
  return v;
}

}  // namespace salvek::program

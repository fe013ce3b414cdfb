// The embedded page set as the host holds it, and the answer to one page request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/content_security_policy.h"

namespace salvek::shell {

struct AssetResponse {
  int status = 200;       // 200, or 500 when a stream fails to decompress
  std::string mime_type;  // e.g. "text/html"
  std::vector<unsigned char> body;
};

struct PageAssets;  // defined with the asset table

// Answers one request path (with or without query) from the embedded table. Never reads files. An HTML
// page carries `policy`, completed with the page's own hashes and nonces.
AssetResponse serve_asset(const PageAssets& assets, const ContentSecurityPolicy& policy, std::string_view request_path);

}  // namespace salvek::shell

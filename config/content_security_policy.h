// The two content security policies of the page set: the release policy that the shipped program serves
// with every HTML page, and the development policy used while pages come from the development server.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace salvek::config {

// One directive and its sources, the sources separated by single spaces.
struct PolicyDirective {
  std::string name;
  std::string sources;
  bool operator==(const PolicyDirective&) const = default;
};

// The directives of one policy. Consumers must not depend on their order.
using ContentSecurityPolicy = std::vector<PolicyDirective>;

// The only outside origin a page may connect to: the place search's geocoding service.
inline constexpr std::string_view kGeocodingOrigin = "https://geocoding-api.open-meteo.com";
// The development server (plain HTTP on loopback) and its live-reload socket.
inline constexpr std::string_view kDevServerUrl = "http://127.0.0.1:5173/";

const ContentSecurityPolicy& release_policy();
const ContentSecurityPolicy& development_policy();

// "name sources; name sources; ..." with no semicolon after the last directive.
std::string policy_text(const ContentSecurityPolicy& policy);

}  // namespace salvek::config

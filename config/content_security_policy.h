// The two content security policies of the page set: the release policy that the shipped program serves
// with every HTML page, and the development policy used while pages come from the development server.
#pragma once

#include <string>
#include <string_view>

#include "shell/content_security_policy.h"

namespace salvek::config {

using shell::ContentSecurityPolicy;
using shell::policy_text;
using shell::PolicyDirective;

// The only outside origin a page may connect to: the place search's geocoding service.
inline constexpr std::string_view kGeocodingOrigin = "https://geocoding-api.open-meteo.com";
// The development server (plain HTTP on loopback) and its live-reload socket.
inline constexpr std::string_view kDevServerUrl = "http://127.0.0.1:5173/";

const ContentSecurityPolicy& release_policy();
const ContentSecurityPolicy& development_policy();

}  // namespace salvek::config

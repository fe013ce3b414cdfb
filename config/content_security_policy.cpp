#include "config/content_security_policy.h"

#include "config/identity.h"

namespace salvek::config {
namespace {

// The command channel's three sources: the shell's own scheme, and its loopback host over HTTP and HTTPS.
// The shell carries commands over its web channel rather than over a URL, so these admit nothing else.
std::string command_channel_sources() {
  const std::string ipc = std::string(kPageScheme) + "-ipc";
  return ipc + ": http://ipc.localhost https://ipc.localhost";
}

ContentSecurityPolicy make_policy(bool development) {
  std::string connect = command_channel_sources() + " " + std::string(kGeocodingOrigin);
  if (development) connect += " http://127.0.0.1:5173 ws://127.0.0.1:5173";
  return {
      {"base-uri", "'none'"},
      {"connect-src", connect},
      {"default-src", "'none'"},
      {"font-src", "'self' data:"},
      {"form-action", "'none'"},
      {"frame-src", "'none'"},
      {"img-src", "'self' data: blob:"},
      {"media-src", "'self' data: blob:"},
      {"object-src", "'none'"},
      {"script-src", development ? "'self' 'unsafe-inline'" : "'self'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"style-src-attr", "'unsafe-inline'"},
      {"worker-src", "'none'"},
  };
}

}  // namespace

const ContentSecurityPolicy& release_policy() {
  static const ContentSecurityPolicy policy = make_policy(false);
  return policy;
}

const ContentSecurityPolicy& development_policy() {
  static const ContentSecurityPolicy policy = make_policy(true);
  return policy;
}

}  // namespace salvek::config

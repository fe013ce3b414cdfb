#include "config/content_security_policy.h"

namespace salvek::config {
namespace {

// Connections: the place search's geocoding service only. The pages reach the host over the web
// channel, which is no URL, so the policy names no command-channel source: such a source (a scheme of
// ours, a loopback host over HTTP or HTTPS) would carry nothing of ours and open a path to whatever
// listens on this machine.
ContentSecurityPolicy make_policy(bool development) {
  std::string connect(kGeocodingOrigin);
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

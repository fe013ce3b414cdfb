/*
 * Flattens a policy's directives, in vector order, into one line of text.
 */
#include "shell/content_security_policy.h"

namespace salvek::shell {

std::string policy_text(const ContentSecurityPolicy& policy) {
  std::string out;
  for (const auto& d : policy) {
    // Empty only before the first directive, since each pass appends at least a space.
    if (!out.empty()) out += "; ";
    out += d.name;
    out += ' ';
    out += d.sources;
  }
  return out;
}

}  // namespace salvek::shell

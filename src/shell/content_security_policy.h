// A content security policy as the shell serves it: directives and their sources.
#pragma once

#include <string>
#include <vector>

namespace salvek::shell {

// One directive and its sources, the sources separated by single spaces.
struct PolicyDirective {
  std::string name;
  std::string sources;
  bool operator==(const PolicyDirective&) const = default;
};

// The directives of one policy. Consumers must not depend on their order.
using ContentSecurityPolicy = std::vector<PolicyDirective>;

// "name sources; name sources; ..." with no semicolon after the last directive.
std::string policy_text(const ContentSecurityPolicy& policy);

}  // namespace salvek::shell

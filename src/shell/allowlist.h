// The external-link allow-list: the only addresses the shell opens with the default browser.
//
// The addresses live in config/external-links.json, compiled in at build time and imported by the
// pages, so the host and the pages agree character for character.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace salvek::shell {

struct ExternalLinkEntry {
  std::string_view name;  // the pages' name for it ("mapSite")
  std::string_view url;
};

// The allowed addresses, in their configured order.
std::span<const ExternalLinkEntry> external_links();

// True only when `url` is exactly one of the allowed addresses. The raw text is compared as it came:
// nothing is trimmed, decoded, case-folded or parsed first.
bool external_link_allowed(std::string_view url);

// The same list as one anchored regular expression of literals, for the application configuration:
// "^https://(?:" alternatives ")$", where consecutive addresses on one host share it in a nested group.
const std::string& external_link_expression();

// The error text of a refused address: names the refused argument's position (0) and the expression.
std::string external_link_refusal_text();

// The open service's check: success for an allowed address, else the refusal above.
Status check_external_link(std::string_view url);

}  // namespace salvek::shell

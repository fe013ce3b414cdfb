// The external-link allow-list: the only addresses the shell opens with the default browser.
//
// The shell is given the addresses as values (the program's own come from config/external-links.json,
// which the pages import too, so both sides agree character for character).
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

class ExternalLinks {
 public:
  // `entries` must outlive this object (the program's are compiled in).
  explicit ExternalLinks(std::span<const ExternalLinkEntry> entries);

  // The allowed addresses, in their configured order.
  std::span<const ExternalLinkEntry> entries() const { return entries_; }

  // True only when `url` is exactly one of the allowed addresses. The raw text is compared as it came:
  // nothing is trimmed, decoded, case-folded or parsed first.
  bool allowed(std::string_view url) const;

  // The same list as one anchored regular expression of literals, for the application configuration:
  // "^https://(?:" alternatives ")$", where consecutive addresses on one host share it in a nested group.
  const std::string& expression() const { return expression_; }

  // The error text of a refused address: names the refused argument's position (0) and the expression.
  std::string refusal_text() const;

  // The open service's check: success for an allowed address, else the refusal above.
  Status check(std::string_view url) const;

 private:
  std::span<const ExternalLinkEntry> entries_;
  std::string expression_;
};

}  // namespace salvek::shell

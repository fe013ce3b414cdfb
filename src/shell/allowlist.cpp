#include "shell/allowlist.h"

#include <array>
#include <vector>

#include "salvek/external_links.h"

namespace salvek::shell {
namespace {

constexpr std::string_view kScheme = "https://";

constexpr auto kEntries = [] {
  std::array<ExternalLinkEntry, generated::kExternalLinks.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = {generated::kExternalLinks[i].name, generated::kExternalLinks[i].url};
  }
  return out;
}();

std::string escaped(std::string_view literal) {
  std::string out;
  for (char c : literal) {
    if (c == '.') out += '\\';
    out += c;
  }
  return out;
}

struct HostAndPath {
  std::string_view host;
  std::string_view path;  // with its leading "/"
};

HostAndPath split(std::string_view url) {
  url.remove_prefix(kScheme.size());
  const auto slash = url.find('/');
  if (slash == std::string_view::npos) return {url, {}};
  return {url.substr(0, slash), url.substr(slash)};
}

std::string build_expression() {
  std::vector<std::string> alternatives;
  for (std::size_t i = 0; i < kEntries.size();) {
    const HostAndPath first = split(kEntries[i].url);
    std::size_t j = i + 1;
    while (j < kEntries.size() && split(kEntries[j].url).host == first.host) ++j;
    std::string alt = escaped(first.host);
    if (j - i == 1) {
      alt += escaped(first.path);
    } else {
      // Addresses sharing a host: the host, "/", then their paths (without that slash) as one group.
      alt += "/(?:";
      for (std::size_t k = i; k < j; ++k) {
        if (k > i) alt += '|';
        alt += escaped(split(kEntries[k].url).path.substr(1));
      }
      alt += ')';
    }
    alternatives.push_back(std::move(alt));
    i = j;
  }
  std::string expr = "^https://(?:";
  for (std::size_t i = 0; i < alternatives.size(); ++i) {
    if (i > 0) expr += '|';
    expr += alternatives[i];
  }
  expr += ")$";
  return expr;
}

}  // namespace

std::span<const ExternalLinkEntry> external_links() { return kEntries; }

bool external_link_allowed(std::string_view url) {
  for (const auto& entry : kEntries) {
    if (entry.url == url) return true;
  }
  return false;
}

const std::string& external_link_expression() {
  static const std::string expression = build_expression();
  return expression;
}

std::string external_link_refusal_text() {
  return "argument at position 0 does not match the allowed addresses " + external_link_expression();
}

Status check_external_link(std::string_view url) {
  if (external_link_allowed(url)) return ok_status();
  return make_error(external_link_refusal_text());
}

}  // namespace salvek::shell

/*
 * Decides whether an address is on a fixed list and words the refusal when it is not. The decision
 * compares whole strings with the entries. The regular expression is built once, in the
 * constructor, and serves here only as text for the refusal and for callers of expression();
 * nothing in this code matches against it.
 */
#include "shell/allowlist.h"

#include <array>
#include <vector>

namespace salvek::shell {
namespace {

constexpr std::string_view kScheme = "https://";

// Escapes dots alone, so the expression stays literal as long as no address holds another pattern
// character.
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

// Cuts the scheme off by length without looking at it, so each address has to start with it.
// Without a slash the path is empty.
HostAndPath split(std::string_view url) {
  url.remove_prefix(kScheme.size());
  const auto slash = url.find('/');
  if (slash == std::string_view::npos) return {url, {}};
  return {url.substr(0, slash), url.substr(slash)};
}

// Groups runs of neighbouring entries with one host: a.b/x, a.b/y and c/z give the alternatives
// a\.b/(?:x|y)|c/z.
std::string build_expression(std::span<const ExternalLinkEntry> entries) {
  std::vector<std::string> alternatives;
  for (std::size_t i = 0; i < entries.size();) {
    const HostAndPath first = split(entries[i].url);
    std::size_t j = i + 1;
    while (j < entries.size() && split(entries[j].url).host == first.host) ++j;
    std::string alt = escaped(first.host);
    if (j - i == 1) {
      alt += escaped(first.path);
    } else {
      // Addresses sharing a host: the host, "/", then their paths (without that slash) as one group.
      alt += "/(?:";
      for (std::size_t k = i; k < j; ++k) {
        if (k > i) alt += '|';
        // substr(1) throws on an empty path, so addresses sharing a host each need at least the
        // slash.
        alt += escaped(split(entries[k].url).path.substr(1));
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

ExternalLinks::ExternalLinks(std::span<const ExternalLinkEntry> entries)
    : entries_(entries), expression_(build_expression(entries)) {}

bool ExternalLinks::allowed(std::string_view url) const {
  for (const auto& entry : entries_) {
    if (entry.url == url) return true;
  }
  return false;
}

std::string ExternalLinks::refusal_text() const {
  return "argument at position 0 does not match the allowed addresses " + expression_;
}

Status ExternalLinks::check(std::string_view url) const {
  if (allowed(url)) return ok_status();
  return make_error(refusal_text());
}

}  // namespace salvek::shell

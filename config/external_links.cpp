/*
 * Copies the generated name and address pairs into a table at compile time; the first call builds
 * one ExternalLinks from it, which later calls share.
 */
#include "config/external_links.h"

#include <array>

#include "salvek/external_links.h"

namespace salvek::config {
namespace {

constexpr auto kEntries = [] {
  std::array<shell::ExternalLinkEntry, generated::kExternalLinks.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = {generated::kExternalLinks[i].name, generated::kExternalLinks[i].url};
  }
  return out;
}();

}  // namespace

const shell::ExternalLinks& external_links() {
  static const shell::ExternalLinks links(kEntries);
  return links;
}

}  // namespace salvek::config

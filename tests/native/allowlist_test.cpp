/*
 * Pins down which external addresses may be opened, by comparing the configured list with a fixed
 * copy and with near misses. The accepted and the refused addresses are written once and fed both
 * to the list's own check and to the regular expression that goes with it, so the two ways of
 * deciding cannot drift apart unnoticed. The last test ties the refusal message to that same
 * expression.
 */
#include "shell/allowlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "config/external_links.h"

namespace {

// The string view carries its length, so an address ending in a NUL reaches the check whole
// instead of being cut there.
bool external_link_allowed(std::string_view url) { return salvek::config::external_links().allowed(url); }

// The order counts, because the first test compares this vector as a whole with the configured
// entries.
const std::vector<std::string> kAllowed = {
    "https://network.example.org/in/salvek-author",
    "https://maker.example.com/en",
    "https://code.example.net/example-owner-a/prayer-times-windows",
    "https://code.example.net/example-owner-b/prayer-times-mac",
    "https://www.google.com/maps",
    "https://open-meteo.com/",
    "https://www.geonames.org/",
    "https://creativecommons.org/licenses/by/4.0/",
    "https://forms.example.com/f/salvek-feedback",
    "https://social.example.org/salvek.companion",
};

TEST(ExternalLinks, TheTenAddressesInOrder) {
  std::vector<std::string> configured;
  for (const auto& e : salvek::config::external_links().entries()) configured.emplace_back(e.url);
  EXPECT_EQ(configured, kAllowed);
  for (const auto& url : kAllowed) EXPECT_TRUE(external_link_allowed(url)) << url;
}

// Apart from the three data sources the settings credit by name, the hosts, handles and ids are ours to
// pick: they must stay under the reserved example domains so that no real person, company or program
// is named.
TEST(ExternalLinks, OwnValuesStayUnderReservedExampleDomains) {
  // The map service and the city-data sources are services the user relies on, not values of our own.
  const std::vector<std::string_view> named_sources = {"mapSite", "openMeteo", "geoNames", "ccBy40"};
  const std::regex reserved(R"(^https://([a-z0-9-]+\.)*example\.(com|org|net)/.*$)");
  for (const auto& e : salvek::config::external_links().entries()) {
    // Entries are exempted by name, not by address, so renaming one of the four puts its real host
    // under the reserved-domain rule and fails the test.
    if (std::find(named_sources.begin(), named_sources.end(), e.name) != named_sources.end()) continue;
    EXPECT_TRUE(std::regex_match(std::string(e.url), reserved)) << e.name << ": " << e.url;
  }
}

struct Refused {
  std::string url;
  const char* why;
};

// The NUL case appends the character to a std::string, since a plain literal converted to a string
// would end before it and turn into an allowed address.
std::vector<Refused> refused_cases() {
  return {
      {"https://open-meteo.com", "final slash dropped"},
      {"https://www.geonames.org", "final slash dropped"},
      {"https://creativecommons.org/licenses/by/4.0", "final slash dropped"},
      {"https://www.google.com/maps/", "final slash added"},
      {"https://maker.example.com/en/", "final slash added"},
      {"https://www.google.com/maps/place/Cairo", "further path"},
      {"https://www.google.com/maps?q=30.04,31.23", "query"},
      {"https://www.google.com/maps#here", "fragment"},
      {"https://open-meteo.com/?a=1", "query"},
      {"https://forms.example.com/f/salvek-feedback#x", "fragment"},
      {"http://www.google.com/maps", "http"},
      {"HTTPS://www.google.com/maps", "scheme case"},
      {"https://www.Google.com/maps", "host case"},
      {"https://www.google.com/Maps", "path case"},
      {"https://google.com/maps", "www dropped"},
      {"https://www.open-meteo.com/", "www added"},
      {"https://geonames.org/", "www dropped"},
      {"https://www.google.com/maps\n", "line break after"},
      {"https://www.google.com/maps\r\n", "line break after"},
      {"\nhttps://www.google.com/maps", "line break before"},
      {" https://www.google.com/maps", "space before"},
      {"https://www.google.com/maps ", "space after"},
      {"https://www.google.com/m%61ps", "percent-encoded letter"},
      {std::string("https://www.google.com/maps") + '\0', "NUL after"},
      {"https://www.google.com:443/maps", "explicit port"},
      {"https://user@www.google.com/maps", "user info"},
      {"https://www.google.com./maps", "trailing dot on host"},
      {"https://wwwXmaps.example.org/maps", "dot taken as any character"},
      {"https://code.example.net/example-owner-a/prayer-times-mac", "owners and repositories crossed"},
      {"https://code.example.net/", "shared host alone"},
      {"mailto:feedback@example.com", "mailto"},
      {"tel:+201000000000", "tel"},
      {"https://example.org/", "not in the list"},
      {"", "empty"},
  };
}

TEST(ExternalLinks, AlteredAddressesAreRefused) {
  for (const auto& c : refused_cases()) {
    EXPECT_FALSE(external_link_allowed(c.url)) << c.why << ": " << c.url;
  }
}

TEST(ExternalLinks, ExpressionIsAnchoredLiteralAndAgreesWithTheList) {
  const std::string& expr = salvek::config::external_links().expression();
  // A backward search from position 0 can match at 0 alone, so this is a starts-with test.
  EXPECT_EQ(expr.rfind("^https://(?:", 0), 0u);
  // The group has to close right before the "$". Without a group around the alternatives, "^"
  // would bind the first one and "$" the last, leaving the rest open at both ends.
  EXPECT_EQ(expr.substr(expr.size() - 2), ")$");
  // Owner and repository stay together as one alternative under the shared host, so owner a with
  // the mac repository finds no match.
  EXPECT_NE(expr.find("code\\.example\\.net/(?:example-owner-a/prayer-times-windows|"
                      "example-owner-b/prayer-times-mac)"),
            std::string::npos)
      << expr;
  // The bar directly after "maps" shows that this alternative ends there and takes no further
  // path.
  EXPECT_NE(expr.find("www\\.google\\.com/maps|"), std::string::npos) << expr;
  // std::regex's ECMAScript "$" is the end of the text, as in the shell's expression.
  const std::regex re(expr);
  // A search accepts a match in the middle of the text, so the result depends on the expression's
  // own anchors. A full match would hide a missing one.
  for (const auto& url : kAllowed) EXPECT_TRUE(std::regex_search(url, re)) << url;
  for (const auto& c : refused_cases()) EXPECT_FALSE(std::regex_search(c.url, re)) << c.why << ": " << c.url;
}

TEST(ExternalLinks, RefusalNamesPositionAndExpression) {
  const std::string text = salvek::config::external_links().refusal_text();
  EXPECT_NE(text.find("position 0"), std::string::npos);
  EXPECT_NE(text.find(salvek::config::external_links().expression()), std::string::npos);
  EXPECT_TRUE(salvek::config::external_links().check("https://www.google.com/maps").ok());
  const auto refused = salvek::config::external_links().check("https://www.google.com/maps\n");
  ASSERT_FALSE(refused.ok());
  // The error equals the general refusal text exactly, so the message does not vary with the
  // refused address.
  EXPECT_EQ(refused.error(), text);
}

}  // namespace

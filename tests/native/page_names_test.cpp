// Names both sides spell: the host's own events (web/frame/events.ts) and the window labels
// (web/frame/labels.ts) must be exactly the host's lists, in the host's order for the labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/host_events.h"
#include "commands/window_labels.h"

namespace {

// The path is taken from SALVEK_SOURCE_DIR, so the working directory of the test run does not
// matter. A file that cannot be opened gives an empty string and no error of its own.
std::string read_source(const std::string& relative) {
  std::ifstream in(std::filesystem::path(SALVEK_SOURCE_DIR) / relative);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The quoted values of `export const NAME = '...'` lines.
std::set<std::string> exported_texts(const std::string& text) {
  // The name must be capitals and underscores and the value single-quoted, with single spaces as
  // written here; an export in another form is passed over.
  static const std::regex kExport(R"re(export const [A-Z_]+ = '([^']*)';)re");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), kExport), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

// The values of the `windowLabels` object, in their order.
std::vector<std::string> label_values(const std::string& text) {
  const auto begin = text.find("windowLabels = Object.freeze({");
  // When the opening text is missing, `begin` is npos and this search finds nothing either, so the
  // check below covers both. The body ends at the first closing brace.
  const auto end = text.find('}', begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  const std::string body = text.substr(begin, end - begin);
  // An entry needs a line break before it and a comma after its value, so the last label counts
  // only with its trailing comma.
  static const std::regex kEntry(R"re(\n\s*[A-Za-z]+: '([^']*)',)re");
  std::vector<std::string> labels;
  for (std::sregex_iterator it(body.begin(), body.end(), kEntry), e; it != e; ++it) labels.push_back((*it)[1]);
  return labels;
}

std::set<std::string> host_events() {
  return {salvek::events::kHostOnlyEvents.begin(), salvek::events::kHostOnlyEvents.end()};
}

TEST(PageNames, ThePagesHostEventsAreTheHostsList) {
  const std::string events = read_source("web/frame/events.ts");
  // Stops here when the file could not be read, instead of reporting every event as missing.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(exported_texts(events), host_events()) << "web/frame/events.ts";
}

TEST(PageNames, ThePagesWindowLabelsAreTheHostsInItsOrder) {
  const std::vector<std::string> host(salvek::labels::kAll.begin(), salvek::labels::kAll.end());
  EXPECT_EQ(label_values(read_source("web/frame/labels.ts")), host) << "web/frame/labels.ts";
}

TEST(PageNames, TheChecksSeeAMissingExtraOrMovedName) {
  std::string listed;
  // The same constant name on each line does no harm, because the pattern captures just the quoted
  // value.
  for (const auto& e : host_events()) listed += "export const HOST_EVENT = '" + e + "';\n";
  ASSERT_EQ(exported_texts(listed), host_events());
  // Cutting through the first line break removes one whole export, so one event is missing.
  EXPECT_NE(exported_texts(listed.substr(listed.find('\n') + 1)), host_events());
  EXPECT_NE(exported_texts(listed + "export const OTHER = 'other-event';\n"), host_events());

  const std::string labels = "windowLabels = Object.freeze({\n  main: 'main',\n  ring: 'ring',\n} as const);";
  EXPECT_EQ(label_values(labels), (std::vector<std::string>{"main", "ring"}));
  const std::string swapped = "windowLabels = Object.freeze({\n  ring: 'ring',\n  main: 'main',\n} as const);";
  EXPECT_NE(label_values(swapped), label_values(labels));
}

}  // namespace

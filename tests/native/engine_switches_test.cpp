// The web engine's switch list: what the host asks of the engine, each switch once, and test switches last.
#include "shell/engine_switches.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace salvek::shell {
namespace {

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::map<std::string, int> counts(const std::string& text) {
  std::map<std::string, int> n;
  for (const auto& w : words(text)) ++n[w];
  return n;
}

TEST(EngineSwitches, EachChosenSwitchOnce) {
  const std::vector<std::string> always = {
      "--disable-background-timer-throttling",       "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows",    "--process-per-site",
      "--disable-features=AudioServiceOutOfProcess", "--js-flags=--lite-mode,--no-expose-wasm",
  };
  struct Case {
    bool software;
    std::vector<std::string> expected;
  };
  std::vector<std::string> software = always;
  software.push_back("--disable-gpu");
  for (const auto& c : {Case{true, software}, Case{false, always}}) {
    const auto n = counts(engine_switches(c.software));
    std::map<std::string, int> expected;
    for (const auto& s : c.expected) expected[s] = 1;
    EXPECT_EQ(n, expected) << "software " << c.software;
  }
}

TEST(EngineSwitches, AppendedSwitchesComeLast) {
  // A repeated switch keeps its last value in the engine, so a switch being weighed must follow ours.
  const std::string ours = engine_switches(true);
  const std::string more = "--js-flags=--lite-mode --disable-features=Other";
  const std::string all = engine_switches(true, more);
  EXPECT_EQ(all, ours + " " + more);
  EXPECT_EQ(engine_switches(true, ""), ours);
}

}  // namespace
}  // namespace salvek::shell

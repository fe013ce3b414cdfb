// The web engine's switch list: what the host asks of the engine, each switch once, and test switches last.
#include "shell/engine_switches.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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

// The helper program: beside the program in a build, in the install's helper folder once installed;
// only an executable regular file counts, and the first folder that has one wins.
TEST(EngineHelper, FoundBesideOrInTheInstallFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("salvek-helper-" + std::to_string(::getpid()));
  const fs::path program = root / "bin" / "salvek";
  const fs::path beside = root / "bin" / "salvek-engine";
  const fs::path installed = root / "libexec" / "salvek" / "salvek-engine";
  const std::vector<fs::path> folders = {".", "../libexec/salvek"};
  enum class Kind { None, Executable, Plain, Folder };
  struct Case {
    const char* name;
    Kind beside;
    Kind installed;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"a build", Kind::Executable, Kind::None, beside},
      {"an install", Kind::None, Kind::Executable, installed},
      {"both: beside first", Kind::Executable, Kind::Executable, beside},
      {"a file that does not run", Kind::Plain, Kind::Executable, installed},
      {"a folder of that name", Kind::Folder, Kind::Executable, installed},
      {"only a file that does not run", Kind::None, Kind::Plain, std::nullopt},
      {"nothing", Kind::None, Kind::None, std::nullopt},
  };
  auto make = [](const fs::path& path, Kind kind) {
    fs::create_directories(path.parent_path());
    if (kind == Kind::None) return;
    if (kind == Kind::Folder) {
      fs::create_directory(path);
      return;
    }
    std::ofstream(path) << "#!/bin/sh\n";
    ::chmod(path.c_str(), kind == Kind::Executable ? 0755 : 0644);
  };
  for (const auto& c : cases) {
    fs::remove_all(root);
    make(beside, c.beside);
    make(installed, c.installed);
    EXPECT_EQ(find_engine_helper(program, folders, "salvek-engine"), c.expected) << c.name;
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace salvek::shell

// Start at login: the temporary-folder rule, the status and the sync over the in-memory registration.
#include "startup/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <map>

#include "shell/memory/shell.h"

namespace salvek::startup {
namespace {

namespace fs = std::filesystem;
using shell::MemoryApp;

// Matching goes by whole path components after the path is tidied. "/tmp2/app" only shares letters
// with "/tmp", trailing slashes on a folder do not count, and "/var/tmp/../opt/app" is really
// "/var/opt/app", outside "/var/tmp". The folder itself counts as inside.
TEST(Startup, TemporaryFolderRule) {
  struct Case {
    std::string executable;
    // One match is enough: in the last row "/srv" misses and "/opt" decides. The root "/" is
    // passed over like the empty form, since otherwise each absolute path would count as
    // temporary.
    std::vector<std::string> folders;
    bool temporary;
  };
  const Case cases[] = {
      {"/tmp/salvek/salvek", {"/tmp"}, true},
      {"/tmp", {"/tmp"}, true},
      {"/tmp2/app", {"/tmp"}, false},
      {"/tmpfoo", {"/tmp/"}, false},
      {"/tmp/x/app", {"/tmp///"}, true},
      {"/TMP/x/app", {"/tmp"}, false},  // Linux paths keep their case
      {"/var/tmp/../opt/app", {"/var/tmp"}, false},
      {"/opt/app", {"", "/", "/opt/other"}, false},  // an empty form names no folder
      {"/opt/app", {"/srv", "/opt"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_in_temporary_folder(c.executable, c.folders), c.temporary) << c.executable;
}

TEST(Startup, TemporaryFolderThroughALink) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("salvek-startup-" + std::to_string(::getpid()));
  // Leftovers under the same process id must go first, because creating the link throws if its
  // name is taken.
  fs::remove_all(dir);
  fs::create_directories(dir / "real" / "copy");
  fs::create_directory_symlink(dir / "real", dir / "link");
  // Links are resolved on both sides, so either the folder or the executable may be spelled
  // through one. The "salvek" file itself is never created, so the rule has to work for a path
  // whose last part does not exist.
  EXPECT_TRUE(is_in_temporary_folder((dir / "real" / "copy" / "salvek").string(), {(dir / "link").string()}));
  EXPECT_TRUE(is_in_temporary_folder((dir / "link" / "copy" / "salvek").string(), {(dir / "real").string()}));
  fs::remove_all(dir);
}

// The order comes from the function's own queries, not from the map, which would sort TEMP before
// TMPDIR. A variable that answers nullopt adds no entry.
TEST(Startup, TemporaryFoldersInOrder) {
  const std::map<std::string, std::string> env = {{"TMPDIR", "/run/user/1000/t"}, {"TEMP", "/scratch"}};
  const auto folders = temporary_folders([&](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  });
  // Fatal on purpose: the lines below index the first element and step past it.
  ASSERT_EQ(folders.size(), 5u);
  // The first entry comes from the real process environment, not from the fake lookup, so it is
  // checked apart. Where it is "/tmp", the list holds that folder twice and still has five
  // entries: duplicates stay.
  EXPECT_EQ(fs::path(folders[0]), fs::temp_directory_path());
  EXPECT_THAT(std::vector<std::string>(folders.begin() + 1, folders.end()),
              ::testing::ElementsAre("/run/user/1000/t", "/scratch", "/tmp", "/var/tmp"));
}

TEST(Startup, StatusKeysInOrder) {
  EXPECT_EQ(startup_status_json({true, false, true}).dump(),
            R"({"enabled":true,"registeredHere":false,"temporary":true})");
}

// The text also promises that the current registration was left alone. The refused rows of
// SyncFollowsTheWish hold it to that with their empty logs.
TEST(Startup, RefusalNamesThisPlatform) {
  EXPECT_EQ(kTemporaryFolderRefusal,
            "فك الضغط وانقل ولسك إلى مجلد دائم قبل تفعيل التشغيل مع لينكس. لم نغيّر تسجيل التشغيل الحالي.");
}

// Turning on writes unless the registration is both enabled and pointing here, and is refused from
// a temporary folder before that is considered. Turning off writes only when enabled, wherever the
// copy lies, so a user can always undo the setting. The whole status is read first, so an
// unreadable part blocks even a disable.
TEST(Startup, SyncFollowsTheWish) {
  struct Case {
    const char* what;
    bool desired;
    bool enabled;
    bool registered;
    std::string executable;
    // Names of the calls that are made to fail in this row.
    std::set<std::string> fail;
    std::optional<std::string> error;
    // Only writes show up here. A failed read leaves the log empty, while a failed write is still
    // logged as attempted.
    std::vector<std::string> log;
  };
  // Lies under "/tmp", the first of the two folders handed to the sync below.
  const std::string tmp_copy = "/tmp/unpacked/salvek";
  const Case cases[] = {
      {"enable", true, false, false, "/opt/salvek/salvek", {}, {}, {"autostart.enable"}},
      {"already on and here: no write", true, true, true, "/opt/salvek/salvek", {}, {}, {}},
      {"on for another copy: rewritten", true, true, false, "/opt/salvek/salvek", {}, {}, {"autostart.enable"}},
      {"switched off but pointing here: written",
       true,
       false,
       true,
       "/opt/salvek/salvek",
       {},
       {},
       {"autostart.enable"}},
      {"refused from a temporary folder", true, false, false, tmp_copy, {}, kTemporaryFolderRefusal, {}},
      {"refused there even when registered", true, true, true, tmp_copy, {}, kTemporaryFolderRefusal, {}},
      {"disable from a temporary folder works", false, true, true, tmp_copy, {}, {}, {"autostart.disable"}},
      {"disable", false, true, false, "/opt/salvek/salvek", {}, {}, {"autostart.disable"}},
      {"disable when not on: nothing", false, false, true, "/opt/salvek/salvek", {}, {}, {}},
      {"status failure blocks",
       true,
       false,
       false,
       "/opt/salvek/salvek",
       {"autostart.is_enabled"},
       "is_enabled failed",
       {}},
      {"unreadable registration blocks",
       false,
       true,
       true,
       "/opt/salvek/salvek",
       {"autostart.registered_here"},
       "registration unreadable",
       {}},
      {"no executable path",
       true,
       false,
       false,
       "/opt/salvek/salvek",
       {"autostart.executable_path"},
       "executable path unreadable",
       {}},
      {"enable failure",
       true,
       false,
       false,
       "/opt/salvek/salvek",
       {"autostart.enable"},
       "enable failed",
       {"autostart.enable"}},
      {"disable failure",
       false,
       true,
       true,
       "/opt/salvek/salvek",
       {"autostart.disable"},
       "disable failed",
       {"autostart.disable"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new app for each row, so no registration, failure or log entry carries over.
    MemoryApp app;
    auto& login = app.start_at_login_;
    login.enabled = c.enabled;
    login.registered = c.registered;
    login.executable = c.executable;
    app.fail = c.fail;
    auto result = sync_startup_setting(login, {"/tmp", "/var/tmp"}, c.desired);
    if (c.error) {
      // Fatal, because the error text may only be read from a failed result.
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), *c.error);
    } else {
      EXPECT_TRUE(result.ok()) << result.error();
    }
    EXPECT_EQ(app.take_log(), c.log);
  }
}

// The registered flag is left at its default, which has to read back as false although the entry
// is enabled. The executable matches the second folder of the list, not the first.
TEST(Startup, StatusReadsTheRegistration) {
  MemoryApp app;
  auto& login = app.start_at_login_;
  login.enabled = true;
  login.executable = "/var/tmp/x/salvek";
  auto status = query_startup_status(login, {"/tmp", "/var/tmp"});
  ASSERT_TRUE(status.ok());
  EXPECT_TRUE(status.value().enabled);
  EXPECT_FALSE(status.value().registered_here);
  EXPECT_TRUE(status.value().temporary);
}

}  // namespace
}  // namespace salvek::startup

/*
 * Builds the application context from the compiled constants and the fixture pages, then compares
 * it with literals and with the JSON files in the source tree, so a constant that drifts from its
 * file is caught. The remaining tests check parts that stand by themselves: the content security
 * policy in its two variants and its text form, the version parser, and the folders derived from
 * the environment. The environment belongs to the whole process, so the folder tests change it
 * through a helper that restores it when the test ends.
 */
#include "frame/app_context.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "config/content_security_policy.h"
#include "config/external_links.h"
#include "config/identity.h"
#include "config/window_definitions.h"
#include "program/compiled_values.h"

namespace salvek::test_fixture {
// Declared by hand, so namespace and signature must match the definition that is linked in. It
// returns a reference to a shared value, and a test that wants to change it has to copy it first.
const shell::PageAssets& fixture_page_assets();
}

namespace salvek::frame {
namespace {

// The map drops the order of directives, and for a repeated name the later sources win. Comparing
// maps therefore shows neither a reordering nor a duplicate.
std::map<std::string, std::string> as_map(const shell::ContentSecurityPolicy& p) {
  std::map<std::string, std::string> out;
  for (const auto& d : p) out[d.name] = d.sources;
  return out;
}

TEST(AppContext, IdentityAndPackage) {
  const ApplicationContext ctx = build_app_context(program::compiled_values(), test_fixture::fixture_page_assets());
  EXPECT_EQ(ctx.config.identity.product_name, "Salvek");
  // The version is the identity file's, whatever it says.
  std::ifstream identity_file(std::filesystem::path(SALVEK_SOURCE_DIR) / "config" / "identity.json");
  // Parsing throws when the file is missing or malformed, which fails the test here rather than at
  // a later comparison.
  const auto identity = nlohmann::json::parse(identity_file);
  EXPECT_EQ(ctx.config.identity.version, identity.at("version").get<std::string>());
  EXPECT_EQ(ctx.config.identity.identifier, "local.salvek.companion");
  EXPECT_EQ(config::kCompanyName, "salvek");
  EXPECT_EQ(ctx.package.name, "Salvek");
  const auto version = parse_semantic_version(ctx.config.identity.version);
  // Stops the test before the empty optional would be dereferenced on the next line.
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(ctx.package.version, *version);
  EXPECT_EQ(ctx.package.package_name, "app");
  // The build's own version define comes from the same place.
  EXPECT_EQ(std::string(SALVEK_VERSION), ctx.config.identity.version);
}

TEST(AppContext, SettingsFromTheConstants) {
  const ApplicationContext ctx = build_app_context(program::compiled_values(), test_fixture::fixture_page_assets());
  const auto& c = ctx.config;
  // Has to be fatal, because front() and back() are undefined on an empty vector.
  ASSERT_EQ(c.windows.size(), 7u);
  EXPECT_EQ(c.windows.front().label, "main");
  EXPECT_EQ(c.windows.back().label, "pause");
  EXPECT_EQ(c.build.dev_server_url, "http://127.0.0.1:5173/");
  EXPECT_EQ(c.build.page_set_dir, std::filesystem::path("../dist"));
  // The whole object is compared, so an additional service or key fails too. The outer parentheses
  // keep the commas inside the braces from being read as separators of macro arguments.
  EXPECT_EQ(c.services, (nlohmann::json{{"shell", {{"open", config::external_links().expression()}}}}));
  EXPECT_FALSE(c.security.freeze_prototype);
  EXPECT_FALSE(c.security.local_file_protocol);
  EXPECT_FALSE(c.security.isolated_command_channel);
  EXPECT_TRUE(c.security.complete_policy_per_page);
  EXPECT_FALSE(c.global_script_api);
  EXPECT_FALSE(ctx.tray_icon);
  EXPECT_TRUE(ctx.global_api_scripts.empty());
  EXPECT_FALSE(ctx.authority.table.allowed.empty());
}

// The record's icon list is the one the installers install from (config/packaging.json): the icon
// theme's sizes from 16 to 256 pixels and the scalable mark, every file present in the project.
TEST(AppContext, PackagingIconsAreTheInstallersList) {
  const ApplicationContext ctx = build_app_context(program::compiled_values(), test_fixture::fixture_page_assets());
  const auto& p = ctx.config.packaging;
  EXPECT_TRUE(p.active);
  EXPECT_EQ(p.targets, "all");
  std::ifstream in(std::filesystem::path(SALVEK_SOURCE_DIR) / "config" / "packaging.json");
  ASSERT_TRUE(in) << "config/packaging.json";
  const auto listed = nlohmann::json::parse(in).at("icons").get<std::vector<std::string>>();
  // Equality covers order and repeats as well as membership.
  EXPECT_EQ(p.icons, listed);
  for (const auto& icon : p.icons) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(SALVEK_SOURCE_DIR) / icon)) << icon;
  }
  // The comparison above would still hold if both lists lost the same icon, so the two ends of the
  // size range and the scalable mark are asked for by name.
  for (const char* needed : {"icons/window-16.png", "icons/window-256.png", "icons/salvek-mark.svg"}) {
    EXPECT_NE(std::find(p.icons.begin(), p.icons.end(), needed), p.icons.end()) << needed;
  }
}

TEST(AppContext, HoldsItsOwnCopyOfThePageAssets) {
  shell::PageAssets assets = test_fixture::fixture_page_assets();
  const ApplicationContext ctx = build_app_context(program::compiled_values(), assets);
  // If the context merely referred to the caller's object, the request below would find no entries
  // and answer 404.
  assets = {};  // the caller's value goes away; the context's copy still serves
  auto r = shell::serve_asset(ctx.assets, ctx.config.security.release_policy, "/");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.mime_type, "text/html");
}

TEST(ContentSecurityPolicy, ReleaseAndDevelopmentDirectives) {
  // Connections go to the geocoding service only: no source of a command channel (the host is reached
  // over the web channel), no loopback host, so a page cannot reach a local service.
  const std::map<std::string, std::string> release = {
      {"base-uri", "'none'"},
      {"connect-src", "https://geocoding-api.open-meteo.com"},
      {"default-src", "'none'"},
      {"font-src", "'self' data:"},
      {"form-action", "'none'"},
      {"frame-src", "'none'"},
      {"img-src", "'self' data: blob:"},
      {"media-src", "'self' data: blob:"},
      {"object-src", "'none'"},
      {"script-src", "'self'"},
      {"style-src", "'self' 'unsafe-inline'"},
      {"style-src-attr", "'unsafe-inline'"},
      {"worker-src", "'none'"},
  };
  // The count catches a repeated directive, which the map comparison on the next line would fold
  // into one.
  EXPECT_EQ(config::release_policy().size(), 13u);
  EXPECT_EQ(as_map(config::release_policy()), release);

  auto dev = release;
  // The leading space separates the added sources from the geocoding address, which stays. Two
  // directives differ in development, and the map comparison holds the other eleven to their
  // release values.
  dev["connect-src"] += " http://127.0.0.1:5173 ws://127.0.0.1:5173";
  dev["script-src"] = "'self' 'unsafe-inline'";
  EXPECT_EQ(as_map(config::development_policy()), dev);
}

TEST(ContentSecurityPolicy, TextForm) {
  const std::string text = config::policy_text(config::release_policy());
  // Fixes the first two directives and the "; " between them. The checks below rule out a closing
  // or doubled semicolon.
  EXPECT_EQ(text.rfind("base-uri 'none'; connect-src ", 0), 0u);
  EXPECT_NE(text.back(), ';');
  EXPECT_EQ(text.find(";;"), std::string::npos);
  EXPECT_NE(text.find("; worker-src 'none'"), std::string::npos);
}

TEST(SemanticVersion, Parsing) {
  struct Case {
    const char* text;
    std::optional<SemanticVersion> expected;
  };
  // The text after "-" up to "+" is the pre-release and the text after "+" is the build, both
  // stored without their marker: "1.2.3-rc.1+build.5" gives "rc.1" and "build.5". A marker with
  // nothing behind it, an empty identifier between two dots and a leading zero are refused.
  const Case cases[] = {
      {"0.1.5", SemanticVersion{0, 1, 5, "", ""}},
      {"10.20.30", SemanticVersion{10, 20, 30, "", ""}},
      {"1.2.3-rc.1+build.5", SemanticVersion{1, 2, 3, "rc.1", "build.5"}},
      {"1.2.3+meta", SemanticVersion{1, 2, 3, "", "meta"}},
      {"", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"01.2.3", std::nullopt},
      {"1.x.3", std::nullopt},
      {"1.2.3-", std::nullopt},
      {"1.2.3+", std::nullopt},
      {"1.2.3-a..b", std::nullopt},
      {"-1.2.3", std::nullopt},
  };
  // Optionals are compared whole, so a refused text that parses to some version fails just like a
  // wrong number.
  for (const auto& c : cases) EXPECT_EQ(parse_semantic_version(c.text), c.expected) << c.text;
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  // A null value removes the variable. The old value is saved before the change, and setting a
  // name twice saves two entries.
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied into a string, because the pointer from getenv may stop being valid
    // once the environment changes.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    // Undoing in reverse lets the oldest value win. If a variable held a and was set to b and then
    // c, the saved values are a and b; restoring b first and a second ends at a.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }

 private:
  // An empty optional means the variable was not set, which is different from being set to an
  // empty string.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(Identity, PathsFollowTheXdgVariables) {
  ScopedEnv env;
  env.set("HOME", "/home/tester");
  env.set("XDG_DATA_HOME", "/tmp/t/data");
  env.set("XDG_CONFIG_HOME", "/tmp/t/config");
  env.set("XDG_RUNTIME_DIR", "/tmp/t/run");
  EXPECT_EQ(config::web_profile_dir(), "/tmp/t/data/local.salvek.companion/profile");
  EXPECT_EQ(config::autostart_entry_path(), "/tmp/t/config/autostart/local.salvek.companion.desktop");
  EXPECT_EQ(config::single_instance_folder().path, "/tmp/t/run");
  EXPECT_FALSE(config::single_instance_folder().private_fallback);
}

TEST(Identity, UnsetOrRelativeVariablesFallBackToHome) {
  ScopedEnv env;
  env.set("HOME", "/home/tester");
  env.set("XDG_DATA_HOME", nullptr);
  // A relative path is not accepted as a base folder, so this has the same effect as leaving the
  // variable unset.
  env.set("XDG_CONFIG_HOME", "relative/config");
  env.set("XDG_RUNTIME_DIR", nullptr);
  EXPECT_EQ(config::web_profile_dir(), "/home/tester/.local/share/local.salvek.companion/profile");
  EXPECT_EQ(config::autostart_entry_path(), "/home/tester/.config/autostart/local.salvek.companion.desktop");
  // Without a runtime folder the socket sits in a folder of the user's own in the shared temporary
  // folder, named with the user id (made private and checked before use).
  const auto folder = config::single_instance_folder();
  EXPECT_TRUE(folder.private_fallback);
  // The temporary folder is asked for rather than written as /tmp, since it can itself come from
  // the environment. For user id 1000 the name ends in "companion-1000".
  EXPECT_EQ(folder.path,
            std::filesystem::temp_directory_path() / ("local.salvek.companion-" + std::to_string(getuid())));
}

}  // namespace
}  // namespace salvek::frame

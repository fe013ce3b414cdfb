// The XDG autostart entry that stands for start at login.
#include "shell/xdg_autostart.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace salvek::shell {
namespace {
namespace fs = std::filesystem;

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(XdgAutostart, QuotesExecArgumentsForTheDesktopEntryRules) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"/usr/bin/salvek", R"("/usr/bin/salvek")"},
      {"/opt/my apps/salvek", R"("/opt/my apps/salvek")"},
      {R"(/a"b)", R"("/a\\"b")"},
      {"/a$HOME`x`", R"("/a\\$HOME\\`x\\`")"},
      {R"(/a\b)", R"("/a\\\\b")"},
      {"/100%/salvek", R"("/100%%/salvek")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_exec_argument(c.in), c.out) << c.in;
}

TEST(XdgAutostart, EnableWritesTheEntryAndDisableRemovesIt) {
  const fs::path dir = fs::temp_directory_path() / ("salvek-autostart-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path entry = dir / "autostart" / "local.salvek.companion.desktop";
  XdgStartAtLogin login(entry, "Salvek", "/opt/my apps/salvek", {"--autostart"});

  EXPECT_FALSE(login.is_enabled().value());
  EXPECT_TRUE(login.disable().ok()) << "an absent entry is no error";
  ASSERT_TRUE(login.enable().ok());
  EXPECT_TRUE(login.is_enabled().value());
  EXPECT_EQ(read(entry),
            "[Desktop Entry]\nType=Application\nName=Salvek\nExec=\"/opt/my apps/salvek\" \"--autostart\"\n"
            "Terminal=false\nX-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(login.enable().ok()) << "enabling twice replaces the entry";
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator{}), 1)
      << "no temporary file is left behind";

  // The autostart rules' own way to switch an entry off.
  std::ofstream(entry, std::ios::app) << "Hidden=true\n";
  EXPECT_FALSE(login.is_enabled().value());

  ASSERT_TRUE(login.disable().ok());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_FALSE(login.is_enabled().value());

  XdgStartAtLogin broken(entry, "Salvek", "/opt/sal\nvek", {"--autostart"});
  EXPECT_FALSE(broken.enable().ok());
  EXPECT_FALSE(fs::exists(entry)) << "a path with a line break would add lines to the entry";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace salvek::shell

// The download folder from user-dirs.dirs, read as data, never run.
#include "shell/linux/user_dirs.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

namespace salvek::shell {
namespace {

namespace fs = std::filesystem;

// The value must be in double quotes and give an absolute path, either directly or through a
// leading $HOME that ends there or is followed by a slash; ${HOME} and $HOMEX are refused. A
// backslash disappears before a quote, dollar, backtick or backslash but stays before other
// characters, so a\b keeps it. After the closing quote a comment needs a space before its #. Of
// several good lines the last one wins.
TEST(XdgUserDirs, ReadsTheDocumentedFormsAndRefusesWhatAShellWouldExpand) {
  const fs::path home = "/home/user";
  struct Case {
    std::string text;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/user/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\xD8\xAA\xD9\x86\xD8\xB2\xD9\x8A\xD9\x84\xD8\xA7\xD8\xAA\"",
       "/home/user/\xD8\xAA\xD9\x86\xD8\xB2\xD9\x8A\xD9\x84\xD8\xA7\xD8\xAA"},
      {"XDG_DOWNLOAD_DIR=\"/srv/files/in coming\"\n", "/srv/files/in coming"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/user"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\" \\$c \\`d\\` e\\\\f\"\n", "/home/user/a \"b\" $c `d` e\\f"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\\b\"\n", "/home/user/a\\b"},
      {"  XDG_DOWNLOAD_DIR=\"$HOME/x\"  # mine\r\n", "/home/user/x"},
      {"# XDG_DOWNLOAD_DIR=\"$HOME/commented\"\n", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/one\"\nXDG_DOWNLOAD_DIR=\"$HOME/two\"\n",
       "/home/user/two"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/$(touch /tmp/pwned)\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/`id`\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"${HOME}/x\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/x\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/x\"; rm -rf ~\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/x\"#no space\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/unclosed\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/unquoted\n", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"relative/path\"\n", std::nullopt},
      {"XDG_DOWNLOAD_DIRX=\"$HOME/x\"\n", std::nullopt},
      {"export XDG_DOWNLOAD_DIR=\"$HOME/x\"\n", std::nullopt},
      // A refused line does not undo an earlier good one.
      {"XDG_DOWNLOAD_DIR=\"$HOME/good\"\nXDG_DOWNLOAD_DIR=\"$HOME/$(bad)\"\n", "/home/user/good"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // The home folder is passed in, so the results don't depend on the account that runs the test.
    EXPECT_EQ(parse_user_dirs_value(c.text, "XDG_DOWNLOAD_DIR", home), c.expected) << c.text;
  }
}

TEST(XdgUserDirs, FallsBackToTheEnvironmentThenToDownloadsInHome) {
  const fs::path dir = fs::temp_directory_path() / ("salvek-user-dirs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The config folder has to exist first, because ofstream creates files but not folders.
  fs::create_directories(dir / "config");
  // This folder is never created, yet paths inside it are expected below: the result is worked out
  // without asking whether it exists.
  const fs::path home = dir / "home";

  EXPECT_EQ(xdg_download_dir(home, dir / "config", std::nullopt), home / "Downloads") << "no file";
  // There is still no file here, so the environment's value comes before the Downloads default.
  EXPECT_EQ(xdg_download_dir(home, dir / "config", fs::path("/env/dl")), "/env/dl");

  std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n";
  EXPECT_EQ(xdg_download_dir(home, dir / "config", std::nullopt), home / "Downloads") << "no download line";

  // Opening the file again empties it, so the music line is gone and only the download line is
  // read.
  std::ofstream(dir / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n";
  EXPECT_EQ(xdg_download_dir(home, dir / "config", fs::path("/env/dl")), home / "Incoming") << "the file wins";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace salvek::shell

// The XDG autostart entry that stands for start at login.
#include "shell/linux/autostart.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace salvek::shell {
namespace {
namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, so the comparison that follows fails instead
// of this helper.
std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Wraps a fixed path as the lookup the class calls for its own program. The lambda keeps its own
// copy, so it may outlive the argument.
XdgStartAtLogin::ExecutablePath at(fs::path p) {
  return [p]() -> Result<fs::path> { return p; };
}

// Gives each test its own folder, named from the process id and the test name, so parallel runs
// don't meet. The autostart folder itself is not created, so enable() has to make it.
class XdgAutostart : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("salvek-autostart-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run with the same name left behind if it ended before TearDown.
    fs::remove_all(dir_);
    entry_ = dir_ / "autostart" / "local.salvek.companion.desktop";
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write_entry(const std::string& text) {
    fs::create_directories(entry_.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // next call reads it. Earlier content is replaced.
    std::ofstream(entry_) << text;
  }
  fs::path dir_, entry_;
};

// The last path holds a backslash followed by s. Without escaping it would read back as a space
// and split the path in two.
const std::vector<std::string> kTrickyPaths = {
    "/usr/bin/salvek", "/opt/my apps/salvek", R"(/a"b)", "/a$HOME`x`", R"(/a\b)", "/100%/salvek", "/a\\sb",
};

// Writing has two layers: the quoting puts a backslash before a quote, dollar, backtick or
// backslash, then the string escape doubles each backslash. So /a"b gets two backslashes before
// the quote, and the single backslash in /a\b becomes four. A percent sign is doubled as well,
// since a single one would begin a field code.
TEST(XdgAutostartQuoting, QuotesExecArgumentsForTheDesktopEntryRules) {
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
  // What is written reads back as the same arguments.
  for (const auto& path : kTrickyPaths) {
    const auto args = parse_exec_value(quote_exec_argument(path) + " " + quote_exec_argument("--autostart"));
    ASSERT_TRUE(args.has_value()) << path;
    EXPECT_EQ(*args, (std::vector<std::string>{path, "--autostart"})) << path;
  }
}

TEST(XdgAutostartQuoting, ReadsExecValuesOfOtherWriters) {
  struct Case {
    std::string value;
    std::optional<std::vector<std::string>> args;
  };
  // An empty optional means the value can't be parsed, as with an unclosed quote. An empty value
  // does parse, to a list without arguments.
  const Case cases[] = {
      {"/usr/bin/salvek --autostart", std::vector<std::string>{"/usr/bin/salvek", "--autostart"}},
      {"  /usr/bin/salvek   --autostart ", std::vector<std::string>{"/usr/bin/salvek", "--autostart"}},
      {R"("/opt/my apps/salvek" --autostart --minimized)",
       std::vector<std::string>{"/opt/my apps/salvek", "--autostart", "--minimized"}},
      // The string escapes come first: \s is a space, which then separates two words.
      {R"(/opt/my\sapps/salvek)", std::vector<std::string>{"/opt/my", "apps/salvek"}},
      {R"("/opt/open)", std::nullopt},
      {"", std::vector<std::string>{}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_exec_value(c.value), c.args) << c.value;
}

TEST(XdgAutostartQuoting, TakesKeysFromTheDesktopEntryGroupOnly) {
  const std::string text =
      "# Exec=/commented\n[Desktop Entry]\nName=Salvek\nExec = /bin/a --autostart\r\n[Desktop Action x]\nExec=/bin/b\n";
  // The spaces around the equals sign and the carriage return are not part of the value. Neither
  // the commented line nor the later group's Exec replaces it.
  EXPECT_EQ(desktop_entry_value(text, "Exec"), "/bin/a --autostart");
  EXPECT_EQ(desktop_entry_value(text, "Hidden"), std::nullopt);
  EXPECT_EQ(desktop_entry_value("Exec=/bin/outside\n", "Exec"), std::nullopt);
}

// The session tries an entry's program before it starts it: a removed program is not started, and the
// entry shows the program's icon.
TEST_F(XdgAutostart, EntryNamesItsProgramForTheTryAndItsIcon) {
  XdgStartAtLogin login(entry_, "Salvek", at("/opt/odd\\dir/salvek"), {"--autostart"}, "local.salvek.companion");
  ASSERT_TRUE(login.enable().ok());
  const std::string text = read(entry_);
  // TryExec holds a plain string, not a quoted argument, so the path's one backslash is only
  // doubled; Exec would need four. desktop_entry_value returns the raw text with its escapes still
  // in place.
  EXPECT_EQ(desktop_entry_value(text, "TryExec"), "/opt/odd\\\\dir/salvek") << text;
  EXPECT_EQ(desktop_entry_value(text, "Icon"), "local.salvek.companion") << text;
  EXPECT_TRUE(login.registered_here().value()) << "the Exec line still names this executable";

  XdgStartAtLogin bad_icon(entry_, "Salvek", at("/opt/salvek/salvek"), {"--autostart"}, "a\nHidden=true");
  // A line break in the icon name doesn't make enable() fail, unlike one in the program path.
  ASSERT_TRUE(bad_icon.enable().ok());
  EXPECT_EQ(desktop_entry_value(read(entry_), "Hidden"), std::nullopt) << "an icon name cannot add a line";
  EXPECT_TRUE(bad_icon.is_enabled().value());
}

TEST_F(XdgAutostart, EnableWritesTheEntryAndDisableRemovesIt) {
  XdgStartAtLogin login(entry_, "Salvek", at("/opt/my apps/salvek"), {"--autostart"});

  // An absent entry is a plain false, not an error; value() relies on that.
  EXPECT_FALSE(login.is_enabled().value());
  EXPECT_FALSE(login.registered_here().value());
  EXPECT_TRUE(login.disable().ok()) << "an absent entry is no error";
  ASSERT_TRUE(login.enable().ok());
  EXPECT_TRUE(login.is_enabled().value());
  EXPECT_TRUE(login.registered_here().value());
  // Compares the whole file, so key order counts. No icon was passed, and no Icon line is written.
  EXPECT_EQ(read(entry_),
            "[Desktop Entry]\nType=Application\nName=Salvek\nExec=\"/opt/my apps/salvek\" \"--autostart\"\n"
            "TryExec=/opt/my apps/salvek\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(login.enable().ok()) << "enabling twice replaces the entry";
  EXPECT_EQ(std::distance(fs::directory_iterator(entry_.parent_path()), fs::directory_iterator{}), 1)
      << "no temporary file is left behind";

  // The autostart rules' own way to switch an entry off.
  std::ofstream(entry_, std::ios::app) << "Hidden=true\n";
  // Hidden=true wins although the file still exists and its X-GNOME-Autostart-enabled line still
  // says true.
  EXPECT_FALSE(login.is_enabled().value());

  ASSERT_TRUE(login.disable().ok());
  EXPECT_FALSE(fs::exists(entry_));
  EXPECT_FALSE(login.is_enabled().value());

  // The entry was removed just above, so its absence afterwards shows that the refused enable()
  // created nothing.
  XdgStartAtLogin broken(entry_, "Salvek", at("/opt/sal\nvek"), {"--autostart"});
  EXPECT_FALSE(broken.enable().ok());
  EXPECT_FALSE(fs::exists(entry_)) << "a path with a line break would add lines to the entry";
}

// The parsed arguments are compared, not the text, so quoted and bare forms are equal. An extra or
// a missing argument, another folder or a different letter case each make it false.
TEST_F(XdgAutostart, RegisteredHereOnlyForThisExecutableWithExactlyTheLaunchArguments) {
  XdgStartAtLogin login(entry_, "Salvek", at("/opt/salvek/salvek"), {"--autostart"});
  struct Case {
    const char* exec;
    bool here;
  };
  const Case cases[] = {
      {"/opt/salvek/salvek --autostart", true},
      {"\"/opt/salvek/salvek\" \"--autostart\"", true},
      {"/opt/salvek/salvek --autostart --minimized", false},
      {"/opt/salvek/salvek", false},
      {"/opt/other/salvek --autostart", false},
      {"/OPT/salvek/salvek --autostart", false},
  };
  for (const auto& c : cases) {
    write_entry(std::string("[Desktop Entry]\nType=Application\nExec=") + c.exec + "\n");
    EXPECT_EQ(login.registered_here().value(), c.here) << c.exec;
    EXPECT_TRUE(login.is_enabled().value()) << "an entry of any command is a start at login";
  }
  write_entry("[Desktop Entry]\nType=Application\n");
  // An entry without an Exec line answers false rather than with an error.
  EXPECT_FALSE(login.registered_here().value());
}

TEST_F(XdgAutostart, AnUnreadableEntryIsAnErrorThatNamesItsPath) {
  XdgStartAtLogin login(entry_, "Salvek", at("/opt/salvek/salvek"), {"--autostart"});
  fs::create_directories(entry_);  // a folder where the entry belongs
  for (const auto& result : {login.is_enabled(), login.registered_here()}) {
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find(entry_.string()), std::string::npos) << result.error();
  }
  fs::remove(entry_);
  // The target is never created. A check that follows the link would report "not found" and take
  // the entry for absent, so the link itself has to be noticed.
  fs::create_symlink(dir_ / "nowhere", entry_);
  auto dangling = login.is_enabled();
  ASSERT_FALSE(dangling.ok()) << "a dangling link is not an absent entry";
  EXPECT_NE(dangling.error().find(entry_.string()), std::string::npos);
  fs::remove(entry_);
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The kind
  // of file has to be dealt with before a blocking read.
  ASSERT_EQ(::mkfifo(entry_.c_str(), 0600), 0);
  EXPECT_FALSE(login.is_enabled().ok()) << "a FIFO is refused without hanging";
}

// Opening the entry for writing would follow the link and overwrite the target. Its text must
// survive while a regular entry takes the link's place.
TEST_F(XdgAutostart, EnableReplacesAnEntryThatIsALinkWithoutWritingThroughIt) {
  const fs::path target = dir_ / "target.desktop";
  fs::create_directories(entry_.parent_path());
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, entry_);
  XdgStartAtLogin login(entry_, "Salvek", at("/opt/salvek/salvek"), {"--autostart"});
  ASSERT_TRUE(login.enable().ok());
  EXPECT_EQ(read(target), "keep me");
  EXPECT_FALSE(fs::is_symlink(entry_));
  EXPECT_TRUE(login.registered_here().value());
}

// The lookup's error text comes back unchanged from both queries, and enable() fails before it
// creates a file.
TEST_F(XdgAutostart, ExecutablePathFailuresPassThrough) {
  XdgStartAtLogin login(entry_, "Salvek",
                        []() -> Result<fs::path> { return make_error("the program file has been removed"); },
                        {"--autostart"});
  EXPECT_EQ(login.executable_path().error(), "the program file has been removed");
  EXPECT_EQ(login.registered_here().error(), "the program file has been removed");
  EXPECT_FALSE(login.enable().ok());
  EXPECT_FALSE(fs::exists(entry_));
}

}  // namespace
}  // namespace salvek::shell

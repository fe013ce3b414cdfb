/*
 * Checks how the shell picks its display platform, using three kinds of test. Two feed plain
 * values to choose_platform and platform_argument, so the result does not depend on the session
 * running the tests. The third probes real Unix sockets in a temporary directory, which is passed
 * to x_display_reachable as the place to look.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "shell/display_platform.h"
#include "shell/linux/x_display.h"

namespace {

using salvek::shell::choose_platform;
using salvek::shell::DisplayEnvironment;
using salvek::shell::platform_argument;
using salvek::shell::PlatformReason;

TEST(DisplayPlatform, ChoiceFromTheSession) {
  struct Case {
    const char* what;
    // Rows fill this by position: QT_QPA_PLATFORM, the -platform value, the Wayland display,
    // DISPLAY, and whether that X display answers.
    DisplayEnvironment env;
    PlatformReason reason;
    // Empty when the choice names no platform. That includes UserChoice through QT_QPA_PLATFORM:
    // "wayland" in the environment expects "", while "wayland" from -platform expects "wayland".
    std::string platform;
  };
  const Case cases[] = {
      {"an X session", {"", std::nullopt, "", ":0", true}, PlatformReason::Default, ""},
      {"no display at all", {}, PlatformReason::Default, ""},
      {"Wayland with XWayland", {"", std::nullopt, "wayland-0", ":0", true}, PlatformReason::XWayland, "xcb"},
      {"Wayland, DISPLAY set but nobody answers",
       {"", std::nullopt, "wayland-0", ":5", false},
       PlatformReason::WaylandOnly,
       ""},
      {"Wayland without DISPLAY", {"", std::nullopt, "wayland-0", "", true}, PlatformReason::WaylandOnly, ""},
      {"the user's QT_QPA_PLATFORM",
       {"wayland", std::nullopt, "wayland-0", ":0", true},
       PlatformReason::UserChoice,
       ""},
      {"the user's QT_QPA_PLATFORM on X", {"offscreen", std::nullopt, "", ":0", true}, PlatformReason::UserChoice, ""},
      {"the user's -platform", {"", "wayland", "wayland-0", ":0", true}, PlatformReason::UserChoice, "wayland"},
      {"-platform wins over QT_QPA_PLATFORM, as in Qt",
       {"xcb", "offscreen", "", "", false},
       PlatformReason::UserChoice,
       "offscreen"},
  };
  for (const auto& c : cases) {
    const auto choice = choose_platform(c.env);
    EXPECT_EQ(choice.reason, c.reason) << c.what;
    EXPECT_EQ(choice.platform, c.platform) << c.what;
  }
}

TEST(DisplayPlatform, PlatformArgument) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(platform_argument({"salvek"}), std::nullopt);
  EXPECT_EQ(platform_argument({"salvek", "--autostart", "-platform", "xcb"}), "xcb");
  EXPECT_EQ(platform_argument({"salvek", "--platform", "wayland"}), "wayland");
  EXPECT_EQ(platform_argument(Args{"salvek", "-platform", "xcb", "-platform", "wayland"}), "wayland")
      << "the last one wins";
  EXPECT_EQ(platform_argument({"salvek", "-platform"}), std::nullopt) << "no value";
  EXPECT_EQ(platform_argument({"salvek", "-platform", ""}), std::nullopt) << "an empty value";
  EXPECT_EQ(platform_argument({"-platform", "xcb"}), std::nullopt) << "the program path is no argument";
  EXPECT_EQ(platform_argument({"salvek", "-platform=xcb"}), std::nullopt) << "Qt reads no such form";
}

class XDisplayProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() / ("salvek-x-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
    std::filesystem::remove_all(dir_);
  }
  // A listening socket where the X server of display `n` would listen.
  void listen_as_display(int n) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir_ / ("X" + std::to_string(n))).string();
    // Strictly less, because the copy below also takes the terminating NUL and sun_path has a
    // fixed size.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    // No accept is needed: the kernel completes a client's connect as soon as the socket listens
    // and its queue has room.
    ASSERT_EQ(::listen(fd_, 4), 0);
  }
  std::filesystem::path dir_;
  // Negative means there is no socket for TearDown to close.
  int fd_ = -1;
};

TEST_F(XDisplayProbe, LocalDisplayNames) {
  listen_as_display(57);
  using salvek::shell::x_display_reachable;
  const std::string dir = dir_.string();
  for (const char* name : {":57", ":57.0", "unix:57", "unix:57.1"}) EXPECT_TRUE(x_display_reachable(name, dir)) << name;
  // ":58" is well formed but has no socket file X58 in the directory; the others are not valid
  // local display names.
  for (const char* name : {":58", "", ":", ":x", "57", "unix:", ":-1", ":57x"}) {
    EXPECT_FALSE(x_display_reachable(name, dir)) << name;
  }
  ::close(fd_);
  // Stops TearDown from closing the same descriptor number again. Closing leaves the file X57 on
  // disk, so the next check shows that the file's existence alone does not count as reachable.
  fd_ = -1;
  EXPECT_FALSE(x_display_reachable(":57", dir)) << "a socket file nobody listens on";
}

}  // namespace

// The folders the shell keeps for the user: the single-instance folder must be the user's alone, and the
// profile folder is found out when it cannot be written.
#include "shell/linux/user_files.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace salvek::shell {
namespace {

namespace fs = std::filesystem;

// Each test works in a new folder of its own directly under /tmp, removed again afterwards.
class UserFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/salvek-user-files-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // A folder without write permission would keep its contents from being deleted, so the owner's
    // rights come back first. Most tests have no "locked" folder; that error lands in ec and is
    // ignored.
    fs::permissions(root / "locked", fs::perms::owner_all, ec);
    fs::remove_all(root, ec);
  }
  fs::path root;
};

TEST_F(UserFiles, PrivateFolderIsMadeOrMustBeTheUsersAlone) {
  const fs::path fresh = root / "fresh";
  ASSERT_TRUE(ensure_private_folder(fresh).ok());
  // lstat looks at the entry itself, so a link in its place would not pass for a folder.
  struct stat st {};
  ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "made for the user alone, whatever the umask";
  EXPECT_TRUE(ensure_private_folder(fresh).ok()) << "an existing private folder is used";

  fs::create_directory(root / "open");
  // Set explicitly to 0755, because the mode from create_directory depends on the umask.
  fs::permissions(root / "open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  // The link leads to a folder that was just accepted, so only the link itself can be the reason
  // for refusal.
  fs::create_directory_symlink(fresh, root / "link");
  std::ofstream(root / "file") << "x";
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {
      {"open", "is open to other users"},
      {"link", "is a symbolic link"},
      {"file", "is not a folder"},
  };
  for (const auto& c : cases) {
    auto s = ensure_private_folder(root / c.name);
    ASSERT_FALSE(s.ok()) << c.name;
    EXPECT_EQ(s.error(), (root / c.name).string() + ": " + c.reason);
  }

  // Another user's folder under the expected name (only root can make one here).
  if (::geteuid() == 0) {
    const fs::path theirs = root / "theirs";
    // Mode 0700 is otherwise acceptable, which leaves the owner as the only ground for refusal.
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 4242, 4242), 0);
    EXPECT_EQ(ensure_private_folder(theirs).error(), theirs.string() + ": belongs to user 4242");
  }
}

TEST_F(UserFiles, PeerUserIdOfALocalSocket) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // This process made both ends, so the peer is its own effective user.
  EXPECT_EQ(peer_user_id(pair[0]), ::geteuid());
  ::close(pair[0]);
  ::close(pair[1]);
  // An invalid descriptor gives no id at all, never a number that could be taken for a user.
  EXPECT_EQ(peer_user_id(-1), std::nullopt);
}

TEST_F(UserFiles, ProfileFolderMustBeWritable) {
  // Neither level exists yet: the check creates the missing parents too.
  const fs::path profile = root / "data" / "profile";
  ASSERT_TRUE(check_folder_writable(profile).ok());
  EXPECT_TRUE(fs::is_directory(profile));
  EXPECT_TRUE(fs::is_empty(profile)) << "the probe file is gone again";

  std::ofstream(root / "plain") << "x";
  // No folder can be made beneath a regular file. Only the start of the message, the path and a
  // colon, is compared; the system's reason may vary.
  auto under_file = check_folder_writable(root / "plain" / "profile");
  ASSERT_FALSE(under_file.ok());
  EXPECT_EQ(under_file.error().rfind((root / "plain" / "profile").string() + ": ", 0), 0u) << under_file.error();

  if (::geteuid() != 0) {  // root writes through permission bits; the end-to-end test mounts read-only
    fs::create_directory(root / "locked");
    // Read and execute let the owner list and enter the folder, but not create the probe file.
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(check_folder_writable(root / "locked").error(), (root / "locked").string() + ": Permission denied");
  }
}

}  // namespace
}  // namespace salvek::shell

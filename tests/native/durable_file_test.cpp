// Whole-file writes: the file is replaced whole or left as it was, a link in its place is replaced rather
// than written through, and a step that fails leaves no temporary file behind.
#include "shell/linux/durable_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "shell/linux/descriptor.h"

namespace salvek::shell {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own, so the sorted list from names() is exactly what the calls
// under test left there, a stray temporary file included.
class DurableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs at the same time apart, and the test's name keeps the tests of one
    // run apart. What an interrupted run left under the same name is removed before the folder is
    // made.
    dir_ = fs::temp_directory_path() / ("durable-file-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string read(const fs::path& path) { return read_whole_file(path).value_or("<none>"); }
  // lstat describes a link itself rather than its target, so a link to a regular file fails the
  // S_ISREG check. A path that cannot be examined gives 0, which is no regular file either.
  static mode_t mode_of(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
  }

  fs::path dir_;
};

TEST_F(DurableFile, ReplacesTheFileWholeWithTheGivenModeAndLeavesNoTemporaryName) {
  // The old text is longer than each new one, so writing over it in place without cutting it would
  // leave a tail and fail the comparison.
  std::ofstream(dir_ / "entry") << "an older and longer text than the new one";
  struct Case {
    mode_t mode;
    std::string bytes;
  };
  // Each round replaces the file of the round before, so the mode goes from 0600 to 0644 and back,
  // and a mode carried over from the replaced file would show. The last round must leave an empty
  // file, not a missing one.
  for (const Case& c : {Case{0600, "first\n"}, Case{0644, "second"}, Case{0600, ""}}) {
    ASSERT_TRUE(replace_file_durably(dir_, "entry", c.bytes, c.mode).ok()) << c.bytes;
    EXPECT_EQ(read(dir_ / "entry"), c.bytes);
    EXPECT_TRUE(S_ISREG(mode_of(dir_ / "entry")));
    EXPECT_EQ(mode_of(dir_ / "entry") & 0777, c.mode);
    EXPECT_EQ(names(), std::vector<std::string>{"entry"});
  }
}

TEST_F(DurableFile, ReplacesALinkInsteadOfWritingThroughIt) {
  std::ofstream(dir_ / "target") << "kept";
  fs::create_symlink(dir_ / "target", dir_ / "entry");
  ASSERT_TRUE(replace_file_durably(dir_, "entry", "new").ok());
  EXPECT_FALSE(fs::is_symlink(dir_ / "entry"));
  EXPECT_EQ(read(dir_ / "entry"), "new");
  EXPECT_EQ(read(dir_ / "target"), "kept");
}

TEST_F(DurableFile, AFolderThatCannotHoldTheFileIsAnErrorNamingIt) {
  const auto missing = replace_file_durably(dir_ / "missing", "entry", "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find((dir_ / "missing" / "entry").string()), std::string::npos) << missing.error();
  fs::create_directories(dir_ / "entry");  // a folder where the file belongs: the rename fails
  const auto blocked = replace_file_durably(dir_, "entry", "x");
  ASSERT_FALSE(blocked.ok());
  EXPECT_NE(blocked.error().find("rename"), std::string::npos) << blocked.error();
  EXPECT_EQ(names(), std::vector<std::string>{"entry"}) << "the staged file is gone";
}

// The file is flushed before it is closed and named; any failing step leaves nothing and says which it was.
TEST_F(DurableFile, StagingFlushesBeforeTheNameAndAFailedStepLeavesNothing) {
  Descriptor folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_GE(folder.fd(), 0);
  std::vector<std::string> steps;
  FileOps ops = plain_file_ops();
  // The copy is taken before the recorders go in. They must call through it, because calling
  // through ops would make them call themselves without end.
  const FileOps real = ops;
  ops.write_all = [&](int fd, std::string_view data) {
    steps.push_back("write");
    return real.write_all(fd, data);
  };
  ops.sync = [&](int fd) {
    steps.push_back("flush");
    return real.sync(fd);
  };
  // The write goes through ops so that it is recorded, while the flush is called by stage_file
  // itself.
  const auto fill = [&](int fd) { return ops.write_all(fd, "bytes"); };
  const auto staged = stage_file(
      folder.fd(), [] { return temporary_name_for("entry"); }, fill, 0640, ops);
  ASSERT_TRUE(staged.ok()) << staged.error();
  EXPECT_EQ(steps, (std::vector<std::string>{"write", "flush"}));
  EXPECT_EQ(staged.value().rfind(".entry.", 0), 0u) << staged.value();
  EXPECT_EQ(read(dir_ / staged.value()), "bytes");
  EXPECT_EQ(mode_of(dir_ / staged.value()) & 0777, 0640u);
  // A staged file stays under its temporary name for the caller to rename or remove. Left here, it
  // would break the empty-folder check in the failure cases below.
  fs::remove(dir_ / staged.value());

  struct Failure {
    const char* step;
    FileOps ops;
  };
  FileOps no_write = real, no_flush = real;
  no_write.write_all = [](int, std::string_view) {
    errno = ENOSPC;
    return false;
  };
  no_flush.sync = [](int) {
    errno = EIO;
    return false;
  };
  for (const Failure& f : {Failure{"write", no_write}, Failure{"flush", no_flush}}) {
    const auto failed = stage_file(
        folder.fd(), [] { return temporary_name_for("entry"); }, [&](int fd) { return f.ops.write_all(fd, "bytes"); },
        0600, f.ops);
    ASSERT_FALSE(failed.ok()) << f.step;
    // Searching backwards from position 0 can match only at the start, so the message has to begin
    // with the failed step's name.
    EXPECT_EQ(failed.error().rfind(f.step, 0), 0u) << failed.error();
    EXPECT_TRUE(names().empty()) << f.step;
  }
}

TEST_F(DurableFile, ATakenTemporaryNameIsAskedAgain) {
  Descriptor folder(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::ofstream(dir_ / ".taken") << "someone else's";
  int asked = 0;
  // The first answer is a name that already exists and the second is free, so success means that
  // stage_file asked again instead of failing or opening the other file.
  const auto staged = stage_file(
      folder.fd(), [&] { return ++asked == 1 ? std::string(".taken") : std::string(".free"); },
      [](int fd) { return write_fully(fd, "mine"); }, 0600);
  ASSERT_TRUE(staged.ok()) << staged.error();
  EXPECT_EQ(staged.value(), ".free");
  EXPECT_EQ(read(dir_ / ".taken"), "someone else's");
}

}  // namespace
}  // namespace salvek::shell

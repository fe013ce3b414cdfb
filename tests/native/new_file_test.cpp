// Names of saved downloads: what a page may suggest, and the free name beside files already there; a
// finished download moved into the download folder by a rename or a copy in bounded chunks.
#include "shell/linux/new_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace salvek::shell {
namespace {

namespace fs = std::filesystem;

// The hidden beginning of the staged names, as a caller names it.
constexpr const char* kPrefix = ".test-";

TEST(PlainFileName, KeepsOnlyOnePlainName) {
  // A name that fails the rule comes back as an empty string, not as a repaired one:
  // "../outside.json" gives "", never "outside.json". The explicit length 8 keeps the NUL inside
  // "a\0b.json"; without it the literal would end at "a" and pass as a plain name. 255 bytes is
  // the longest name a Linux folder entry can have, so 255 passes unchanged and 256 is refused
  // rather than cut.
  const std::pair<std::string, std::string> cases[] = {
      {"salvek-prayers.json", "salvek-prayers.json"},
      {"ملف الإعدادات.json", "ملف الإعدادات.json"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {".hidden.json", ""},
      {"../outside.json", ""},
      {"a/b.json", ""},
      {std::string("a\0b.json", 8), ""},
      {"line\nbreak.json", ""},
      {std::string(255, 'a'), std::string(255, 'a')},
      {std::string(256, 'a'), ""},
  };
  for (const auto& [suggested, expected] : cases) EXPECT_EQ(plain_file_name(suggested), expected) << suggested;
}

TEST(SplitExtension, AtTheLastDot) {
  // The extension keeps its dot, so stem, number and extension can be joined again without adding
  // anything. A name without a dot gives an empty extension.
  EXPECT_EQ(split_extension("salvek-prayers.json"),
            std::make_pair(std::string("salvek-prayers"), std::string(".json")));
  EXPECT_EQ(split_extension("a.tar.json"), std::make_pair(std::string("a.tar"), std::string(".json")));
  EXPECT_EQ(split_extension("README"), std::make_pair(std::string("README"), std::string()));
  // Attempts count from 1, and attempt 1 is the bare name; the number appears from 2 on, between
  // stem and extension.
  EXPECT_EQ(numbered_file_name("salvek-settings", ".json", 1), "salvek-settings.json");
  EXPECT_EQ(numbered_file_name("salvek-settings", ".json", 2), "salvek-settings (2).json");
  EXPECT_EQ(numbered_file_name("README", "", 3), "README (3)");
}

TEST(SaveNewFile, TakesTheNextFreeNameAndNeverWritesThroughALink) {
  // The process id keeps two runs at the same time apart, and the removal below clears what an
  // earlier process with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("salvek-new-file-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "salvek-prayers.json") << "older";
  // The target of this link does not exist, so a check that follows links would report "(2)" as
  // free, and writing to it would create elsewhere.json. The name must count as taken because the
  // link itself is there.
  fs::create_symlink(dir / "elsewhere.json", dir / "salvek-prayers (2).json");
  const auto name = [](int attempt) { return numbered_file_name("salvek-prayers", ".json", attempt); };

  // Attempt 1 meets the older file, attempt 2 the link, and attempt 3 is free, so "(3)" is
  // expected.
  const NewFile saved = save_new_file(dir, kPrefix, name, "{\n  \"a\": 1\n}");
  ASSERT_EQ(saved.outcome, NewFileOutcome::Saved);
  EXPECT_EQ(saved.path, dir / "salvek-prayers (3).json");
  std::stringstream text;
  text << std::ifstream(saved.path, std::ios::binary).rdbuf();
  EXPECT_EQ(text.str(), "{\n  \"a\": 1\n}");
  EXPECT_FALSE(fs::exists(dir / "elsewhere.json"));  // the dangling link was not followed
  std::stringstream older;
  older << std::ifstream(dir / "salvek-prayers.json").rdbuf();
  EXPECT_EQ(older.str(), "older");

  // Saving does not create a missing folder but reports it with an outcome of its own; making the
  // folder is the work of ensure_download_folder.
  EXPECT_EQ(save_new_file(dir / "missing", kPrefix, name, "x").outcome, NewFileOutcome::FolderUnavailable);
  fs::remove_all(dir);
}

// A folder of its own for one test, removed with it.
struct Scratch {
  fs::path dir;
  // The base can be given so that a test can place its folder on another file system, such as
  // /dev/shm.
  explicit Scratch(const std::string& tag, const fs::path& base = fs::temp_directory_path())
      : dir(base / ("salvek-" + tag + "-" + std::to_string(::getpid()))) {
    fs::remove_all(dir);
    fs::create_directories(dir / "private");
    fs::create_directories(dir / "downloads");
  }
  // An ASSERT or a GTEST_SKIP returns from the test early, and the folder is still removed on that
  // way out.
  ~Scratch() { fs::remove_all(dir); }
};

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// shows that the file is there.
std::string read_all(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// Bytes that differ from chunk to chunk, so a chunk written twice or skipped shows.
std::string patterned(std::size_t size) {
  std::string bytes(size, '\0');
  // The first term alone repeats every 256 bytes; the second shifts the pattern by one every 4096
  // bytes. Byte 0 is 0, while byte 4096 is 1.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 4096) & 0xff);
  return bytes;
}

// Tells a renamed file, which keeps its inode, from a copied one. The answer is 0 when the path
// cannot be read.
ino_t inode_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(MoveIntoNewFile, RenamesOnOneFileSystemAndCopiesInChunksAcrossThem) {
  struct Case {
    const char* what;
    bool other_file_system;  // the rename answers EXDEV, as between /tmp and the home folder
  };
  for (const Case& c : {Case{"one file system", false}, Case{"two file systems", true}}) {
    Scratch scratch("move");
    const fs::path source = scratch.dir / "private" / "download";
    // Three full chunks and a shorter rest, so the copy has to loop and also handle a last read
    // that does not fill the chunk.
    const std::string content = patterned(3 * kCopyChunkBytes + 12345);
    std::ofstream(source, std::ios::binary) << content;
    std::ofstream(scratch.dir / "downloads" / "salvek-prayers.json") << "older";
    // Taken before the move, since the source path is gone afterwards.
    const ino_t source_inode = inode_of(source);

    FileOps ops = system_file_ops();
    std::size_t largest_write = 0;
    int renames = 0;
    // A copy of the system's function, taken before ops.write_all is replaced; the wrapper would
    // otherwise end up calling itself.
    const auto system_write = ops.write_all;
    ops.write_all = [&](int fd, std::string_view data) {
      largest_write = std::max(largest_write, data.size());
      return system_write(fd, data);
    };
    // Operations report failure as a negative errno value. This one refuses whatever rename is
    // asked of it, so the copying path runs although both folders really lie on one file system.
    if (c.other_file_system)
      ops.rename_new = [&](int, const std::string&, int, const std::string&) {
        ++renames;
        return -EXDEV;
      };
    const auto name = [](int attempt) { return numbered_file_name("salvek-prayers", ".json", attempt); };
    const NewFile moved = move_into_new_file(scratch.dir / "downloads", kPrefix, name, source, ops);
    ASSERT_EQ(moved.outcome, NewFileOutcome::Saved) << c.what;
    EXPECT_EQ(moved.path, scratch.dir / "downloads" / "salvek-prayers (2).json") << c.what;
    EXPECT_TRUE(read_all(moved.path) == content) << c.what;
    EXPECT_EQ(read_all(scratch.dir / "downloads" / "salvek-prayers.json"), "older") << c.what;
    EXPECT_FALSE(fs::exists(source)) << c.what;
    if (c.other_file_system) {
      // The first name is taken and the file ends up as "(2)", yet only one rename is asked for:
      // EXDEV must lead straight to copying and not be tried again with the next name.
      EXPECT_EQ(renames, 1) << "one failed rename is enough to know";
      // Shows that the copy went through the wrapper; the upper bound below would also hold if
      // nothing had been measured.
      EXPECT_GT(largest_write, 0u);
      EXPECT_LE(largest_write, kCopyChunkBytes) << "never more than a chunk in memory";
      // The source still exists while the copy is made, so on this one real file system the two
      // cannot share an inode number.
      EXPECT_NE(inode_of(moved.path), source_inode);
    } else {
      EXPECT_EQ(largest_write, 0u) << "a rename copies nothing";
      EXPECT_EQ(inode_of(moved.path), source_inode);
    }
  }
}

TEST(MoveIntoNewFile, ACopyBetweenRealFileSystemsKeepsEveryByte) {
  // /dev/shm is a memory file system wherever it exists; skip where it is the same as the temporary one.
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  Scratch from("move-from", "/dev/shm");
  Scratch to("move-to");
  struct stat a {
  }, b{};
  ASSERT_EQ(::stat(from.dir.c_str(), &a), 0);
  ASSERT_EQ(::stat(to.dir.c_str(), &b), 0);
  // With equal device numbers a plain rename would succeed and the copy would not be tested.
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "one file system";
  const fs::path source = from.dir / "private" / "download";
  // Two chunks and one byte: the last write carries a single byte, the easiest one to lose.
  const std::string content = patterned(2 * kCopyChunkBytes + 1);
  std::ofstream(source, std::ios::binary) << content;
  const NewFile moved = move_into_new_file(
      to.dir / "downloads", kPrefix, [](int attempt) { return numbered_file_name("big", ".bin", attempt); }, source);
  ASSERT_EQ(moved.outcome, NewFileOutcome::Saved);
  EXPECT_EQ(moved.path, to.dir / "downloads" / "big.bin");
  EXPECT_TRUE(read_all(moved.path) == content);
  EXPECT_FALSE(fs::exists(source));
}

TEST(MoveIntoNewFile, AFailedCopyLeavesNothingInTheFolderAndKeepsTheSource) {
  Scratch scratch("move-full");
  const fs::path source = scratch.dir / "private" / "download";
  const std::string content = patterned(2 * kCopyChunkBytes);
  std::ofstream(source, std::ios::binary) << content;
  FileOps ops = system_file_ops();
  ops.rename_new = [](int, const std::string&, int, const std::string&) { return -EXDEV; };
  int writes = 0;
  const auto system_write = ops.write_all;
  // The disk fills after the first chunk.
  ops.write_all = [&](int fd, std::string_view data) {
    // The first chunk is really written, so there is a partial file to clean up when the second
    // write fails. A failing write_all returns false and leaves the cause in errno.
    if (++writes == 1) return system_write(fd, data);
    errno = ENOSPC;
    return false;
  };
  const NewFile moved = move_into_new_file(
      scratch.dir / "downloads", kPrefix, [](int attempt) { return numbered_file_name("big", ".bin", attempt); },
      source, ops);
  EXPECT_EQ(moved.outcome, NewFileOutcome::CouldNotSave);
  // ENOSPC becomes the word "full" after the caller's own text. The error must be that of the
  // failed write, whatever the clean-up does after it.
  EXPECT_EQ(with_file_error_cause("Could not save the file", moved.error), "Could not save the file: full");
  // Hidden entries count here too, so a staged file left behind would fail this check.
  EXPECT_TRUE(fs::is_empty(scratch.dir / "downloads"));
  EXPECT_TRUE(read_all(source) == content);
  // The source survived the failed copy, so the missing folder is the only thing this call can
  // fail on.
  const NewFile missing = move_into_new_file(
      scratch.dir / "missing", kPrefix, [](int) { return std::string("x"); }, source);
  EXPECT_EQ(missing.outcome, NewFileOutcome::FolderUnavailable);
  EXPECT_EQ(with_file_error_cause("Downloads folder is unavailable", missing.error),
            "Downloads folder is unavailable: missing");
}

// The download folder's own failures, as the pages read them: the folder, then the cause where the system
// gave one they know.
TEST(EnsureDownloadFolder, NamesTheCauseOfAFolderThatCannotBeMade) {
  Scratch scratch("ensure");
  std::ofstream(scratch.dir / "a-file") << "x";
  const auto not_folder = ensure_download_folder(scratch.dir / "a-file");
  ASSERT_FALSE(not_folder.ok());
  EXPECT_EQ(not_folder.error(), (scratch.dir / "a-file").string() + ": not a folder");
  // The message names the folder that was asked for, not the file standing in its way further up.
  const auto under_file = ensure_download_folder(scratch.dir / "a-file" / "Downloads");
  ASSERT_FALSE(under_file.ok());
  EXPECT_EQ(under_file.error(), (scratch.dir / "a-file" / "Downloads").string() + ": not a folder");
  // Neither "made" nor "Downloads" exists yet, so missing parents are created as well.
  EXPECT_TRUE(ensure_download_folder(scratch.dir / "made" / "Downloads").ok());
  EXPECT_TRUE(fs::is_directory(scratch.dir / "made" / "Downloads"));
}

// While the bytes are written (where a kill or a full disk can stop them), nothing has the final name:
// only a hidden owner-only file does, in the same folder; the final name appears whole, with the
// permissions of any new file, and a later start removes what a killed run left staged.
TEST(SaveNewFile, WritesUnderAHiddenNameAndGivesTheFinalNameOnlyToAWholeFile) {
  // The same promises are checked for both ways in: text saved directly, and a file moved with a
  // copy between file systems.
  for (const bool across : {false, true}) {
    Scratch scratch("staged");
    const fs::path downloads = scratch.dir / "downloads";
    const fs::path source = scratch.dir / "private" / "download";
    const std::string content = patterned(2 * kCopyChunkBytes + 7);
    std::ofstream(source, std::ios::binary) << content;
    FileOps ops = system_file_ops();
    const auto system_write = ops.write_all;
    const auto system_rename = ops.rename_new;
    std::vector<std::string> seen;
    // The folder starts empty and is listed before each write, so whatever is found there belongs
    // to the save in progress. The content needs more than one write when copied, which also gives
    // a look at the half-written state.
    ops.write_all = [&](int fd, std::string_view data) {
      for (const auto& entry : fs::directory_iterator(downloads)) {
        const std::string name = entry.path().filename().string();
        seen.push_back(name);
        struct stat st {};
        EXPECT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
      }
      return system_write(fd, data);
    };
    if (across) {
      // The source's rename answers EXDEV (another file system); the staged file's rename is the real one.
      ops.rename_new = [&](int from_fd, const std::string& from, int to_fd, const std::string& to) {
        // Names are relative to the folder descriptors, so the source arrives as plain "download"
        // and the staged file under its hidden name.
        return from == "download" ? -EXDEV : system_rename(from_fd, from, to_fd, to);
      };
    }
    const auto name = [](int attempt) { return numbered_file_name("salvek-prayers", ".json", attempt); };
    const NewFile saved = across ? move_into_new_file(downloads, kPrefix, name, source, ops)
                                 : save_new_file(downloads, kPrefix, name, content, ops);
    ASSERT_EQ(saved.outcome, NewFileOutcome::Saved);
    // Without this, the loop below would pass with nothing to check if no file had been seen
    // during a write.
    ASSERT_FALSE(seen.empty());
    for (const auto& n : seen) {
      EXPECT_EQ(n.rfind(kPrefix, 0), 0u) << "only a hidden name of the caller's while writing: " << n;
      EXPECT_EQ(n.substr(n.size() - 5), ".part");
    }
    EXPECT_TRUE(read_all(saved.path) == content);
    struct stat st {};
    ASSERT_EQ(::stat(saved.path.c_str(), &st), 0);
    // The mask can be read through umask only by setting it, so it is put back at once. With a
    // mask of 022 the saved file must have mode 0644, although it was 0600 while being written.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(downloads)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"salvek-prayers.json"}) << "the staged file became the saved one";
  }

  Scratch scratch("staged-left");
  const fs::path downloads = scratch.dir / "downloads";
  // Only this name has both the caller's prefix and the ".part" ending. Each of the next three
  // lacks one of the two, and the last has neither.
  std::ofstream(downloads / ".test-Ab3dE5gH9k.part") << "cut";
  std::ofstream(downloads / ".test-notes") << "not ours";
  std::ofstream(downloads / ".other-Ab3dE5gH9k.part") << "another program's";
  std::ofstream(downloads / "notes.part") << "the user's";
  std::ofstream(downloads / "salvek-prayers.json") << "whole";
  // An empty prefix would match any name ending in ".part", the user's notes.part included, and
  // "." would match another program's staged file; "test-" does not begin with a dot.
  for (const char* not_a_prefix : {"", ".", "test-"}) remove_staged_files(downloads, not_a_prefix);
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads), fs::directory_iterator()), 5)
      << "a prefix that is no hidden name removes nothing";
  remove_staged_files(downloads, kPrefix);
  EXPECT_FALSE(fs::exists(downloads / ".test-Ab3dE5gH9k.part"));
  for (const char* kept : {".test-notes", ".other-Ab3dE5gH9k.part", "notes.part", "salvek-prayers.json"})
    EXPECT_TRUE(fs::exists(downloads / kept)) << kept;
}

}  // namespace
}  // namespace salvek::shell

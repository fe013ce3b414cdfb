// Giving back the start-up's code pages: only whole pages of read-only segments, and everything the
// process wrote (data, relocated tables, the heap) reads as before while code keeps running.
#include "shell/linux/file_pages.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace salvek::shell {
namespace {

TEST(WholePages, TakesOnlyPagesInsideTheRange) {
  struct Case {
    std::size_t start, end;
    std::optional<PageRange> pages;
  };
  const Case cases[] = {
      {0x1000, 0x5000, PageRange{0x1000, 0x5000}},  // whole pages
      {0x1010, 0x5000, PageRange{0x2000, 0x5000}},  // the first page is shared with a neighbour
      {0x1000, 0x4ff0, PageRange{0x1000, 0x4000}},  // so is the last
      {0x1010, 0x1ff0, std::nullopt},               // inside one page
      {0x1010, 0x2010, std::nullopt},               // across two pages, neither whole
      {0x3000, 0x3000, std::nullopt},               // empty
      {0x4000, 0x3000, std::nullopt},               // reversed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(whole_pages(c.start, c.end, 0x1000), c.pages) << std::hex << c.start << "-" << c.end;
  }
  EXPECT_EQ(whole_pages(0x1000, 0x5000, 0), std::nullopt);
}

// KiB resident in the process's executable mappings.
std::size_t resident_code_kib() {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool code = false;
  std::size_t kib = 0;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first, second;
    fields >> first >> second;
    if (first.find('-') != std::string::npos && second.size() == 4) {
      code = second == "r-xp";
    } else if (code && first == "Rss:") {
      kib += std::stoul(second);
    }
  }
  return kib;
}

struct Shape {
  virtual ~Shape() = default;
  virtual int sides() const = 0;
};
struct Triangle final : Shape {
  int sides() const override { return 3; }
};

int g_written = 1;                                                  // writable data
const char* const kNames[] = {"fajr", "dhuhr", "asr"};              // relocated, read-only after loading
constexpr char kText[] = "read-only data of the executable image";  // read-only data

TEST(ReleaseCodePages, GivesBackCodeAndKeepsWhatWasWritten) {
  g_written = 42;
  auto heap = std::make_unique<std::vector<int>>(100000, 7);
  const std::unique_ptr<Shape> shape = std::make_unique<Triangle>();
  const std::size_t before = resident_code_kib();

  const std::size_t released = release_code_pages();
  const std::size_t after = resident_code_kib();

  EXPECT_GT(released, 0u);
  EXPECT_LT(after, before);
  EXPECT_EQ(g_written, 42);
  EXPECT_EQ(std::string(kNames[1]), "dhuhr");
  EXPECT_EQ(std::string(kText), "read-only data of the executable image");
  EXPECT_EQ(shape->sides(), 3);
  EXPECT_EQ(heap->size(), 100000u);
  for (int v : *heap) ASSERT_EQ(v, 7);
  // Code that runs again comes back: a second call works and finds pages to give back once more.
  EXPECT_GT(release_code_pages(), 0u);
}

TEST(CodePagesHandler, GivesBackCodeOnItsSignal) {
  install_code_pages_handler();
  const std::unique_ptr<Shape> shape = std::make_unique<Triangle>();
  const std::size_t before = resident_code_kib();
  ASSERT_EQ(::raise(code_pages_signal()), 0);
  EXPECT_LT(resident_code_kib(), before);
  EXPECT_EQ(shape->sides(), 3);
  EXPECT_EQ(std::string(kNames[2]), "asr");
}

TEST(Descendants, FollowsParentsFromTheRoot) {
  // 10 is the root; 11 and 12 its children, 13 a grandchild, 20 and 21 another tree; 30 claims to be
  // its own parent and 10's parent 1 is not below it.
  const std::vector<ProcessLink> links = {{1, 0},  {10, 1},  {11, 10}, {12, 10}, {13, 11},
                                          {20, 1}, {21, 20}, {30, 30}, {31, 30}};
  EXPECT_EQ(descendants(10, links), (std::vector<pid_t>{11, 12, 13}));
  EXPECT_EQ(descendants(13, links), std::vector<pid_t>{});
  EXPECT_EQ(descendants(30, links), std::vector<pid_t>{31});
  EXPECT_EQ(descendants(99, links), std::vector<pid_t>{});
  // Ids read mid-change may loop (an id recycled while /proc was read): each comes once.
  EXPECT_EQ(descendants(10, {{11, 10}, {10, 11}}), std::vector<pid_t>{11});
  EXPECT_EQ(descendants(10, {{11, 10}, {12, 11}, {11, 12}}), (std::vector<pid_t>{11, 12}));
}

// A child process named `name` that answers the code pages signal by writing to `told`.
int g_told_fd = -1;
pid_t start_child(const char* name, int ready_fd, int told_fd) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_NAME, name);
  g_told_fd = told_fd;
  struct sigaction action {};
  action.sa_handler = [](int) { (void)!::write(g_told_fd, "!", 1); };
  sigemptyset(&action.sa_mask);
  ::sigaction(code_pages_signal(), &action, nullptr);
  (void)!::write(ready_fd, "r", 1);
  for (;;) ::pause();
}

TEST(SignalCodePagesRelease, TellsOnlyTheHelpersBelowThisProcess) {
  int ready[2], told[2], other_told[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(told), 0);
  ASSERT_EQ(::pipe(other_told), 0);
  const pid_t helper = start_child("pages-helper", ready[1], told[1]);
  const pid_t other = start_child("pages-other", ready[1], other_told[1]);
  ASSERT_GT(helper, 0);
  ASSERT_GT(other, 0);
  char byte = 0;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  EXPECT_EQ(signal_code_pages_release("pages-helper"), 1u);
  pollfd answer{told[0], POLLIN, 0};
  EXPECT_EQ(::poll(&answer, 1, 5000), 1) << "the helper was told";
  // The other child has the handler too, so a wrong signal would show here rather than end it.
  pollfd silent{other_told[0], POLLIN, 0};
  EXPECT_EQ(::poll(&silent, 1, 200), 0) << "a process of another name was not";
  EXPECT_EQ(signal_code_pages_release("no-such-helper"), 0u);

  for (const pid_t pid : {helper, other}) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  for (int fd : {ready[0], ready[1], told[0], told[1], other_told[0], other_told[1]}) ::close(fd);
}

}  // namespace
}  // namespace salvek::shell

// Giving back the start-up's code pages: only whole pages of read-only segments, and everything the
// process wrote (data, relocated tables, the heap) reads as before while code keeps running.
#include "shell/file_pages.h"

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

}  // namespace
}  // namespace salvek::shell

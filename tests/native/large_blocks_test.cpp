// Large heap blocks go back to the system when freed, even after a larger one was freed before them (which
// otherwise raises the size from which the allocator maps a block on its own); the heap's free space goes
// back at once when asked.
#include "shell/linux/large_blocks.h"

#include <malloc.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define SALVEK_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALVEK_OWN_ALLOCATOR 1
#endif
#endif

namespace salvek::shell {
namespace {

// Bytes of blocks mapped on their own, now.
std::size_t mapped_block_bytes() { return mallinfo2().hblkhd; }

TEST(LargeBlocks, AreMappedOnTheirOwnAndGivenBackAfterALargerOneWasFreed) {
#ifdef SALVEK_OWN_ALLOCATOR
  GTEST_SKIP() << "the address sanitizer's allocator stands in for the C library's, which this setting is of";
#endif
  ASSERT_TRUE(give_back_large_blocks());
  // A freed block of 16 MiB first: by default the allocator would now keep anything below it in the heap.
  void* larger = std::malloc(16u << 20);
  ASSERT_NE(larger, nullptr);
  std::memset(larger, 1, 16u << 20);
  std::free(larger);

  struct Case {
    std::size_t bytes;
    bool mapped;
  };
  const Case cases[] = {
      {8u << 20, true},                  // a decoded picture
      {kLargeBlockBytes, true},          // the size itself
      {kLargeBlockBytes - 4096, false},  // below it: the heap's
  };
  for (const Case& c : cases) {
    const std::size_t before = mapped_block_bytes();
    void* block = std::malloc(c.bytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 2, c.bytes);
    const std::size_t held = mapped_block_bytes();
    std::free(block);
    if (c.mapped) {
      EXPECT_GE(held - before, c.bytes) << c.bytes;
      EXPECT_EQ(mapped_block_bytes(), before) << c.bytes << ": given back when freed";
    } else {
      EXPECT_EQ(held, before) << c.bytes;
    }
  }
}

// The process's resident bytes, now.
std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(LargeBlocks, TheHeapsFreeSpaceGoesBackWhenAsked) {
#ifdef SALVEK_OWN_ALLOCATOR
  GTEST_SKIP() << "the address sanitizer's allocator stands in for the C library's, which this is of";
#endif
  // As the host's heap stands after frames of a large window: blocks of a few MiB taken from the heap,
  // freed again, and the allocator keeping the space (nor does a free give it back by itself).
  ASSERT_EQ(::mallopt(M_MMAP_THRESHOLD, 64 << 20), 1);
  ASSERT_EQ(::mallopt(M_TRIM_THRESHOLD, 256 << 20), 1);
  constexpr std::size_t kBlock = 2u << 20;
  std::vector<void*> blocks;
  for (int i = 0; i < 16; ++i) {
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 3, kBlock);
    blocks.push_back(block);
  }
  // The last block stays, so the space below it is not the heap's end, which a free may cut anyway.
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) std::free(blocks[i]);
  const std::size_t kept = resident_bytes();
  EXPECT_TRUE(give_back_free_heap());
  const std::size_t after = resident_bytes();
  EXPECT_LE(after + 12 * kBlock, kept) << kept << " bytes resident before, " << after << " after";
  std::free(blocks.back());
  // The settings of the other test, and the allocator's own trim size, back.
  ASSERT_TRUE(give_back_large_blocks());
  ASSERT_EQ(::mallopt(M_TRIM_THRESHOLD, 128 << 10), 1);
}

}  // namespace
}  // namespace salvek::shell

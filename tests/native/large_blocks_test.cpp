// Large heap blocks go back to the system when freed, even after a larger one was freed before them (which
// otherwise raises the size from which the allocator maps a block on its own).
#include "shell/linux/large_blocks.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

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

}  // namespace
}  // namespace salvek::shell

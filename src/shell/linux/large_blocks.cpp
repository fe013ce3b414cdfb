#include "shell/linux/large_blocks.h"

#include <malloc.h>

namespace salvek::shell {

bool give_back_large_blocks() {
  // A fixed threshold also ends the allocator's raising of the heap's trim threshold with it.
  return ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBlockBytes)) == 1;
}

bool give_back_free_heap() { return ::malloc_trim(0) == 1; }

}  // namespace salvek::shell

// The start-up's code pages of this process (Linux).
#pragma once

#include <cstddef>
#include <optional>

namespace salvek::shell {

struct PageRange {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const PageRange&) const = default;
};

// The whole pages inside [start, end): a segment's first and last page may be shared with a neighbour
// of other permissions, which takes that page.
std::optional<PageRange> whole_pages(std::size_t start, std::size_t end, std::size_t page_size);

// Unmaps this process's pages of the read-only segments (code and read-only data) of the executable and
// every loaded library: the start-up runs and reads far more of them than the program needs afterwards.
// They stay in the page cache, which the system may reclaim first, and a page that runs or is read again
// is mapped back from there. Writable segments (and with them the relocated data made read-only after
// loading) and libraries whose code is relocated in place are left alone. Runs under the loader's lock,
// so no library comes or goes meanwhile. Returns the bytes of address space released.
std::size_t release_code_pages();

}  // namespace salvek::shell

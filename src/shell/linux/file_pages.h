// The start-up's code pages of this process and of the engine's helper processes (Linux).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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

// The same for a process that is told to from outside, at any moment: the engine's helpers. The ranges
// are gathered once, as the helper starts (its libraries are all loaded by then and stay), and given back
// from a handler of `code_pages_signal()`, which only calls madvise. A helper forked from one that
// installed it (the engine's renderers come from its zygote) keeps the handler and the ranges.
void install_code_pages_handler();
// The helper program's file name, beside the program's own.
inline constexpr char kEngineHelperName[] = "salvek-engine";
int code_pages_signal();

// The processes below `root` in a list of (pid, parent pid) pairs, children before grandchildren.
struct ProcessLink {
  pid_t pid = 0;
  pid_t parent = 0;
};
std::vector<pid_t> descendants(pid_t root, const std::vector<ProcessLink>& links);

// Tells every process below this one that runs the helper program named `helper_name` (its command name
// as the kernel keeps it, at most 15 characters) to give back its code pages. Each is opened by a pidfd
// and checked after opening, so a process id taken over by another program in between is never
// signalled. Returns how many were told.
std::size_t signal_code_pages_release(const std::string& helper_name);

}  // namespace salvek::shell

#include "shell/linux/file_pages.h"

#include <elf.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace salvek::shell {
namespace {

// A library whose code the loader wrote (text relocations) holds pages of its own in its read-only
// segments: those must stay.
bool has_text_relocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info.dlpi_phdr[i];
    if (ph.p_type != PT_DYNAMIC) continue;
    const auto* dyn = std::bit_cast<const ElfW(Dyn)*>(static_cast<std::uintptr_t>(info.dlpi_addr + ph.p_vaddr));
    for (; dyn->d_tag != DT_NULL; ++dyn) {
      if (dyn->d_tag == DT_TEXTREL) return true;
      if (dyn->d_tag == DT_FLAGS && (dyn->d_un.d_val & DF_TEXTREL) != 0) return true;
    }
  }
  return false;
}

std::size_t page_size() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

// Calls `visit(range, data)` for the whole pages of each read-only segment of each loaded object, under
// the loader's lock.
struct Walk {
  std::size_t page_size = 4096;
  void (*visit)(const PageRange&, void*) = nullptr;
  void* data = nullptr;
};

int walk_object(dl_phdr_info* info, size_t, void* data) {
  const auto& walk = *static_cast<const Walk*>(data);
  // The kernel's own page (vDSO) is not a file's.
  if (info->dlpi_name && std::strncmp(info->dlpi_name, "linux-", 6) == 0) return 0;
  if (has_text_relocations(*info)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0 || (ph.p_flags & PF_R) == 0) continue;
    // Only what the file holds: past p_filesz the loader maps zeroed memory.
    const std::size_t start = info->dlpi_addr + ph.p_vaddr;
    if (const auto range = whole_pages(start, start + ph.p_filesz, walk.page_size)) walk.visit(*range, walk.data);
  }
  return 0;
}

void walk_code_ranges(void (*visit)(const PageRange&, void*), void* data) {
  Walk walk{page_size(), visit, data};
  ::dl_iterate_phdr(walk_object, &walk);
}

bool release(const PageRange& range) {
  return ::madvise(std::bit_cast<void*>(static_cast<std::uintptr_t>(range.start)), range.end - range.start,
                   MADV_DONTNEED) == 0;
}

// A helper's ranges, gathered before any signal can come and read only by the handler afterwards. An
// engine helper maps a few dozen objects of two or three read-only segments each.
constexpr std::size_t kMaxHelperRanges = 512;
PageRange g_helper_ranges[kMaxHelperRanges];
std::size_t g_helper_range_count = 0;

void on_code_pages_signal(int) {
  const int saved = errno;
  for (std::size_t i = 0; i < g_helper_range_count; ++i) (void)release(g_helper_ranges[i]);
  errno = saved;
}

// The parent and the command name of one process, from /proc/<pid>/stat, which the kernel gives to any
// process of the same user (unlike its executable's link, which a helper that made itself undumpable
// hides). The name is in parentheses and may itself hold spaces and parentheses: it ends at the last ')'.
struct StatLine {
  pid_t parent = 0;
  std::string name;
};
std::optional<StatLine> read_stat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  long parent = 0;
  if (!(rest >> state >> parent)) return std::nullopt;
  return StatLine{static_cast<pid_t>(parent), line.substr(open + 1, close - open - 1)};
}

}  // namespace

std::optional<PageRange> whole_pages(std::size_t start, std::size_t end, std::size_t page_size) {
  if (page_size == 0 || end <= start) return std::nullopt;
  const std::size_t first = (start + page_size - 1) / page_size * page_size;
  const std::size_t last = end / page_size * page_size;
  if (last <= first) return std::nullopt;
  return PageRange{first, last};
}

std::size_t release_code_pages() {
  std::size_t released = 0;
  walk_code_ranges(
      [](const PageRange& range, void* data) {
        if (release(range)) *static_cast<std::size_t*>(data) += range.end - range.start;
      },
      &released);
  return released;
}

int code_pages_signal() { return SIGRTMIN + 5; }

void install_code_pages_handler() {
  g_helper_range_count = 0;
  walk_code_ranges(
      [](const PageRange& range, void*) {
        if (g_helper_range_count < kMaxHelperRanges) g_helper_ranges[g_helper_range_count++] = range;
      },
      nullptr);
  struct sigaction action {};
  action.sa_handler = on_code_pages_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  ::sigaction(code_pages_signal(), &action, nullptr);
}

std::vector<pid_t> descendants(pid_t root, const std::vector<ProcessLink>& links) {
  std::multimap<pid_t, pid_t> children;
  for (const ProcessLink& link : links) {
    if (link.pid != link.parent) children.emplace(link.parent, link.pid);
  }
  std::vector<pid_t> found;
  std::set<pid_t> seen{root};
  std::deque<pid_t> next{root};
  while (!next.empty()) {
    const pid_t parent = next.front();
    next.pop_front();
    const auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      if (!seen.insert(it->second).second) continue;
      found.push_back(it->second);
      next.push_back(it->second);
    }
  }
  return found;
}

std::size_t signal_code_pages_release(const std::string& helper_name) {
  // (called from the event loop: nothing here throws; a listing cut short tells fewer processes)
  std::vector<ProcessLink> links;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    pid_t pid = 0;
    const auto [rest, failure] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (failure != std::errc{} || rest != name.data() + name.size() || pid <= 0) continue;
    if (const auto stat = read_stat(pid)) links.push_back({pid, stat->parent});
  }
  const pid_t self = ::getpid();
  const std::vector<pid_t> below = descendants(self, links);
  const auto in_tree = [&](pid_t pid) {
    return pid == self || std::find(below.begin(), below.end(), pid) != below.end();
  };
  std::size_t told = 0;
  for (const pid_t pid : below) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) continue;
    // Checked once the descriptor holds the process: had the id gone to another process before, this
    // reads that one's line; if the process ends from here on, the signal goes nowhere.
    const auto stat = read_stat(pid);
    if (stat && stat->name == helper_name && in_tree(stat->parent) &&
        ::syscall(SYS_pidfd_send_signal, fd, code_pages_signal(), nullptr, 0) == 0) {
      ++told;
    }
    ::close(fd);
  }
  return told;
}

}  // namespace salvek::shell

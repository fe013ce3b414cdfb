#include "shell/file_pages.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>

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

struct Release {
  std::size_t page_size = 4096;
  std::size_t released = 0;
};

int release_object(dl_phdr_info* info, size_t, void* data) {
  auto& release = *static_cast<Release*>(data);
  // The kernel's own page (vDSO) is not a file's.
  if (info->dlpi_name && std::strncmp(info->dlpi_name, "linux-", 6) == 0) return 0;
  if (has_text_relocations(*info)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0 || (ph.p_flags & PF_R) == 0) continue;
    // Only what the file holds: past p_filesz the loader maps zeroed memory.
    const std::size_t start = info->dlpi_addr + ph.p_vaddr;
    const auto range = whole_pages(start, start + ph.p_filesz, release.page_size);
    if (!range) continue;
    if (::madvise(std::bit_cast<void*>(static_cast<std::uintptr_t>(range->start)), range->end - range->start,
                  MADV_DONTNEED) == 0) {
      release.released += range->end - range->start;
    }
  }
  return 0;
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
  Release release;
  if (const long size = ::sysconf(_SC_PAGESIZE); size > 0) release.page_size = static_cast<std::size_t>(size);
  ::dl_iterate_phdr(release_object, &release);
  return release.released;
}

}  // namespace salvek::shell

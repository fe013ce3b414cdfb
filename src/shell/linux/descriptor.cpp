/*
 * Ties a descriptor's close to its scope and moves whole buffers: writing repeats until nothing is
 * left, reading gathers the stream into one string.
 */
#include "shell/linux/descriptor.h"

#include <unistd.h>

#include <cerrno>

#include <fstream>
#include <sstream>

namespace salvek::shell {

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

bool Descriptor::close() {
  const int fd = fd_;
  // Cleared before closing, so the destructor cannot close a number that may already belong to
  // another file.
  fd_ = -1;
  return ::close(fd) == 0;
}

bool write_fully(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(out).str();
}

}  // namespace salvek::shell

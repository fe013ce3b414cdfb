// A file descriptor closed on every way out, and a whole small file read into memory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace salvek::shell {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }
  // Closes now; false when the close reported a late write error.
  bool close();

 private:
  int fd_;
};

// The bytes of the file at `path`, or none when it cannot be opened or read to its end.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace salvek::shell

// A file descriptor closed on every way out, a write that goes to its end, and a whole small file read
// into memory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// Writes all of `data` to `fd` (a write cut short by a signal goes on); false on an error.
bool write_fully(int fd, std::string_view data);

// The bytes of the file at `path`, or none when it cannot be opened or read to its end.
std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace salvek::shell

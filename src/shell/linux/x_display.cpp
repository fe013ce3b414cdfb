/*
 * Tests a display name by opening a connection and closing it at once. x_display_reachable splits
 * the name at its last colon, display_number checks the part after it, and the host part chooses
 * between connect_unix and connect_tcp. A malformed name gives the same false as a server that
 * does not answer.
 */
#include "shell/linux/x_display.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <optional>

namespace salvek::shell {
namespace {

bool connect_unix(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  // An abstract name starts with a zero byte and a file path ends with one, so either way one byte
  // of sun_path stays reserved.
  if (path.size() + offset >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // The length of an abstract name must be exact, since trailing zeros would count as part of it.
  // "/tmp/.X11-unix/X0" has 17 characters and takes 18 bytes in both forms.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return ok;
}

bool connect_tcp(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // A server far away must not hold the start for long.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return ok;
}

std::optional<int> display_number(std::string_view text) {
  const auto dot = text.find('.');
  const std::string_view number = text.substr(0, dot);
  int n = -1;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), n);
  // 59535 is the highest number whose port, 6000 + n, still fits in 65535. Comparing end refuses
  // trailing text such as "0x".
  if (error != std::errc{} || end != number.data() + number.size() || n < 0 || n > 59535) return std::nullopt;
  return n;
}

}  // namespace

bool x_display_reachable(std::string_view display, const std::string& socket_dir) {
  // The last colon is the separator, so "::1:0" gives host "::1" and display 0.
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  const auto number = display_number(display.substr(colon + 1));
  if (!number) return false;
  const std::string host(display.substr(0, colon));
  if (host.empty() || host == "unix") {
    const std::string path = socket_dir + "/X" + std::to_string(*number);
    return connect_unix(path, true) || connect_unix(path, false);
  }
  return connect_tcp(host, 6000 + *number);
}

}  // namespace salvek::shell

/*
 * Writes timestamped start-up marks to standard error, in test builds whose environment asks for
 * them.
 */
#include "shell/start_instants.h"

#ifdef SALVEK_TEST_HOOKS
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace salvek::shell {

void start_instant(std::string_view what, std::string_view detail) {
  // The environment is read once, at the first call; changing the variable later has no effect in
  // a running process.
  static const bool wanted = [] {
    const char* v = std::getenv("SALVEK_TEST_START_INSTANTS");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  if (!wanted) return;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::fprintf(stderr, "start-up: %.*s%s%.*s %.1f\n", static_cast<int>(what.size()), what.data(),
               detail.empty() ? "" : " ", static_cast<int>(detail.size()), detail.data(),
               static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6);
}

}  // namespace salvek::shell
#endif

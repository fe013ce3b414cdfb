#pragma once

#include <string_view>

namespace salvek::shell {

// Test builds with SALVEK_TEST_START_INSTANTS=1: one line "start-up: <what> [<detail>] <ms>" on standard error per
// instant of the start-up, the wall clock in milliseconds since the epoch (bench/startup_phases.mjs sets
// them against the process's start time). Other builds compile it to nothing.
#ifdef SALVEK_TEST_HOOKS
void start_instant(std::string_view what, std::string_view detail = {});
#else
inline void start_instant(std::string_view, std::string_view = {}) {}
#endif

}  // namespace salvek::shell

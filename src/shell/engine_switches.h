// The web engine's switches, the text the engine reads from QTWEBENGINE_CHROMIUM_FLAGS. Built here without
// Qt so that the host's tests can read the list.
#pragma once

#include <string>
#include <string_view>

namespace salvek::shell {

// `software`: the engine composites in software (no GPU process, no GL stack in the host). `appended`:
// switches that follow ours (test builds only: the benchmark weighs one against the list); where a switch
// is repeated the engine keeps its last value.
std::string engine_switches(bool software, std::string_view appended = {});

}  // namespace salvek::shell

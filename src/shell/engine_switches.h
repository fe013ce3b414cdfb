// The web engine's switches, the text the engine reads from QTWEBENGINE_CHROMIUM_FLAGS. Built here without
// Qt so that the host's tests can read the list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace salvek::shell {

// `software`: the engine composites in software (no GPU process, no GL stack in the host). `appended`:
// switches that follow ours (test builds only: the benchmark weighs one against the list); where a switch
// is repeated the engine keeps its last value.
std::string engine_switches(bool software, std::string_view appended = {});

// The helper program the engine's processes run instead of its own, for the program at `program`: the
// first of `folders` (relative to the program's folder: beside it in a build, the install's helper folder
// once installed) that holds an executable regular file named `name`. None when no folder does: the
// engine then runs its own helper.
std::optional<std::filesystem::path> find_engine_helper(const std::filesystem::path& program,
                                                        const std::vector<std::filesystem::path>& folders,
                                                        std::string_view name);

}  // namespace salvek::shell

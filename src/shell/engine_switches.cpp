#include "shell/engine_switches.h"

#include <unistd.h>

namespace salvek::shell {
namespace {

// Hidden widget pages must keep ticking: no timer throttling, no renderer backgrounding. All seven pages
// are one site, so one renderer serves them (about 40 MiB less than one renderer per window). The pages'
// few short tones are mixed by the audio service inside the host rather than in a process of its own
// (about 8 MiB less once the first tone has played). The pages' script is small and mostly still, so V8
// runs it without its optimizing compilers (lite mode: about 8 MiB less in the renderer, no more script time
// measured); lite mode has no WebAssembly, which the pages never use, and saying so keeps V8 from warning
// on every start.
constexpr std::string_view kSwitches =
    "--disable-background-timer-throttling --disable-renderer-backgrounding "
    "--disable-backgrounding-occluded-windows --process-per-site "
    "--disable-features=AudioServiceOutOfProcess --js-flags=--lite-mode,--no-expose-wasm";
// The windows are small and mostly still, so the engine composites in software.
constexpr std::string_view kSoftwareSwitches = " --disable-gpu";

}  // namespace

std::string engine_switches(bool software, std::string_view appended) {
  std::string switches(kSwitches);
  if (software) switches += kSoftwareSwitches;
  if (!appended.empty()) {
    switches += ' ';
    switches += appended;
  }
  return switches;
}

std::optional<std::filesystem::path> find_engine_helper(const std::filesystem::path& program,
                                                        const std::vector<std::filesystem::path>& folders,
                                                        std::string_view name) {
  for (const auto& folder : folders) {
    const auto helper = (program.parent_path() / folder / name).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_regular_file(helper, error) && ::access(helper.c_str(), X_OK) == 0) return helper;
  }
  return std::nullopt;
}

}  // namespace salvek::shell

/*
 * Shared command helpers that compare a window label, word the missing-state refusal and turn a
 * status into a reply.
 */
#include "commands/command.h"
#include "commands/window_labels.h"

namespace salvek::commands {

shell::Status ensure_main_window(std::string_view window_label) {
  if (window_label == labels::kMain) return {};
  return shell::make_error(kMainWindowOnlyText);
}

std::string missing_state_text(std::string_view state, std::string_view command) {
  std::string out = "state `";
  out += state;
  out += "` is not registered, so command `";
  out += command;
  out += "` cannot run";
  return out;
}

// The status is moved only on the failure path, after the test has read it.
shell::Result<shell::Json> null_reply(shell::Status status) {
  if (status) return shell::Json(nullptr);
  return shell::make_error(error_to_string(std::move(status)));
}

}  // namespace salvek::commands

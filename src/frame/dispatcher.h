// The application's one handler for its own commands.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace salvek::frame {

inline constexpr const char* kMainWindowOnlyText = "This command is restricted to the main window";

// Reads the command's inputs, runs its body and sends exactly one reply. True for each of the
// application's command names, false (no reply sent) for any other name.
bool dispatch_command(const shell::AppPtr& app, shell::CommandRequest request);

// The adapter the shell calls for every request without a module prefix.
bool call_command_dispatcher(const shell::AppPtr& app, shell::CommandRequest request);

// Success only for the label "main", byte for byte.
shell::Status ensure_main_window(std::string_view window_label);

// The display text of a failed window operation, query or event emission.
inline std::string error_to_string(shell::Error error) { return std::move(error.text); }
template <class T>
std::string error_to_string(shell::Result<T>&& failed) {
  return failed.error();
}

// The text for a shared state that start-up did not register: names the state and the command.
std::string missing_state_text(std::string_view state, std::string_view command);

}  // namespace salvek::frame

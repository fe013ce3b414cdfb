// The final-pause state of the prayer screen: when the session ends, when a temporary unlock ends, and
// the focus lock that keeps the main window up while the screen is taken over.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "shell/guarded.h"
#include "shell/shell.h"

namespace salvek::focus {

enum class FinalPausePhase { Idle, Focus, Pause };

struct FinalPause {
  int64_t end_ms = 0;
  int64_t pause_until_ms = 0;
  FinalPausePhase phase = FinalPausePhase::Idle;
  bool dismissed = false;
};

struct FinalPauseState {
  std::shared_ptr<shell::Guarded<FinalPause>> final_pause;
  std::shared_ptr<std::atomic<bool>> focus_lock;
};

// Creates the state (all zero, lock off) and starts the detached final-focus watcher; ends the process
// when the thread cannot be started.
FinalPauseState make_final_pause_state(shell::AppPtr app);

// Marks the running pause dismissed and hides the pause window (a missing window is no error). Shared by
// the `hide_final_pause` command and the pause window's close request.
shell::Status hide_final_pause(const shell::AppPtr& app);

// True while the prayer screen holds the focus lock (false before the state is registered). This is how
// the frame and the commands reach the lock.
bool is_focus_locked(const shell::AppPtr& app);

// One pass of the watcher.
void run_final_pause_tick(const shell::AppPtr& app, const FinalPauseState& state);

}  // namespace salvek::focus

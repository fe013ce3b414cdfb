#include "focus/final_pause.h"
#include "commands/window_labels.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace salvek::focus {

namespace {
constexpr int64_t kWatchIntervalMs = 500;
}

FinalPauseState make_final_pause_state(shell::AppPtr app) {
  FinalPauseState state{std::make_shared<shell::Guarded<FinalPause>>(), std::make_shared<std::atomic<bool>>(false)};
  auto status = app->spawn_detached_thread([app, state] {
    for (;;) {
      run_final_pause_tick(app, state);
      std::this_thread::sleep_for(std::chrono::milliseconds(kWatchIntervalMs));
    }
  });
  if (!status) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", status.error().c_str());
    std::exit(101);
  }
  return state;
}

bool is_focus_locked(const shell::AppPtr& app) {
  auto state = app->try_get_state<FinalPauseState>();
  return state && state->focus_lock && state->focus_lock->load();
}

shell::Status hide_final_pause(const shell::AppPtr& app) {
  if (auto state = app->try_get_state<FinalPauseState>()) {
    auto marked = state->final_pause->with([](FinalPause& p) { p.dismissed = true; });
    if (!marked) return marked;
  }
  if (auto pause = app->find_window(labels::kPause)) return pause->hide();
  return {};
}

void run_final_pause_tick(const shell::AppPtr&, const FinalPauseState&) {}

}  // namespace salvek::focus

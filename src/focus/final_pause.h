// The final focus of the prayer screen: while it runs the host, not the page, holds the desktop.
//
// The main page hands over two instants (`sync_final_focus`): when the session ends and, during a
// temporary unlock, when the unlock ends. From them and the wall clock one phase follows:
//   FinalFocus  main shown, restored, on top, full screen, focused; widgets hidden; focus lock set
//   Paused      main out of full screen and on top, hidden; the pause countdown shown unless dismissed
//   Idle        main out of full screen and on top, shown
// While the desktop is held (or a phase is still to apply) a watcher thread checks every 500 ms and posts
// the change of phase to the main thread, where every window operation runs; otherwise it sleeps until a
// command hands over instants. A failed apply stores `Unapplied`, which no clock ever computes, so the next
// pass applies again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "shell/guarded.h"
#include "shell/shell.h"
#include "shell/wakeup.h"

namespace salvek::focus {

enum class FinalPausePhase : uint8_t { Idle = 0, Paused = 1, FinalFocus = 2, Unapplied = 255 };

struct FinalPause {
  int64_t end_ms = 0;                             // end of the session, ms since the epoch; 0 = none
  int64_t pause_until_ms = 0;                     // end of the running unlock; 0 = none; never after end_ms
  FinalPausePhase phase = FinalPausePhase::Idle;  // the phase last applied to the windows
  bool dismissed = false;                         // the user hid the pause window during this unlock
  // Steady-clock instants (App::steady_ms) for the main page's grace while the desktop is held.
  std::optional<int64_t> main_page_lost_at = std::nullopt;    // lost while held, not loaded since
  std::optional<int64_t> main_page_loaded_at = std::nullopt;  // loaded, and not stated what it holds since
};

// A show of a window beside the prayer screen, carried out later; its failure is its text.
using HeldShow = std::function<shell::Status(const shell::AppPtr&)>;

// The shows asked for while the desktop was held, the latest per window label, carried out when the hold
// ends. Written and read on the main thread; the lock only keeps a test's thread honest.
struct HeldShows {
  std::mutex mutex;
  std::map<std::string, HeldShow, std::less<>> by_window;
};

struct FinalPauseState {
  std::shared_ptr<shell::Guarded<FinalPause>> final_pause;
  // True exactly while the phase last applied is FinalFocus; written only by the apply.
  std::shared_ptr<std::atomic<bool>> focus_lock;
  // Rung when instants are handed over, so a sleeping watcher starts its checks.
  std::shared_ptr<shell::Wakeup> wakeup = std::make_shared<shell::Wakeup>();
  // Called on the main thread when the lock turns on (the main page's liveness questions start at once).
  std::shared_ptr<std::function<void()>> on_hold_began = std::make_shared<std::function<void()>>();
  // What was to show beside the prayer screen while it held the desktop.
  std::shared_ptr<HeldShows> held_shows = std::make_shared<HeldShows>();
};

// Nothing held, lock clear; the watcher is not started.
FinalPauseState new_final_pause_state();

// Creates the state and starts the detached watcher; ends the process when the thread cannot start.
FinalPauseState make_final_pause_state(const shell::AppPtr& app);

// True when a FinalPauseState is registered and its lock is set. Takes no lock.
bool is_focus_locked(const shell::AppPtr& app);

// While the desktop is held nothing stands beside the prayer screen, whoever asks. A show of `window` (a
// widget, the checkpoint, the go hint, the bubble) asked for meanwhile is kept, replacing the one kept for
// that window, and carried out when the hold ends (`show` then applies its own rule once more); the call
// then returns true. Otherwise it returns false and the caller shows the window now. Main thread only.
bool defer_show_while_held(const shell::AppPtr& app, std::string_view window, HeldShow show);
// A hide of `window` was asked for: a show kept for it is dropped (the hide itself runs at once).
void drop_held_show(const shell::AppPtr& app, std::string_view window);
// Carries out the kept shows and forgets them: the widgets first, then the checkpoint, then what is placed
// beside a widget (go hint, bubble). A failure is one line on standard error.
void run_held_shows(const shell::AppPtr& app, const FinalPauseState& state);

// ---- the pure rules ----

// Idle from end_ms on (so an end of 0 is always Idle); Paused while both instants are ahead; else
// FinalFocus. Never Unapplied.
FinalPausePhase final_pause_phase(int64_t now_ms, int64_t end_ms, int64_t pause_until_ms);

// Whether the watcher checks at `now`: a phase other than Idle applied (or failed to apply), or the clock's
// phase not Idle.
bool final_pause_watched(const FinalPause& p, int64_t now_ms);

// How far ahead the host lets a page hold the desktop, whatever it asks for.
inline constexpr int64_t kMaxSessionAheadMs = 6LL * 60 * 60 * 1000;
inline constexpr int64_t kMaxUnlockAheadMs = (5LL * 60 + 10) * 1000;

struct FinalFocusInstants {
  int64_t end_ms = 0;
  int64_t pause_until_ms = 0;
  bool operator==(const FinalFocusInstants&) const = default;
};

// The instants `sync_final_focus` stores for a request: values at or below 0 are 0; the session end at
// most kMaxSessionAheadMs and the unlock end at most kMaxUnlockAheadMs after now; the unlock never after
// the end. A request beyond a limit never moves a running instant later than it is stored (resending
// the same over-long request neither extends the hold nor counts as a new unlock).
FinalFocusInstants clamp_final_focus_request(int64_t end_ms, int64_t pause_until_ms, int64_t now_ms,
                                             const FinalPause& stored);

// ---- the machine ----

// The check: computes the phase and, when it differs from the one applied, posts the apply to the main
// thread. Stores nothing. The watcher and the commands run it.
shell::Status request_final_pause_sync(const shell::AppPtr& app, const FinalPauseState& state);

// Drives the windows into the phase of the clock, on the main thread only.
shell::Status apply_final_pause_phase(const shell::AppPtr& app, const FinalPauseState& state);

// The posted task: the apply, and on its failure `Unapplied` plus one line on standard error.
void apply_final_focus_on_main_thread(const shell::AppPtr& app, const FinalPauseState& state);

// How long the main page may take, while the desktop is held, to come back after a loss and, once
// loaded, to state what it holds (its first sync after every load does).
inline constexpr int64_t kMainPageGraceMs = 5000;

// One pass of the watcher: releases a hold whose main page stayed lost, or did not re-assert it after a
// load, past the grace; then the check.
void run_final_focus_pass(const shell::AppPtr& app, const FinalPauseState& state);

// The watcher's body: a pass at once, then one after every 500 ms while watched, else after the next
// ring; never returns.
[[noreturn]] void run_final_focus_loop(const shell::AppPtr& app, const FinalPauseState& state);

// The main page crashed or failed to load. While the desktop is held the time of the loss is kept for
// the watcher's grace (the page itself is reloaded by the recovery rule, as every page is).
void on_main_page_lost(const shell::AppPtr& app);
// The main page loaded: the loss is over, and the page's next sync must state what it holds.
void on_main_page_loaded(const shell::AppPtr& app);

// ---- the commands ----

// The main-window guard is the dispatcher's (the command's row), applied before this runs.
shell::Status sync_final_focus(const shell::AppPtr& app, const FinalPauseState& state, int64_t end_ms,
                               int64_t pause_until_ms);
shell::Result<shell::Json> get_final_pause(const shell::AppPtr& app, const FinalPauseState& state);
shell::Status return_final_pause(const shell::AppPtr& app, const FinalPauseState& state);

// Marks the running pause dismissed and hides the pause window (a missing window is no error). Shared by
// the `hide_final_pause` command and the pause window's close request.
shell::Status hide_final_pause(const shell::AppPtr& app);

// {"active", "endMs", "pauseUntilMs"} and {"atMs"}, in that key order.
std::string serialize_final_pause_status(bool active, int64_t end_ms, int64_t pause_until_ms);
std::string serialize_final_pause_returned(int64_t at_ms);

}  // namespace salvek::focus

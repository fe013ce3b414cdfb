/*
 * Decides from two stored instants and the wall clock whether the main window holds the desktop,
 * and drives the windows to match. Commands store the instants under a lock and ring the watcher;
 * they and the watcher then compare the clock's phase with the one last applied and post an apply
 * to the main thread when the two differ. The apply records the phase, sets or clears the focus
 * lock and moves the windows. Shows asked for during a hold are kept per window and run once the
 * lock is clear again. A failed apply is marked so that a later check tries again.
 */
#include "focus/final_pause.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/host_events.h"
#include "commands/window_labels.h"
#include "focus/placement.h"
#include "focus/widget_commands.h"

namespace salvek::focus {

using shell::AppPtr;
using shell::Json;
using shell::make_error;
using shell::Result;
using shell::Status;

namespace {

// Also roughly how late the end of a session or an unlock may be noticed, as no command announces
// it.
constexpr int64_t kWatchIntervalMs = 500;
// With nothing held the watcher waits for a ring; this bound only limits how long it never reads the clock.
constexpr int64_t kUnwatchedSleepMs = 60LL * 60 * 1000;

// Adds without signed overflow, which would be undefined. A sum too large becomes the largest
// value (max - 10 plus 100 gives max); one too small becomes 0, which as an instant means none.
int64_t saturating_add(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<int64_t>::max() : 0;
  return out;
}

// An instant the page asked for, limited to `limit` ms after now. Past the limit, an instant already
// stored and still ahead is kept as it is (a resend must not push it on).
int64_t limit_ahead(int64_t requested, int64_t now_ms, int64_t limit, int64_t stored) {
  // With now 1,000,000 and a limit of 310,000 the cap is 1,310,000, so a request for 9,000,000 is
  // stored as that. The same request at 1,100,000 has a cap of 1,410,000, but the stored 1,310,000
  // is still ahead and stays.
  const int64_t cap = saturating_add(now_ms, limit);
  if (requested <= cap) return requested;
  // The stored instant can lie past the cap when the clock was set back since; the cap then wins,
  // so the limit holds in that case too.
  if (stored > now_ms) return std::min(stored, cap);
  return cap;
}

// Hides a window when it exists; failures do not matter to the caller.
void hide_if_present(const AppPtr& app, std::string_view label) {
  if (auto w = app->find_window(label)) (void)w->hide();
}

// Runs the operations in order; the first failure ends the run and is the result.
template <class... Ops>
Status in_order(Ops&&... ops) {
  // A default Status is a success. The && fold stops at the first operation that fails, so
  // `result` holds that failure and later operations do not run.
  Status result;
  ((result = ops(), result.ok()) && ...);
  return result;
}

// The window sequence of a phase just entered (the pause window already hidden outside Paused).
Status drive_windows(const AppPtr& app, FinalPausePhase phase, bool dismissed);

}  // namespace

FinalPauseState new_final_pause_state() {
  // The remaining members come from their defaults in the struct. All are shared pointers, so
  // copies of the state work on the same objects.
  return FinalPauseState{std::make_shared<shell::Guarded<FinalPause>>(), std::make_shared<std::atomic<bool>>(false)};
}

FinalPauseState make_final_pause_state(const AppPtr& app) {
  FinalPauseState state = new_final_pause_state();
  // The thread takes copies of `app` and `state`, so it does not rely on the caller's variables
  // outliving it.
  auto status = app->spawn_detached_thread([app, state] { run_final_focus_loop(app, state); });
  if (!status) {
    std::fprintf(stderr, "failed to spawn thread: %s\n", status.error().c_str());
    std::exit(101);
  }
  return state;
}

// Answers for the phase last applied, not for the clock: after a session's end it stays true until
// the posted apply has run.
bool is_focus_locked(const AppPtr& app) {
  auto state = app->try_get_state<FinalPauseState>();
  return state && state->focus_lock && state->focus_lock->load();
}

bool defer_show_while_held(const AppPtr& app, std::string_view window, HeldShow show) {
  auto state = app->try_get_state<FinalPauseState>();
  // Without a registered state, or with the lock clear, nothing is kept and the caller must show
  // the window itself.
  if (!state || !state->focus_lock || !state->focus_lock->load() || !state->held_shows) return false;
  const std::lock_guard lock(state->held_shows->mutex);
  state->held_shows->by_window.insert_or_assign(std::string(window), std::move(show));
  return true;
}

namespace {

// The windows that stood beside the screen when the hold began come back at its end, unless their page
// withdrew them meanwhile (or asked for them anew, which replaces this). The go hint is left to its page:
// it shows only while the ring's button is held, which the screen ends.
void keep_what_stood_beside(const AppPtr& app, const FinalPauseState& state) {
  if (!state.held_shows) return;
  // A missing window, or one whose visibility cannot be read, counts as not shown and is not
  // brought back.
  const auto shown = [&](const char* label) {
    auto w = app->find_window(label);
    if (!w) return false;
    auto visible = w->is_visible();
    return visible && visible.value();
  };
  const auto widget_again = [](const char* label) {
    // The window is looked up again when the hold ends, and one that is gone by then is no
    // failure. Capturing the bare pointer works because the labels are constants.
    return [label](const AppPtr& a) -> Status {
      auto w = a->find_window(label);
      return w ? present_widget(a, *w) : Status{};
    };
  };
  std::vector<std::pair<const char*, HeldShow>> kept;
  for (const char* label : {labels::kRing, labels::kStrict})
    if (shown(label)) kept.emplace_back(label, widget_again(label));
  if (shown(labels::kCheckpoint))
    kept.emplace_back(labels::kCheckpoint, [](const AppPtr& a) { return set_ring_checkpoint(a, true); });
  if (shown(labels::kCoaching)) {
    kept.emplace_back(labels::kCoaching, [](const AppPtr& a) {
      auto ring = a->find_window(labels::kRing);
      auto ring_visible = ring ? ring->is_visible() : shell::Result<bool>(false);
      // The variant is settled when the bubble returns, not when the hold begins: `run_held_shows`
      // has handled the ring by then, so its visibility tells which widget the bubble stands
      // beside.
      const bool beside_ring = ring_visible && ring_visible.value();
      return set_coaching_bubble(a, beside_ring ? "ring" : "classic", true, std::nullopt);
    });
  }
  const std::lock_guard lock(state.held_shows->mutex);
  // `try_emplace` leaves an existing entry alone, so a show the page has asked for since the lock
  // was set wins over this one.
  for (auto& [label, show] : kept) state.held_shows->by_window.try_emplace(label, std::move(show));
}

}  // namespace

// Without this, a window its page hid during the hold would come back when the hold ends.
void drop_held_show(const AppPtr& app, std::string_view window) {
  auto state = app->try_get_state<FinalPauseState>();
  if (!state || !state->held_shows) return;
  const std::lock_guard lock(state->held_shows->mutex);
  if (auto it = state->held_shows->by_window.find(window); it != state->held_shows->by_window.end())
    state->held_shows->by_window.erase(it);
}

void run_held_shows(const AppPtr& app, const FinalPauseState& state) {
  if (!state.held_shows) return;
  std::map<std::string, HeldShow, std::less<>> kept;
  {
    const std::lock_guard lock(state.held_shows->mutex);
    // The shows are taken out under the lock and run after it is released. A show that kept or
    // dropped another one would otherwise lock the same non-recursive mutex twice.
    kept.swap(state.held_shows->by_window);
  }
  // Only labels in this list are run; a kept show under any other label is discarded with `kept`.
  // A window that newly uses `defer_show_while_held` must be added here, after the ones it is
  // placed beside.
  for (const char* label : {labels::kRing, labels::kStrict, labels::kCheckpoint, labels::kGoHint, labels::kCoaching}) {
    auto it = kept.find(std::string_view(label));
    if (it == kept.end() || !it->second) continue;
    if (auto shown = it->second(app); !shown)
      std::fprintf(stderr, "final focus: %s after the hold: %s\n", label, shown.error().c_str());
  }
}

// With an end of 10,000 and an unlock until 4,000: 3,999 is Paused, 4,000 is FinalFocus and 10,000
// is Idle. The end is tested first, so an unlock cannot outlast its session.
FinalPausePhase final_pause_phase(int64_t now_ms, int64_t end_ms, int64_t pause_until_ms) {
  if (now_ms >= end_ms) return FinalPausePhase::Idle;
  if (now_ms < pause_until_ms) return FinalPausePhase::Paused;
  return FinalPausePhase::FinalFocus;
}

// The first half covers a session that is over by the clock while its windows are still to be
// released; the second covers instants stored but not yet applied.
bool final_pause_watched(const FinalPause& p, int64_t now_ms) {
  return p.phase != FinalPausePhase::Idle ||
         final_pause_phase(now_ms, p.end_ms, p.pause_until_ms) != FinalPausePhase::Idle;
}

FinalFocusInstants clamp_final_focus_request(int64_t end_ms, int64_t pause_until_ms, int64_t now_ms,
                                             const FinalPause& stored) {
  FinalFocusInstants out;
  out.end_ms = end_ms > 0 ? limit_ahead(end_ms, now_ms, kMaxSessionAheadMs, stored.end_ms) : 0;
  const int64_t pause =
      pause_until_ms > 0 ? limit_ahead(pause_until_ms, now_ms, kMaxUnlockAheadMs, stored.pause_until_ms) : 0;
  // An unlock without a session becomes 0 here, and one past the end is cut to it: an end of
  // 50,000 with an unlock until 80,000 stores 50,000 for both.
  out.pause_until_ms = std::min(pause, out.end_ms);
  return out;
}

// ---- the machine ----

Status request_final_pause_sync(const AppPtr& app, const FinalPauseState& state) {
  auto differs = state.final_pause->with(
      [&](FinalPause& p) { return final_pause_phase(app->now_unix_ms(), p.end_ms, p.pause_until_ms) != p.phase; });
  if (!differs) return make_error(differs.error());
  if (!differs.value()) return {};
  // The task works out the phase afresh when it runs, so a second task posted before the first has
  // run finds nothing left to do.
  return app->run_on_main_thread([app, state] { apply_final_focus_on_main_thread(app, state); });
}

Status apply_final_pause_phase(const AppPtr& app, const FinalPauseState& state) {
  struct Change {
    bool needed = false;
    FinalPausePhase phase = FinalPausePhase::Idle;
    bool dismissed = false;
  };
  // The phase is computed and recorded under one lock, so a sync from another thread falls wholly
  // before or after it. The window calls below run without the lock.
  auto change = state.final_pause->with([&](FinalPause& p) {
    const int64_t now = app->now_unix_ms();
    const FinalPausePhase phase = final_pause_phase(now, p.end_ms, p.pause_until_ms);
    if (phase == p.phase) return Change{};
    p.phase = phase;
    // Clearing the instants makes the end final: a clock set back afterwards cannot bring the
    // finished session to life again.
    if (now >= p.end_ms) {
      p.end_ms = 0;
      p.pause_until_ms = 0;
      p.main_page_lost_at.reset();
    }
    return Change{true, phase, p.dismissed};
  });
  if (!change) return make_error(change.error());
  if (!change.value().needed) return {};
  const FinalPausePhase phase = change.value().phase;

  // The lock changes before any window does, so a show asked for from here on is deferred, and
  // before the kept shows run, so they are not deferred again. The old value marks the edges: a
  // retry after a failed entry finds the lock already set and does not note the windows a second
  // time.
  const bool was_locked = state.focus_lock->exchange(phase == FinalPausePhase::FinalFocus);
  if (!was_locked && phase == FinalPausePhase::FinalFocus && state.on_hold_began && *state.on_hold_began)
    (*state.on_hold_began)();
  if (phase != FinalPausePhase::Paused) hide_if_present(app, labels::kPause);

  // Must come before `drive_windows`, which hides the very windows whose visibility is read here.
  if (!was_locked && phase == FinalPausePhase::FinalFocus) keep_what_stood_beside(app, state);
  // The result is held back rather than returned at once, so the kept shows run even when a window
  // operation failed.
  Status applied = drive_windows(app, phase, change.value().dismissed);
  // The hold is over: what was asked to show beside the screen meanwhile shows now, where still due.
  if (was_locked && phase != FinalPausePhase::FinalFocus) run_held_shows(app, state);
  return applied;
}

namespace {

Status drive_windows(const AppPtr& app, FinalPausePhase phase, bool dismissed) {
  auto main = app->find_window(labels::kMain);
  if (!main) return make_error("main window not found");

  switch (phase) {
    case FinalPausePhase::FinalFocus:
      // Every window that could stand beside the prayer screen goes, the go hint included; what was
      // shown comes back when the hold ends, if its page still wants it then.
      for (const char* label :
           {labels::kRing, labels::kStrict, labels::kCheckpoint, labels::kCoaching, labels::kGoHint})
        hide_if_present(app, label);
      (void)move_to_user_monitor(app, *main);
      // The move to the user's monitor comes before full screen, which fills the monitor the
      // window is on. A failure in this chain leads to `Unapplied`, and the whole sequence runs
      // again on a later check.
      return in_order([&] { return main->show(); }, [&] { return main->unminimize(); },
                      [&] { return main->set_always_on_top(true); }, [&] { return main->set_fullscreen(true); },
                      [&] { return main->set_focus(); });
    case FinalPausePhase::Paused: {
      auto hidden = in_order([&] { return main->set_fullscreen(false); },
                             [&] { return main->set_always_on_top(false); }, [&] { return main->hide(); });
      // A dismissed pause still hides the main window; only the countdown stays away.
      if (!hidden || dismissed) return hidden;
      if (auto pause = app->find_window(labels::kPause)) {
        (void)keep_widget_on_screens(app, *pause);
        return pause->show();
      }
      return {};
    }
    // `final_pause_phase` does not return Unapplied; it is listed to complete the switch and would
    // release the desktop like Idle.
    case FinalPausePhase::Idle:
    case FinalPausePhase::Unapplied:
      break;
  }
  return in_order([&] { return main->set_fullscreen(false); }, [&] { return main->set_always_on_top(false); },
                  [&] { return main->show(); });
}

}  // namespace

void apply_final_focus_on_main_thread(const AppPtr& app, const FinalPauseState& state) {
  // `Unapplied` differs from every computed phase, and `final_pause_watched` counts it as watched,
  // so the watcher keeps its short interval and posts another try.
  auto applied = apply_final_pause_phase(app, state);
  if (applied) return;
  (void)state.final_pause->with([](FinalPause& p) { p.phase = FinalPausePhase::Unapplied; });
  std::fprintf(stderr, "final focus: %s\n", applied.error().c_str());
}

void run_final_focus_pass(const AppPtr& app, const FinalPauseState& state) {
  enum class Release { None, Lost, NotReasserted };
  auto released = state.final_pause->with([&](FinalPause& p) {
    // The grace is measured on the steady clock, so setting the wall clock neither shortens nor
    // stretches it.
    const int64_t steady = app->steady_ms();
    const bool lost_too_long = p.main_page_lost_at && steady - *p.main_page_lost_at >= kMainPageGraceMs;
    const bool silent_too_long = p.main_page_loaded_at && steady - *p.main_page_loaded_at >= kMainPageGraceMs;
    if (!lost_too_long && !silent_too_long) return Release::None;
    // Both marks go even when nothing is held. A page loaded at 1,000 with no session has its mark
    // removed by a pass at 6,000, so the old load cannot end a hold that starts later.
    p.main_page_lost_at.reset();
    p.main_page_loaded_at.reset();
    if (final_pause_phase(app->now_unix_ms(), p.end_ms, p.pause_until_ms) == FinalPausePhase::Idle)
      return Release::None;
    // Zero instants make the clock's phase Idle, and the check at the end of this pass then posts
    // the release of the windows.
    p.end_ms = 0;
    p.pause_until_ms = 0;
    return lost_too_long ? Release::Lost : Release::NotReasserted;
  });
  if (released && released.value() == Release::Lost) {
    std::fprintf(stderr, "final focus: the main page did not come back; the desktop is released\n");
  } else if (released && released.value() == Release::NotReasserted) {
    std::fprintf(stderr, "final focus: the reloaded main page holds no screen; the desktop is released\n");
  }
  (void)request_final_pause_sync(app, state);
}

void run_final_focus_loop(const AppPtr& app, const FinalPauseState& state) {
  for (;;) {
    run_final_focus_pass(app, state);
    auto watched = state.final_pause->with([&](FinalPause& p) { return final_pause_watched(p, app->now_unix_ms()); });
    // A failed read of the state counts as watched, so the loop falls back to the short interval
    // rather than sleeping for an hour.
    state.wakeup->sleep(std::nullopt, watched && !watched.value() ? kUnwatchedSleepMs : kWatchIntervalMs);
  }
}

void on_main_page_lost(const AppPtr& app) {
  auto state = app->try_get_state<FinalPauseState>();
  if (!state) return;
  (void)state->final_pause->with([&](FinalPause& p) {
    // Dropped even while nothing is held: a lost page can no longer be expected to state what it
    // holds.
    p.main_page_loaded_at.reset();
    if (final_pause_phase(app->now_unix_ms(), p.end_ms, p.pause_until_ms) == FinalPausePhase::Idle) return;
    // The first loss counts. Further losses with no load between them must not restart the grace,
    // or a page that keeps failing would hold the desktop on.
    if (p.main_page_lost_at) return;
    p.main_page_lost_at = app->steady_ms();
    std::fprintf(stderr, "final focus: the main page was lost; reloading it\n");
  });
}

void on_main_page_loaded(const AppPtr& app) {
  auto state = app->try_get_state<FinalPauseState>();
  if (!state) return;
  (void)state->final_pause->with([&](FinalPause& p) {
    p.main_page_lost_at.reset();
    // Set with or without a hold; the page's next sync clears it, or the watcher does once the
    // grace has run out.
    p.main_page_loaded_at = app->steady_ms();
  });
}

// ---- the commands ----

Status sync_final_focus(const AppPtr& app, const FinalPauseState& state, int64_t end_ms, int64_t pause_until_ms) {
  auto stored = state.final_pause->with([&](FinalPause& p) {
    // The limits depend on the stored instants, so they are applied under the same lock that
    // replaces those.
    const FinalFocusInstants next = clamp_final_focus_request(end_ms, pause_until_ms, app->now_unix_ms(), p);
    // A different unlock end counts as a new unlock and may show the countdown again; resending
    // the same one leaves the user's dismissal in place.
    if (next.pause_until_ms != p.pause_until_ms) p.dismissed = false;
    p.main_page_loaded_at.reset();  // the page has stated what it holds
    p.end_ms = next.end_ms;
    p.pause_until_ms = next.pause_until_ms;
  });
  if (!stored) return stored;
  // Rung before the check, so the watcher is awake to try again should posting the apply fail.
  state.wakeup->ring();
  return request_final_pause_sync(app, state);
}

Result<Json> get_final_pause(const AppPtr& app, const FinalPauseState& state) {
  auto status = state.final_pause->with([&](FinalPause& p) {
    const int64_t now = app->now_unix_ms();
    // Taken from the instants and the clock, not from the applied phase, so the answer may run
    // slightly ahead of the windows.
    const bool active = now < p.pause_until_ms && now < p.end_ms;
    return serialize_final_pause_status(active, p.end_ms, p.pause_until_ms);
  });
  if (!status) return make_error(status.error());
  return Json::parse(status.value());
}

Status return_final_pause(const AppPtr& app, const FinalPauseState& state) {
  const int64_t now = app->now_unix_ms();
  auto running = state.final_pause->with([&](FinalPause& p) -> std::optional<int64_t> {
    if (now < p.end_ms && now < p.pause_until_ms) return p.pause_until_ms;
    return std::nullopt;
  });
  if (!running) return make_error(running.error());
  // No unlock is running, perhaps because it has just ended: a success, and the main page is told
  // nothing.
  if (!running.value()) return {};
  // The main page learns of the return first: when it cannot be told, the unlock stays as it is and
  // the user can press return again.
  const Json returned = Json::parse(serialize_final_pause_returned(now));
  if (auto sent = app->emit_to_window(labels::kMain, std::string(events::kFinalPauseReturnedEvent), returned); !sent)
    return sent;
  const int64_t seen = *running.value();
  auto cleared = state.final_pause->with([&](FinalPause& p) {
    // The lock was free while the event was sent, so a sync may have stored another unlock. If
    // 70,000 was seen and 90,000 is stored now, the newer one stays.
    if (p.pause_until_ms == seen) p.pause_until_ms = 0;
  });
  if (!cleared) return cleared;
  return request_final_pause_sync(app, state);
}

Status hide_final_pause(const AppPtr& app) {
  if (auto state = app->try_get_state<FinalPauseState>()) {
    // Marked before the window is hidden, so the dismissal stands even if the hide fails. Without
    // a registered state the window is still hidden.
    auto marked = state->final_pause->with([](FinalPause& p) { p.dismissed = true; });
    if (!marked) return marked;
  }
  if (auto pause = app->find_window(labels::kPause)) return pause->hide();
  return {};
}

std::string serialize_final_pause_status(bool active, int64_t end_ms, int64_t pause_until_ms) {
  // `ordered_json` writes keys in the order they are added, so the order of these lines is the
  // order in the text.
  nlohmann::ordered_json out;
  out["active"] = active;
  out["endMs"] = end_ms;
  out["pauseUntilMs"] = pause_until_ms;
  return out.dump();
}

std::string serialize_final_pause_returned(int64_t at_ms) {
  nlohmann::ordered_json out;
  out["atMs"] = at_ms;
  return out.dump();
}

}  // namespace salvek::focus

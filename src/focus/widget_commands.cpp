/*
 * Carries out the commands that show and hide the widgets, the checkpoint, the go hint, the
 * coaching bubble and the full-screen main window. Each finds its window by label, fails with a
 * short text when there is none, and then runs window operations that stop at the first failure.
 * Several of the shows first ask defer_show_while_held; when it answers true the window is not
 * shown, and the callback passed along repeats the command later. The matching hides call
 * drop_held_show first, so that a postponed show does not bring back a window that was hidden
 * since. Geometry is left to the placement functions, which run before a window appears.
 */
#include "focus/widget_commands.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "commands/command.h"
#include "commands/host_events.h"
#include "commands/window_labels.h"
#include "focus/final_pause.h"
#include "focus/placement.h"

namespace salvek::focus {

using shell::make_error;
using shell::Status;

namespace {

// Runs the operations in order and stops at the first failure, whose display text is the result;
// the operations already done stay done.
template <class... Ops>
Status in_order(Ops&&... ops) {
  // A default Status counts as success. The fold stores each status before testing it, and && ends
  // it at the first failure, so the later operations are not called and the failure is what gets
  // returned.
  Status result;
  ((result = ops(), result.ok()) && ...);
  return result;
}

Status missing(const char* text) { return make_error(text); }

// A failed query becomes the command's failure with the query's display text.
Status query_failed(shell::Result<bool>&& failed) { return make_error(commands::error_to_string(std::move(failed))); }

}  // namespace

// A widget already on screen is not moved or shown again, only put on top, so it stays where the
// user dragged it. A hidden one is first checked against the current screens, and a failure of
// that check does not stop the show.
Status present_widget(const shell::AppPtr& app, shell::Window& window) {
  auto visible = window.is_visible();
  if (!visible) return query_failed(std::move(visible));
  if (!visible.value()) {
    // Where it was left may be off the screens as they are now.
    (void)keep_widget_on_screens(app, window);
    if (auto s = window.set_always_on_top(false); !s) return s;
    if (auto s = window.show(); !s) return s;
  }
  return window.set_always_on_top(true);
}

Status show_strict_widget(const shell::AppPtr& app) {
  auto strict = app->find_window(labels::kStrict);
  if (!strict) return missing("strict window not found");
  // The lookup comes first, so a missing window is reported at once and not when the hold ends.
  // The function passes itself as the callback, so the later call finds the window anew.
  if (defer_show_while_held(app, labels::kStrict, show_strict_widget)) return {};
  return present_widget(app, *strict);
}

Status hide_strict_widget(const shell::AppPtr& app) {
  auto strict = app->find_window(labels::kStrict);
  if (!strict) return missing("strict window not found");
  // Dropped before hiding, so the postponed show is cancelled even when hide fails.
  drop_held_show(app, labels::kStrict);
  return strict->hide();
}

Status show_widget(const shell::AppPtr& app) {
  auto widget = app->find_window("widget");
  if (!widget) return missing("widget window not found");
  // Unlike present_widget, this leaves the window below topmost ones and does not check its
  // position.
  return in_order([&] { return widget->set_always_on_top(false); }, [&] { return widget->show(); });
}

Status hide_widget(const shell::AppPtr& app) {
  auto widget = app->find_window("widget");
  if (!widget) return missing("widget window not found");
  return widget->hide();
}

Status toggle_widget(const shell::AppPtr& app) {
  auto widget = app->find_window("widget");
  if (!widget) return missing("widget window not found");
  auto visible = widget->is_visible();
  // Without a known visibility there is no way to tell which way to toggle, so the query's error
  // is returned and the window is left alone.
  if (!visible) return query_failed(std::move(visible));
  if (visible.value()) return widget->hide();
  return in_order([&] { return widget->set_always_on_top(false); }, [&] { return widget->show(); });
}

// Only the exact text "ring" selects the ring. Any other value, an empty one included, means the
// strict widget.
const char* widget_label(std::string_view variant) { return variant == "ring" ? labels::kRing : labels::kStrict; }

Status set_reminder_widget(const shell::AppPtr& app, const std::string& variant, bool visible) {
  auto target = app->find_window(widget_label(variant));
  if (!target) return missing("reminder window not found");
  if (visible) {
    // The callback captures the variant by value because it can run after this call has returned,
    // when the reference would be gone.
    if (defer_show_while_held(app, widget_label(variant),
                              [variant](const shell::AppPtr& a) { return set_reminder_widget(a, variant, true); }))
      return {};
    return present_widget(app, *target);
  }
  drop_held_show(app, widget_label(variant));
  if (auto hint = app->find_window(labels::kGoHint)) {
    (void)hint->hide();  // the go hint belongs to the ring; failing to hide it must not keep the widget up
  }
  return target->hide();
}

Status set_ring_checkpoint(const shell::AppPtr& app, bool visible) {
  auto checkpoint = app->find_window(labels::kCheckpoint);
  if (!checkpoint) return missing("checkpoint not found");
  if (!visible) {
    drop_held_show(app, labels::kCheckpoint);
    return checkpoint->hide();
  }
  if (defer_show_while_held(app, labels::kCheckpoint,
                            [](const shell::AppPtr& a) { return set_ring_checkpoint(a, true); }))
    return {};
  // Centred while still hidden, so it does not appear in one place and jump to another. Focus
  // comes last because the window has to be on screen to take it.
  return in_order([&] { return checkpoint->center(); }, [&] { return checkpoint->show(); },
                  [&] { return checkpoint->set_focus(); });
}

Status start_focus_mode(const shell::AppPtr& app) {
  auto main = app->find_window(labels::kMain);
  if (!main) return missing("main window not found");
  (void)move_to_user_monitor(app, *main);
  // Full screen fills the monitor the window is on, so the move above has to come first. Its
  // failure is ignored: covering another monitor is better than showing nothing.
  return in_order([&] { return main->show(); }, [&] { return main->set_always_on_top(true); },
                  [&] { return main->set_fullscreen(true); }, [&] { return main->set_focus(); });
}

Status end_focus_mode(const shell::AppPtr& app) {
  // The final focus owns the main window while it runs.
  if (is_focus_locked(app)) return {};
  auto main = app->find_window(labels::kMain);
  if (!main) return missing("main window not found");
  // Full screen is left before topmost is cleared, and the final show leaves the main window
  // visible as an ordinary one.
  return in_order([&] { return main->set_fullscreen(false); }, [&] { return main->set_always_on_top(false); },
                  [&] { return main->show(); });
}

std::string go_hint_state_json(const std::string& message, double progress, bool visible) {
  nlohmann::ordered_json out;
  out["message"] = message;
  // 1.4 becomes 1 and -0.2 becomes 0. Values that are not finite give 0, infinity included,
  // because JSON has no number for them and clamp would pass NaN through.
  out["progress"] = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
  out["visible"] = visible;
  // The replace handler puts U+FFFD where the message has invalid UTF-8; the default handler would
  // throw.
  return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Status set_go_hint(const shell::AppPtr& app, bool visible, double progress, const std::string& message) {
  auto hint = app->find_window(labels::kGoHint);
  if (!hint) return missing("go hint not found");
  auto ring = app->find_window(labels::kRing);
  if (!ring) return missing("timer not found");
  // What the pages are told, as opposed to what was asked for: true only if the hint was
  // requested, the ring is visible and no hold is on.
  bool shown = false;
  if (visible) {
    auto ring_visible = ring->is_visible();
    if (!ring_visible) return query_failed(std::move(ring_visible));
    // While the desktop is held the pages hear that the hint is not shown; it is asked for again when
    // the hold ends.
    const bool held = defer_show_while_held(app, labels::kGoHint, [progress, message](const shell::AppPtr& a) {
      return set_go_hint(a, true, progress, message);
    });
    shown = ring_visible.value() && !held;
  } else {
    drop_held_show(app, labels::kGoHint);
  }
  // Sent on hides as well as shows, and before the window changes, so the page has its new state
  // when the hint appears. If sending fails, the window stays as it was.
  if (auto sent = app->emit_json_text_to_all(std::string(events::kGoHintStateEvent),
                                             go_hint_state_json(message, progress, shown));
      !sent) {
    return sent;
  }
  // Also reached when a show was requested but the ring is hidden or the desktop is held, so a
  // hint left on screen goes away.
  if (!shown) return hint->hide();

  if (auto s = place_go_hint(*ring, *hint); !s) return s;
  return in_order([&] { return hint->set_click_through(true); }, [&] { return hint->show(); });
}

Status set_coaching_bubble(const shell::AppPtr& app, const std::string& variant, bool visible,
                           const std::optional<std::string>& /*shape: the page draws it; the size is the same*/) {
  auto bubble = app->find_window(labels::kCoaching);
  if (!bubble) return missing("coaching window not found");
  if (!visible) {
    drop_held_show(app, labels::kCoaching);
    return bubble->hide();
  }
  if (defer_show_while_held(app, labels::kCoaching, [variant](const shell::AppPtr& a) {
        // The shape is not kept for the later call, since this function does not use it.
        return set_coaching_bubble(a, variant, true, std::nullopt);
      }))
    return {};
  auto widget = app->find_window(widget_label(variant));
  if (!widget) return missing("timer not found");
  auto widget_visible = widget->is_visible();
  if (!widget_visible) return query_failed(std::move(widget_visible));
  // A bubble has nothing to sit beside when its widget is hidden, so a request to show it becomes
  // a hide and counts as success.
  if (!widget_visible.value()) return bubble->hide();

  if (auto s = place_bubble(*widget, *bubble); !s) return s;
  if (auto s = bubble->set_click_through(true); !s) return s;
  // Must be read before show, which would make the answer true every time. The presented event
  // below is for the change from hidden to visible, so a repeated request updates the placement
  // without sending it again.
  auto was_visible = bubble->is_visible();
  if (!was_visible) return query_failed(std::move(was_visible));
  if (auto s = bubble->show(); !s) return s;
  if (!was_visible.value()) return app->emit_to_all(std::string(events::kCoachingPresentedEvent), nullptr);
  return {};
}

}  // namespace salvek::focus

#include "focus/widget_commands.h"

#include "commands/command.h"
#include "commands/window_labels.h"
#include "focus/final_pause.h"

namespace salvek::focus {

using shell::make_error;
using shell::Status;

namespace {

// Runs the operations in order and stops at the first failure, whose display text is the result;
// the operations already done stay done.
template <class... Ops>
Status in_order(Ops&&... ops) {
  Status result;
  ((result = ops(), result.ok()) && ...);
  return result;
}

Status missing(const char* text) { return make_error(text); }

// A failed query becomes the command's failure with the query's display text.
Status query_failed(shell::Result<bool>&& failed) { return make_error(commands::error_to_string(std::move(failed))); }

}  // namespace

Status present_widget(shell::Window& window) {
  auto visible = window.is_visible();
  if (!visible) return query_failed(std::move(visible));
  if (!visible.value()) {
    if (auto s = window.set_always_on_top(false); !s) return s;
    if (auto s = window.show(); !s) return s;
  }
  return window.set_always_on_top(true);
}

Status show_strict_widget(const shell::AppPtr& app) {
  auto strict = app->find_window(labels::kStrict);
  if (!strict) return missing("strict window not found");
  return present_widget(*strict);
}

Status hide_strict_widget(const shell::AppPtr& app) {
  auto strict = app->find_window(labels::kStrict);
  if (!strict) return missing("strict window not found");
  return strict->hide();
}

Status show_widget(const shell::AppPtr& app) {
  auto widget = app->find_window("widget");
  if (!widget) return missing("widget window not found");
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
  if (!visible) return query_failed(std::move(visible));
  if (visible.value()) return widget->hide();
  return in_order([&] { return widget->set_always_on_top(false); }, [&] { return widget->show(); });
}

Status set_reminder_widget(const shell::AppPtr& app, const std::string& variant, bool visible) {
  auto target = app->find_window(variant == "ring" ? labels::kRing : labels::kStrict);
  if (!target) return missing("reminder window not found");
  if (visible) return present_widget(*target);
  if (auto hint = app->find_window(labels::kGoHint)) {
    (void)hint->hide();  // the go hint belongs to the ring; failing to hide it must not keep the widget up
  }
  return target->hide();
}

Status set_ring_checkpoint(const shell::AppPtr& app, bool visible) {
  auto checkpoint = app->find_window(labels::kCheckpoint);
  if (!checkpoint) return missing("checkpoint not found");
  if (!visible) return checkpoint->hide();
  return in_order([&] { return checkpoint->center(); }, [&] { return checkpoint->show(); },
                  [&] { return checkpoint->set_focus(); });
}

Status start_focus_mode(const shell::AppPtr& app) {
  auto main = app->find_window(labels::kMain);
  if (!main) return missing("main window not found");
  return in_order([&] { return main->show(); }, [&] { return main->set_always_on_top(true); },
                  [&] { return main->set_fullscreen(true); }, [&] { return main->set_focus(); });
}

Status end_focus_mode(const shell::AppPtr& app) {
  // The final focus owns the main window while it runs.
  if (is_focus_locked(app)) return {};
  auto main = app->find_window(labels::kMain);
  if (!main) return missing("main window not found");
  return in_order([&] { return main->set_fullscreen(false); }, [&] { return main->set_always_on_top(false); },
                  [&] { return main->show(); });
}

}  // namespace salvek::focus

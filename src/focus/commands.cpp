/*
 * Turns a page's request into a call on the widget, focus mode or final pause functions. A reader
 * checks the request first and gives back either the error or a Body, which does the work when it
 * is run. The Body holds its own copies of the inputs and, for the final pause, a share of the
 * state. Commands without inputs need no reader and go through `without_inputs`. The table at the
 * end ties each name to its reader and is what the rest of the program gets.
 */
#include "focus/commands.h"

#include <array>

#include "commands/command_args.h"
#include "focus/final_pause.h"
#include "focus/widget_commands.h"

namespace salvek::focus {

using commands::Body;
using commands::CommandArgs;
using commands::null_reply;
using commands::without_inputs;
using shell::AppPtr;
using shell::CommandRequest;
using shell::make_error;
using shell::Result;
using shell::Status;

namespace {

// The final pause readers call this before they read any argument, so a failed lookup is reported
// ahead of a bad input.
Result<std::shared_ptr<FinalPauseState>> final_pause_state(const AppPtr& app, const CommandRequest& request) {
  return commands::managed_state<FinalPauseState>(app, "FinalPauseState", request.name);
}

// Inputs are read one at a time and the first bad one decides the error: with both `visible` and
// `message` wrong, the page hears about `visible`. The range of `progress` is not checked here.
Result<Body> read_set_go_hint(const AppPtr& app, const CommandRequest& request) {
  CommandArgs args(request);
  auto visible = args.boolean("visible");
  if (!visible) return make_error(visible.error());
  auto progress = args.number("progress");
  if (!progress) return make_error(progress.error());
  auto message = args.text("message");
  if (!message) return make_error(message.error());
  // The values are captured by copy or move, so the Body does not depend on `args` or the request
  // once this reader has returned.
  return Body([app, visible = visible.value(), progress = progress.value(), message = std::move(message).value()] {
    return null_reply(set_go_hint(app, visible, progress, message));
  });
}

Result<Body> read_get_final_pause(const AppPtr& app, const CommandRequest& request) {
  auto state = final_pause_state(app, request);
  if (!state) return make_error(state.error());
  // No `null_reply` here, as `get_final_pause` already gives the JSON to answer with. The captured
  // pointer keeps the state alive until the Body has run.
  return Body([app, state = std::move(state).value()] { return get_final_pause(app, *state); });
}

// Both instants are passed on as the page sent them, zero and negative ones included;
// `clamp_final_focus_request` limits them later, against the clock at the time the Body runs.
Result<Body> read_sync_final_focus(const AppPtr& app, const CommandRequest& request) {
  auto state = final_pause_state(app, request);
  if (!state) return make_error(state.error());
  CommandArgs args(request);
  auto end_ms = args.integer("endMs");
  if (!end_ms) return make_error(end_ms.error());
  auto pause_until_ms = args.integer("pauseUntilMs");
  if (!pause_until_ms) return make_error(pause_until_ms.error());
  return Body([app, state = std::move(state).value(), end = end_ms.value(), until = pause_until_ms.value()] {
    return null_reply(sync_final_focus(app, *state, end, until));
  });
}

// Takes no input beyond the state. The call also succeeds when no unlock is running, so a second
// press gets a null reply and no error.
Result<Body> read_return_final_pause(const AppPtr& app, const CommandRequest& request) {
  auto state = final_pause_state(app, request);
  if (!state) return make_error(state.error());
  return Body([app, state = std::move(state).value()] { return null_reply(return_final_pause(app, *state)); });
}

// `variant` is only read as text here; which words are accepted is left to `set_reminder_widget`.
Result<Body> read_set_reminder_widget(const AppPtr& app, const CommandRequest& request) {
  CommandArgs args(request);
  auto variant = args.text("variant");
  if (!variant) return make_error(variant.error());
  auto visible = args.boolean("visible");
  if (!visible) return make_error(visible.error());
  return Body([app, variant = std::move(variant).value(), visible = visible.value()] {
    return null_reply(set_reminder_widget(app, variant, visible));
  });
}

Result<Body> read_set_ring_checkpoint(const AppPtr& app, const CommandRequest& request) {
  CommandArgs args(request);
  auto visible = args.boolean("visible");
  if (!visible) return make_error(visible.error());
  return Body([app, visible = visible.value()] { return null_reply(set_ring_checkpoint(app, visible)); });
}

Result<Body> read_set_coaching_bubble(const AppPtr& app, const CommandRequest& request) {
  CommandArgs args(request);
  auto variant = args.text("variant");
  if (!variant) return make_error(variant.error());
  auto visible = args.boolean("visible");
  if (!visible) return make_error(visible.error());
  // The shape may be left out; `set_coaching_bubble` then gets an empty optional, as it does when
  // a bubble comes back after a hold.
  auto shape = args.optional_text("shape");
  if (!shape) return make_error(shape.error());
  return Body([app, variant = std::move(variant).value(), visible = visible.value(), shape = std::move(shape).value()] {
    return null_reply(set_coaching_bubble(app, variant, visible, shape));
  });
}

// The three "widget" commands stay although no window bears that label: the pages may call them and
// must get "widget window not found" rather than an unknown command.
constexpr std::array kFocusCommands = {
    commands::Command{"show_widget", false, without_inputs<show_widget>},
    commands::Command{"hide_widget", false, without_inputs<hide_widget>},
    commands::Command{"set_go_hint", false, read_set_go_hint},
    commands::Command{"toggle_widget", false, without_inputs<toggle_widget>},
    commands::Command{"end_focus_mode", false, without_inputs<end_focus_mode>},
    commands::Command{"get_final_pause", false, read_get_final_pause},
    commands::Command{"sync_final_focus", true, read_sync_final_focus},
    commands::Command{"hide_final_pause", false, without_inputs<hide_final_pause>},
    commands::Command{"start_focus_mode", false, without_inputs<start_focus_mode>},
    commands::Command{"return_final_pause", false, read_return_final_pause},
    commands::Command{"show_strict_widget", false, without_inputs<show_strict_widget>},
    commands::Command{"hide_strict_widget", false, without_inputs<hide_strict_widget>},
    commands::Command{"set_reminder_widget", false, read_set_reminder_widget},
    commands::Command{"set_ring_checkpoint", false, read_set_ring_checkpoint},
    commands::Command{"set_coaching_bubble", false, read_set_coaching_bubble},
};

}  // namespace

// The array lives as long as the program, so the returned table stays valid even if it only points
// into it.
commands::CommandTable focus_commands() { return kFocusCommands; }

}  // namespace salvek::focus

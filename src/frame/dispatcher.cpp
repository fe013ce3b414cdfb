#include "frame/dispatcher.h"

#include <array>
#include <memory>

#include "focus/final_pause.h"
#include "focus/widget_commands.h"
#include "frame/command_args.h"
#include "frame/main_window.h"
#include "schedule/runtime_schedule.h"

namespace salvek::frame {

using shell::AppPtr;
using shell::CommandRequest;
using shell::Json;
using shell::make_error;
using shell::Result;
using shell::Status;

Status ensure_main_window(std::string_view window_label) {
  if (window_label == "main") return {};
  return make_error(kMainWindowOnlyText);
}

std::string missing_state_text(std::string_view state, std::string_view command) {
  std::string out = "state `";
  out += state;
  out += "` is not registered, so command `";
  out += command;
  out += "` cannot run";
  return out;
}

namespace {

void reply_status(const CommandRequest& request, Status status) {
  if (status) {
    request.reply(Json(nullptr));
  } else {
    request.reply(make_error(error_to_string(std::move(status))));
  }
}

void reply_result(const CommandRequest& request, Result<Json> result) { request.reply(std::move(result)); }

// True when the input was read; otherwise its refusal has been replied and the command stops.
template <class T>
bool read(const Result<T>& input, const CommandRequest& request) {
  if (input) return true;
  request.reply(make_error(input.error()));
  return false;
}

template <class T>
Result<std::shared_ptr<T>> managed_state(const AppPtr& app, std::string_view state, std::string_view command) {
  auto value = app->try_get_state<T>();
  if (!value) return make_error(missing_state_text(state, command));
  return value;
}

// Bodies that arrive with their own subsystems. Their inputs are already read and checked exactly, so
// that the pages see the final refusals; until then the body refuses rather than pretend to work.
namespace pending {

constexpr const char* kNotAvailable = "not available yet";

Status sync_final_focus(std::string_view window_label, const AppPtr&, const focus::FinalPauseState&, int64_t, int64_t) {
  if (auto s = ensure_main_window(window_label); !s) return s;
  return make_error(kNotAvailable);
}
Result<Json> get_final_pause(const AppPtr&, const focus::FinalPauseState&) { return make_error(kNotAvailable); }
Status return_final_pause(const AppPtr&, const focus::FinalPauseState&) { return make_error(kNotAvailable); }
Status set_go_hint(const AppPtr&, bool, double, const std::string&) { return make_error(kNotAvailable); }
Status set_coaching_bubble(const AppPtr&, const std::string&, bool, const std::optional<std::string>&) {
  return make_error(kNotAvailable);
}
Result<Json> startup_status(std::string_view window_label, const AppPtr&) {
  if (auto s = ensure_main_window(window_label); !s) return make_error(s.error());
  return make_error(kNotAvailable);
}
Status sync_startup_setting(std::string_view window_label, const AppPtr&, bool) {
  if (auto s = ensure_main_window(window_label); !s) return s;
  return make_error(kNotAvailable);
}
Result<Json> save_prayer_calendar(std::string_view window_label, const AppPtr&, const std::string&, const std::string&,
                                  const std::string&) {
  if (auto s = ensure_main_window(window_label); !s) return make_error(s.error());
  return make_error(kNotAvailable);
}

}  // namespace pending

// ---- one entry per command: read the inputs in order, run the body, reply ----

void run_quit_app(const AppPtr& app, CommandRequest& request) {
  app->exit_app(0);
  request.reply(Json(nullptr));
}

void run_show_main(const AppPtr& app, CommandRequest& request) { reply_status(request, show_main_window(app)); }
void run_hide_main(const AppPtr& app, CommandRequest& request) { reply_status(request, hide_main(app)); }
void run_show_widget(const AppPtr& app, CommandRequest& request) { reply_status(request, focus::show_widget(app)); }
void run_hide_widget(const AppPtr& app, CommandRequest& request) { reply_status(request, focus::hide_widget(app)); }
void run_toggle_widget(const AppPtr& app, CommandRequest& request) { reply_status(request, focus::toggle_widget(app)); }

void run_set_go_hint(const AppPtr& app, CommandRequest& request) {
  CommandArgs args(request);
  auto visible = args.boolean("visible");
  if (!read(visible, request)) return;
  auto progress = args.number("progress");
  if (!read(progress, request)) return;
  auto message = args.text("message");
  if (!read(message, request)) return;
  reply_status(request, pending::set_go_hint(app, visible.value(), progress.value(), message.value()));
}

void run_startup_status(const AppPtr& app, CommandRequest& request) {
  reply_result(request, pending::startup_status(request.window_label, app));
}

void run_end_focus_mode(const AppPtr& app, CommandRequest& request) {
  reply_status(request, focus::end_focus_mode(app));
}

void run_get_final_pause(const AppPtr& app, CommandRequest& request) {
  auto state = managed_state<focus::FinalPauseState>(app, "FinalPauseState", request.name);
  if (!read(state, request)) return;
  reply_result(request, pending::get_final_pause(app, *state.value()));
}

void run_sync_final_focus(const AppPtr& app, CommandRequest& request) {
  auto state = managed_state<focus::FinalPauseState>(app, "FinalPauseState", request.name);
  if (!read(state, request)) return;
  CommandArgs args(request);
  auto end_ms = args.integer("endMs");
  if (!read(end_ms, request)) return;
  auto pause_until_ms = args.integer("pauseUntilMs");
  if (!read(pause_until_ms, request)) return;
  reply_status(request, pending::sync_final_focus(request.window_label, app, *state.value(), end_ms.value(),
                                                  pause_until_ms.value()));
}

void run_hide_final_pause(const AppPtr& app, CommandRequest& request) {
  focus::invoke_hide_final_pause(app, request.reply);
}

void run_start_focus_mode(const AppPtr& app, CommandRequest& request) {
  reply_status(request, focus::start_focus_mode(app));
}

void run_return_final_pause(const AppPtr& app, CommandRequest& request) {
  auto state = managed_state<focus::FinalPauseState>(app, "FinalPauseState", request.name);
  if (!read(state, request)) return;
  reply_status(request, pending::return_final_pause(app, *state.value()));
}

void run_show_strict_widget(const AppPtr& app, CommandRequest& request) {
  reply_status(request, focus::show_strict_widget(app));
}

void run_hide_strict_widget(const AppPtr& app, CommandRequest& request) {
  reply_status(request, focus::hide_strict_widget(app));
}

void run_set_reminder_widget(const AppPtr& app, CommandRequest& request) {
  CommandArgs args(request);
  auto variant = args.text("variant");
  if (!read(variant, request)) return;
  auto visible = args.boolean("visible");
  if (!read(visible, request)) return;
  reply_status(request, focus::set_reminder_widget(app, variant.value(), visible.value()));
}

void run_set_ring_checkpoint(const AppPtr& app, CommandRequest& request) {
  CommandArgs args(request);
  auto visible = args.boolean("visible");
  if (!read(visible, request)) return;
  reply_status(request, focus::set_ring_checkpoint(app, visible.value()));
}

void run_set_coaching_bubble(const AppPtr& app, CommandRequest& request) {
  CommandArgs args(request);
  auto variant = args.text("variant");
  if (!read(variant, request)) return;
  auto visible = args.boolean("visible");
  if (!read(visible, request)) return;
  auto shape = args.optional_text("shape");
  if (!read(shape, request)) return;
  reply_status(request, pending::set_coaching_bubble(app, variant.value(), visible.value(), shape.value()));
}

void run_sync_startup_setting(const AppPtr& app, CommandRequest& request) {
  CommandArgs args(request);
  auto desired = args.boolean("desired");
  if (!read(desired, request)) return;
  reply_status(request, pending::sync_startup_setting(request.window_label, app, desired.value()));
}

// The one asynchronous command: the whole request moves into a task on the blocking pool before any
// argument is read, and the task replies when it ends.
void run_save_prayer_calendar(const AppPtr& app, CommandRequest& request) {
  auto owned = std::make_shared<CommandRequest>(std::move(request));
  auto spawned = app->spawn_blocking([app, owned] {
    const CommandRequest& req = *owned;
    CommandArgs args(req);
    auto start_date = args.text("startDate");
    if (!read(start_date, req)) return;
    auto end_date = args.text("endDate");
    if (!read(end_date, req)) return;
    auto content = args.text("content");
    if (!read(content, req)) return;
    reply_result(req, pending::save_prayer_calendar(req.window_label, app, start_date.value(), end_date.value(),
                                                    content.value()));
  });
  // The job never ran, so the request is still ours to answer.
  if (!spawned) owned->reply(make_error(error_to_string(std::move(spawned))));
}

void run_sync_runtime_schedule_command(const AppPtr& app, CommandRequest& request) {
  auto state = managed_state<schedule::RuntimeScheduleState>(app, "RuntimeScheduleState", request.name);
  if (!read(state, request)) return;
  CommandArgs args(request);
  auto payload = schedule::extract_schedule_payload_arg(args);
  if (!read(payload, request)) return;
  if (auto guard = ensure_main_window(request.window_label); !guard) return reply_status(request, std::move(guard));
  reply_status(request, schedule::sync_runtime_schedule_command(*state.value(), std::move(payload.value())));
}

using Entry = void (*)(const AppPtr&, CommandRequest&);

struct Command {
  std::string_view name;
  Entry run;
};

constexpr std::array<Command, 22> kCommands = {{
    {"quit_app", run_quit_app},
    {"show_main", run_show_main},
    {"hide_main", run_hide_main},
    {"show_widget", run_show_widget},
    {"hide_widget", run_hide_widget},
    {"set_go_hint", run_set_go_hint},
    {"toggle_widget", run_toggle_widget},
    {"startup_status", run_startup_status},
    {"end_focus_mode", run_end_focus_mode},
    {"get_final_pause", run_get_final_pause},
    {"sync_final_focus", run_sync_final_focus},
    {"hide_final_pause", run_hide_final_pause},
    {"start_focus_mode", run_start_focus_mode},
    {"return_final_pause", run_return_final_pause},
    {"show_strict_widget", run_show_strict_widget},
    {"hide_strict_widget", run_hide_strict_widget},
    {"set_reminder_widget", run_set_reminder_widget},
    {"set_ring_checkpoint", run_set_ring_checkpoint},
    {"set_coaching_bubble", run_set_coaching_bubble},
    {"sync_startup_setting", run_sync_startup_setting},
    {"save_prayer_calendar", run_save_prayer_calendar},
    {"sync_runtime_schedule_command", run_sync_runtime_schedule_command},
}};

// Byte-exact match: case matters, no trimming, no prefixes.
Entry find_command(std::string_view name) {
  for (const auto& command : kCommands) {
    if (command.name.size() == name.size() && command.name == name) return command.run;
  }
  return nullptr;
}

}  // namespace

bool dispatch_command(const AppPtr& app, CommandRequest request) {
  const Entry run = find_command(request.name);
  if (run == nullptr) return false;
  run(app, request);
  return true;
}

bool call_command_dispatcher(const AppPtr& app, CommandRequest request) {
  return dispatch_command(app, std::move(request));
}

}  // namespace salvek::frame

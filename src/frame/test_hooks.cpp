#include "frame/test_hooks.h"

#include <atomic>
#include <cstdlib>
#include <string_view>

#include "focus/final_pause.h"
#include "frame/tray.h"
#include "schedule/runtime_schedule.h"

namespace salvek::frame {

#ifdef SALVEK_TEST_HOOKS
namespace {

// "__test_window_geometry" {"label": text}: the window's outer position and size as the shell holds
// them, also while it is hidden (the window system only learns the position when it is shown).
void window_geometry(const shell::AppPtr& app, shell::CommandRequest& request) {
  shell::Json args = shell::read_json_text_or_null(request.body);
  if (!args.is_object() || !args.contains("label") || !args["label"].is_string()) {
    request.reply(shell::make_error("__test_window_geometry needs {\"label\": text}"));
    return;
  }
  auto window = app->find_window(args["label"].get<std::string>());
  if (!window) {
    request.reply(shell::make_error(args["label"].get<std::string>() + " window not found"));
    return;
  }
  auto position = window->outer_position();
  auto size = window->outer_size();
  if (!position || !size) {
    request.reply(shell::make_error(!position ? position.error() : size.error()));
    return;
  }
  request.reply(shell::Json{{"x", position.value().x},
                            {"y", position.value().y},
                            {"width", size.value().width},
                            {"height", size.value().height}});
}

// "__test_tray_menu" {"id": text}: what choosing that tray menu item does. A full-screen window covers
// the panel, so while the desktop is held a test cannot reach the tray with the pointer.
void tray_menu(const shell::AppPtr& app, shell::CommandRequest& request) {
  shell::Json args = shell::read_json_text_or_null(request.body);
  if (!args.is_object() || !args.contains("id") || !args["id"].is_string()) {
    request.reply(shell::make_error("__test_tray_menu needs {\"id\": text}"));
    return;
  }
  request.reply(shell::Json(nullptr));
  handle_tray_menu_event(app, args["id"].get<std::string>());
}

// "__test_runtime_schedule": the events the host's schedule store holds, as the hand-over wrote them.
void runtime_schedule(const shell::AppPtr& app, shell::CommandRequest& request) {
  auto state = app->try_get_state<schedule::RuntimeScheduleState>();
  if (!state) {
    request.reply(shell::make_error("the schedule store is not set up"));
    return;
  }
  auto events = state->schedule.with([](schedule::ScheduleData& data) {
    auto list = shell::Json::array();
    for (const auto& event : data.events)
      list.push_back(shell::Json::parse(schedule::serialize_runtime_scheduled_event(event)));
    return list;
  });
  if (!events) {
    request.reply(shell::make_error(events.error()));
    return;
  }
  request.reply(std::move(events.value()));
}

// "__test_hold_reminders" {"held": bool}: while held the schedule ticker presents nothing.
void hold_reminders(const shell::AppPtr& app, shell::CommandRequest& request) {
  shell::Json args = shell::read_json_text_or_null(request.body);
  auto state = app->try_get_state<schedule::RuntimeScheduleState>();
  if (!args.is_object() || !args.contains("held") || !args["held"].is_boolean() || !state) {
    request.reply(shell::make_error("__test_hold_reminders needs {\"held\": bool} after setup"));
    return;
  }
  state->held.store(args["held"].get<bool>());
  state->wakeup.ring();
  request.reply(shell::Json(nullptr));
}

// Whether the main page's prayer screen leaves real adhans alone. Set at start when
// SALVEK_TEST_HOLD_ADHAN is "1" (the end-to-end harness does so by default), so the default place's adhan
// never takes over the main window in a test about something else.
std::atomic<bool>& adhan_held() {
  static std::atomic<bool> held{[] {
    const char* hold = std::getenv("SALVEK_TEST_HOLD_ADHAN");
    return hold != nullptr && std::string_view(hold) == "1";
  }()};
  return held;
}

// "__test_hold_adhan" {"held": bool}: holds or releases the prayer screen's real adhans. The page asks
// with "__test_adhan_held" when it loads; a test tells a loaded page with a window event of its own.
void hold_adhan(shell::CommandRequest& request) {
  auto args = shell::Json::parse(request.body, nullptr, false);
  if (!args.is_object() || !args.contains("held") || !args["held"].is_boolean()) {
    request.reply(shell::make_error("__test_hold_adhan needs {\"held\": bool}"));
    return;
  }
  adhan_held().store(args["held"].get<bool>());
  request.reply(shell::Json(nullptr));
}

// "__test_shift_wall_clock" {"offsetMs": integer}: the host's wall clock runs that far from the system's
// from now on (the steady clock does not move), as when the user sets the clock.
void shift_wall_clock(const shell::AppPtr& app, shell::CommandRequest& request) {
  auto args = shell::Json::parse(request.body, nullptr, false);
  if (!args.is_object() || !args.contains("offsetMs") || !args["offsetMs"].is_number_integer()) {
    request.reply(shell::make_error("__test_shift_wall_clock needs {\"offsetMs\": integer}"));
    return;
  }
  shell::set_wall_clock_offset_ms(args["offsetMs"].get<int64_t>());
  // The sleeping threads aim at instants of the host's clock: they read it again.
  if (auto schedule = app->try_get_state<schedule::RuntimeScheduleState>()) schedule->wakeup.ring();
  if (auto pause = app->try_get_state<focus::FinalPauseState>()) pause->wakeup->ring();
  request.reply(shell::Json(nullptr));
}

// "__test_answer_later" {"ms": integer, "value": any}: answers with `value` that many milliseconds later,
// as a call answered from a worker is (the window's page may have been loaded anew meanwhile).
void answer_later(const shell::AppPtr& app, shell::CommandRequest& request) {
  auto args = shell::Json::parse(request.body, nullptr, false);
  if (!args.is_object() || !args.contains("ms") || !args["ms"].is_number_integer() || !args.contains("value")) {
    request.reply(shell::make_error("__test_answer_later needs {\"ms\": integer, \"value\": any}"));
    return;
  }
  auto reply = request.reply;
  auto value = args["value"];
  if (auto s = app->run_on_main_thread_after(args["ms"].get<int64_t>(), [reply, value] { reply(value); }); !s)
    request.reply(shell::make_error(s.error()));
}

}  // namespace

bool handle_test_command(const shell::AppPtr& app, shell::CommandRequest& request) {
  if (request.name == "__test_tray_menu") {
    tray_menu(app, request);
    return true;
  }
  if (request.name == "__test_window_geometry") {
    window_geometry(app, request);
    return true;
  }
  if (request.name == "__test_runtime_schedule") {
    runtime_schedule(app, request);
    return true;
  }
  if (request.name == "__test_hold_reminders") {
    hold_reminders(app, request);
    return true;
  }
  if (request.name == "__test_hold_adhan") {
    hold_adhan(request);
    return true;
  }
  if (request.name == "__test_shift_wall_clock") {
    shift_wall_clock(app, request);
    return true;
  }
  if (request.name == "__test_answer_later") {
    answer_later(app, request);
    return true;
  }
  if (request.name == "__test_adhan_held") {
    request.reply(shell::Json(adhan_held().load()));
    return true;
  }
  if (request.name != "__test_set_focus_lock") return false;
  shell::Json args = shell::read_json_text_or_null(request.body);
  auto state = app->try_get_state<focus::FinalPauseState>();
  if (!args.is_object() || !args.contains("locked") || !args["locked"].is_boolean() || !state) {
    request.reply(shell::make_error("__test_set_focus_lock needs {\"locked\": bool} after setup"));
    return true;
  }
  state->focus_lock->store(args["locked"].get<bool>());
  request.reply(shell::Json(nullptr));
  return true;
}
#else
bool handle_test_command(const shell::AppPtr&, shell::CommandRequest&) { return false; }
#endif

}  // namespace salvek::frame

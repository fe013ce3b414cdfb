#include "frame/test_hooks.h"

#include "focus/final_pause.h"

namespace salvek::frame {

#ifdef SALVEK_TEST_HOOKS
bool handle_test_command(const shell::AppPtr& app, shell::CommandRequest& request) {
  if (request.name != "__test_set_focus_lock") return false;
  auto args = shell::Json::parse(request.body, nullptr, false);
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

/*
 * Lets a test build emit an event by name to one window or to all. The command handler in run()
 * calls it after handle_test_command declines and before the dispatcher: true means the request
 * was answered, even with an error, and false passes it on.
 */
#include "program/host_test_hooks.h"

namespace salvek::program {

#ifdef SALVEK_TEST_HOOKS
bool handle_host_test_command(const shell::AppPtr& app, shell::CommandRequest& request) {
  const bool to_window = request.name == "__test_emit_to_window";
  if (!to_window && request.name != "__test_emit_to_all") return false;
  shell::Json args = shell::read_json_text_or_null(request.body);
  // The label is required only for the single-window command.
  if (!args.is_object() || !args.contains("event") || !args["event"].is_string() ||
      (to_window && (!args.contains("label") || !args["label"].is_string()))) {
    request.reply(shell::make_error(request.name + " needs {\"event\": text" + (to_window ? ", \"label\": text" : "") +
                                    ", \"payload\"}"));
    return true;
  }
  // A missing payload is sent as null.
  const shell::Json payload = args.contains("payload") ? args["payload"] : shell::Json(nullptr);
  const std::string event = args["event"].get<std::string>();
  shell::Status s = to_window ? app->emit_to_window(args["label"].get<std::string>(), event, payload)
                              : app->emit_to_all(event, payload);
  request.reply(s ? shell::Result<shell::Json>(shell::Json(nullptr))
                  : shell::Result<shell::Json>(shell::make_error(s.error())));
  return true;
}
#else
bool handle_host_test_command(const shell::AppPtr&, shell::CommandRequest&) { return false; }
#endif

}  // namespace salvek::program

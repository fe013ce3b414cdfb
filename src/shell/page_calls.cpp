/*
 * Takes a page's call through a chain of gates and turns it into an application command or an
 * operation on the calling window, the app or the host. route_page_call checks the calling
 * document first, then splits on the name's prefix; prefixed names go on through the permission
 * check, argument parsing and window lookup to run_shell_command. There the readers validate one
 * argument at a time, and from_status and from_result turn outcomes into JSON or pass on the
 * error. That order matters, because run_shell_command makes no permission check of its own.
 */
#include "shell/page_calls.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "shell/event_names.h"
#include "shell/page_json.h"

namespace salvek::shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

Error invalid_arg(std::string_view command, std::string_view key, std::string_view reason) {
  return make_error("invalid args `" + std::string(key) + "` for command `" + std::string(command) +
                    "`: " + std::string(reason));
}

// A pixel value: any finite JSON number, rounded to the nearest whole pixel, within [lo, hi].
Result<int64_t> read_pixels(const Json& args, std::string_view command, const char* key, int64_t lo, int64_t hi) {
  auto it = args.find(key);
  if (it == args.end())
    return invalid_arg(command, key, "command " + std::string(command) + " missing required key " + key);
  if (!it->is_number()) return invalid_arg(command, key, "expected a number");
  double v = it->get<double>();
  if (it->is_number_integer()) {
    const auto i =
        it->is_number_unsigned() ? static_cast<double>(it->get<uint64_t>()) : static_cast<double>(it->get<int64_t>());
    v = i;
  }
  if (!std::isfinite(v)) return invalid_arg(command, key, "expected a finite number");
  // Rounding comes before the range check, and the check before the cast. With lo at 1, 0.5
  // becomes 1 and passes, while 0.4 becomes 0 and is refused. The comparison is done in double, so
  // a value such as 1e300 is refused here instead of reaching an integer cast that cannot hold it.
  const double r = std::round(v);
  if (r < static_cast<double>(lo) || r > static_cast<double>(hi))
    return invalid_arg(command, key, "value out of range");
  return static_cast<int64_t>(r);
}

Result<std::string> read_text(const Json& args, std::string_view command, const char* key) {
  auto it = args.find(key);
  if (it == args.end())
    return invalid_arg(command, key, "command " + std::string(command) + " missing required key " + key);
  if (!it->is_string()) return invalid_arg(command, key, "expected a string");
  return it->get<std::string>();
}

// Names match exactly and with case, so "east" gives no value and the caller reports an unknown
// direction. The map is built once, on first use, and its keys view string literals, which outlive
// it.
std::optional<ResizeDirection> parse_direction(std::string_view s) {
  static const std::map<std::string_view, ResizeDirection> names = {
      {"East", ResizeDirection::East},           {"North", ResizeDirection::North},
      {"NorthEast", ResizeDirection::NorthEast}, {"NorthWest", ResizeDirection::NorthWest},
      {"South", ResizeDirection::South},         {"SouthEast", ResizeDirection::SouthEast},
      {"SouthWest", ResizeDirection::SouthWest}, {"West", ResizeDirection::West},
  };
  auto it = names.find(s);
  if (it == names.end()) return std::nullopt;
  return it->second;
}

// A command that has nothing to return answers JSON null on success.
Result<Json> from_status(const Status& s) {
  if (!s) return make_error(s.error());
  return Json(nullptr);
}

// Serves values that have a to_json overload, such as sizes. The bool and double versions below
// are not templates, so overload resolution prefers them for those types and the answer is the
// bare value.
template <class T>
Result<Json> from_result(const Result<T>& r) {
  if (!r) return make_error(r.error());
  return Json(to_json(r.value()));
}

Result<Json> from_result(const Result<bool>& r) {
  if (!r) return make_error(r.error());
  return Json(r.value());
}

Result<Json> from_result(const Result<double>& r) {
  if (!r) return make_error(r.error());
  return Json(r.value());
}

std::string not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace

Json to_json(PhysicalSize size) { return Json{{"width", size.width}, {"height", size.height}}; }
Json to_json(PhysicalPosition position) { return Json{{"x", position.x}, {"y", position.y}}; }
// A braced list of name and value pairs becomes a JSON object, so workArea is an object with its
// own position and size, shaped like the outer two.
Json to_json(const Monitor& m) {
  return Json{{"name", m.name},
              {"scaleFactor", m.scale_factor},
              {"position", to_json(m.bounds.position)},
              {"size", to_json(m.bounds.size)},
              {"workArea", {{"position", to_json(m.work_area.position)}, {"size", to_json(m.work_area.size)}}}};
}

// Keys are compared whole and each branch returns, so only an unknown key reaches the last line.
// Where a command takes arguments, the first bad one ends it before the window, app or host is
// asked to act.
Result<Json> run_shell_command(App& app, Window& window, ShellCommandHost& host, std::string_view key, const Json& args,
                               const std::vector<std::string>& host_only_events) {
  // Event listeners live in the page: the host sends every event to every page it is addressed to and
  // the page filters by name, so listen and unlisten only validate and acknowledge.
  if (key == "plugin:event|listen" || key == "plugin:event|unlisten") {
    // The part after the bar names the command in error texts: "plugin:event|listen" gives
    // "listen".
    auto event = read_text(args, key.substr(key.find('|') + 1), "event");
    if (!event) return make_error(event.error());
    if (event.value().empty()) return invalid_arg(key.substr(key.find('|') + 1), "event", "empty event name");
    if (!is_valid_event_name(event.value())) return make_error(std::string(kInvalidEventNameText));
    return Json(nullptr);
  }
  if (key == "plugin:event|emit") {
    auto event = read_text(args, "emit", "event");
    if (!event) return make_error(event.error());
    if (event.value().empty()) return invalid_arg("emit", "event", "empty event name");
    if (!is_valid_event_name(event.value())) return make_error(std::string(kInvalidEventNameText));
    // An exact comparison, made before emit_to_all, so a refused event reaches no window.
    if (std::find(host_only_events.begin(), host_only_events.end(), event.value()) != host_only_events.end()) {
      return make_error("event `" + event.value() + "` is sent by the host only");
    }
    auto payload = args.find("payload");
    // A missing payload is sent as JSON null rather than refused.
    return from_status(app.emit_to_all(event.value(), payload == args.end() ? Json(nullptr) : *payload));
  }
  if (key == "plugin:window|scale_factor") return from_result(window.scale_factor());
  if (key == "plugin:window|inner_size") return from_result(window.inner_size());
  if (key == "plugin:window|outer_size") return from_result(window.outer_size());
  if (key == "plugin:window|is_visible") return from_result(window.is_visible());
  if (key == "plugin:window|set_size") {
    // Sizes run from 1 to 32768, so zero and negative values are refused and the casts to uint32_t
    // lose nothing.
    constexpr int64_t kMax = 1 << 15;
    auto w = read_pixels(args, "set_size", "width", 1, kMax);
    if (!w) return make_error(w.error());
    auto h = read_pixels(args, "set_size", "height", 1, kMax);
    if (!h) return make_error(h.error());
    return from_status(window.set_size({static_cast<uint32_t>(w.value()), static_cast<uint32_t>(h.value())}));
  }
  if (key == "plugin:window|set_position") {
    // Coordinates may be negative, down to -1048576, since a monitor can lie left of or above the
    // origin. The whole range fits int32_t.
    constexpr int64_t kMax = 1 << 20;
    auto x = read_pixels(args, "set_position", "x", -kMax, kMax);
    if (!x) return make_error(x.error());
    auto y = read_pixels(args, "set_position", "y", -kMax, kMax);
    if (!y) return make_error(y.error());
    return from_status(window.set_position({static_cast<int32_t>(x.value()), static_cast<int32_t>(y.value())}));
  }
  if (key == "plugin:window|start_dragging") return from_status(host.start_dragging(window));
  if (key == "plugin:window|start_resize_dragging") {
    auto dir = read_text(args, "start_resize_dragging", "direction");
    if (!dir) return make_error(dir.error());
    auto parsed = parse_direction(dir.value());
    if (!parsed) return invalid_arg("start_resize_dragging", "direction", "unknown direction");
    return from_status(host.start_resize_dragging(window, *parsed));
  }
  if (key == "plugin:window|available_monitors") {
    auto monitors = host.available_monitors();
    if (!monitors) return make_error(monitors.error());
    // Starts as an array so that no monitors gives [] and not null.
    Json list = Json::array();
    for (const auto& m : monitors.value()) list.push_back(to_json(m));
    return list;
  }
  if (key == "plugin:shell|open") {
    // The pages pass the address as `url`; `path` is accepted as the command's other name for it.
    const char* field = args.contains("url") || !args.contains("path") ? "url" : "path";
    // `url` wins when both names are present, and also when neither is, so the error for an empty
    // call names `url` as the missing key.
    auto url = read_text(args, "open", field);
    if (!url) return make_error(url.error());
    return from_status(app.open_url(url.value()));
  }
  if (key == "plugin:autostart|is_enabled") return from_result(app.start_at_login().is_enabled());
  return make_error(not_found(key));
}

void route_page_call(const AppPtr& app, const std::string& window_label, const std::string& name,
                     const std::string& args_json, const PageCallRouting& routing, ShellCommandHost& host,
                     const Responder& reply) {
  // A document that is not one of ours (the page navigated away, a blank or data document) gets
  // nothing at all: no shell command and no application command.
  if (!routing.local_page) {
    reply(make_error(routing.refusal ? routing.refusal(window_label, name) : name + " not allowed"));
    return;
  }
  // True when the name does not start with the prefix; a "plugin:" further inside the name does
  // not count.
  if (name.rfind(kPluginPrefix, 0) != 0) {
    CommandRequest request;
    request.name = name;
    request.body = args_json.empty() ? std::string("{}") : args_json;
    request.window_label = window_label;
    request.reply = reply;
    // The request holds its own copy of the responder, so `reply` is still usable after the move.
    // A handler that returns false must not have answered, because the not-found error is sent
    // here; one that returns true takes over the duty to reply.
    if (!routing.commands || !routing.commands(app, std::move(request))) reply(make_error(not_found(name)));
    return;
  }

  // An unset check counts as a refusal. It runs before the arguments are parsed, so a call that is
  // not permitted gets the refusal text even when its arguments are malformed.
  const bool allowed = routing.allowed && routing.allowed(window_label, name);
  if (!allowed) {
    reply(make_error(routing.refusal ? routing.refusal(window_label, name) : name + " not allowed"));
    return;
  }
  Json args = Json::object();
  if (!args_json.empty()) {
    auto parsed = read_json_text(args_json);
    if (!parsed) {
      reply(make_error("invalid args for command `" + name + "`: not a JSON text"));
      return;
    }
    args = std::move(parsed).value();
    // The text "null" means no arguments, the same as an empty string. Other values that are not
    // objects, such as [1], are refused, so the command can look its arguments up by key.
    if (args.is_null()) args = Json::object();
    if (!args.is_object()) {
      reply(make_error("invalid args for command `" + name + "`: expected a JSON object"));
      return;
    }
  }
  // The label can name a window that no longer exists, and the call then ends with an error.
  auto window = app->find_window(window_label);
  if (!window) {
    reply(make_error(window_label + " window not found"));
    return;
  }
  // Shell commands run to completion on the calling thread and their result is the one reply.
  reply(run_shell_command(*app, *window, host, name, args, routing.host_only_events));
}

}  // namespace salvek::shell

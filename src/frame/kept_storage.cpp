/*
 * Serves the same two commands from a KeptCopy instead of a Keeper. prepare_kept_storage gathers
 * what is known of the last run, and the main window's first restore uses that to choose the
 * standing by which the copy and the page's digests are compared. The two flags, started and told,
 * make that first restore and its notice happen once in a session. The restore Body holds the
 * state's mutex from its first check to its reply, so two windows cannot both act on the same
 * flags.
 */
#include "frame/kept_storage.h"

#include <cstdio>
#include <map>
#include <string>

#include "commands/command_args.h"
#include "commands/window_labels.h"
#include "shell/linux/web_store.h"

namespace salvek::frame {

namespace fs = std::filesystem;
using commands::Body;
using commands::CommandArgs;
using shell::AppPtr;
using shell::CommandRequest;
using shell::Json;
using shell::make_error;
using shell::Result;

namespace {

constexpr std::string_view kKeep = "keep_stored_value";
constexpr std::string_view kRestore = "restore_stored_values";

// Separates the keys with ", " for the log line; no keys give an empty string.
std::string joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& key : keys) out += (out.empty() ? "" : ", ") + key;
  return out;
}

}  // namespace

// Both set_aside and after_quit are filled in before the state is registered, because the first
// restore picks its standing from them.
void prepare_kept_storage(const AppPtr& app, const fs::path& profile_dir, const fs::path& kept_dir) {
  auto state = std::make_shared<KeptStorage>(kept_dir);
  state->set_aside = shell::set_aside_unreadable_store(profile_dir, app->now_unix_ms());
  state->after_quit = shell::take_orderly_quit(kept_dir);
  state->copy.load();
  app->manage_state(state);
}

// A failure is only logged, so it does not hold up the quit.
void note_orderly_quit(const fs::path& kept_dir) {
  if (!shell::note_orderly_quit(kept_dir)) std::fprintf(stderr, "kept copy: the orderly quit could not be noted\n");
}

Result<Body> read_keep_stored_value(const AppPtr& app, const CommandRequest& request) {
  auto state = commands::managed_state<KeptStorage>(app, "KeptStorage", kKeep);
  if (!state) return make_error(state.error());
  CommandArgs args(request);
  auto key = args.text("key");
  if (!key) return make_error(key.error());
  auto text = args.optional_text("text");
  if (!text) return make_error(text.error());
  // The null reply is made only after the copy has taken the key; a failure is logged and also
  // returned to the page.
  return Body([state = state.value(), key = std::move(key).value(), text = std::move(text).value()]() -> Result<Json> {
    if (auto kept = state->copy.keep(key, text); !kept) {
      std::fprintf(stderr, "kept copy: %s\n", kept.error().c_str());
      return make_error(kept.error());
    }
    return Json(nullptr);
  });
}

Result<Body> read_restore_stored_values(const AppPtr& app, const CommandRequest& request) {
  auto state = commands::managed_state<KeptStorage>(app, "KeptStorage", kRestore);
  if (!state) return make_error(state.error());
  CommandArgs args(request);
  auto held_member = args.member("held");
  if (!held_member) return make_error(held_member.error());
  const Json* held_json = held_member.value();
  if (!held_json) return make_error(args.invalid("held", commands::missing_key_reason(kRestore, "held")));
  if (!held_json->is_object()) {
    return make_error(args.invalid("held", commands::invalid_type_reason(*held_json, "an object")));
  }
  std::map<std::string, std::string> held;
  for (const auto& [key, digest] : held_json->items()) {
    // A single digest that is not a string refuses the whole request, so no partial list is ever
    // compared.
    if (!digest.is_string()) return make_error(args.invalid("held", commands::invalid_type_reason(digest, "a string")));
    held.emplace(key, digest.get<std::string>());
  }
  // Worked out now, so the Body needs only this flag and not the request.
  const bool main_window = request.window_label == labels::kMain;
  return Body([state = state.value(), held = std::move(held), main_window]() -> Result<Json> {
    // What the engine lost is put back once, at the main window's first start of the session, before
    // its view reads anything; a window that starts before it changes nothing. From then on the pages'
    // store is the newer one: what the copy misses of it is written through.
    std::unique_lock lock(state->mutex);
    // Read before started is set below. If the main window loads again later it is no longer first
    // and gets the Running standing.
    const bool first = main_window && !state->started;
    if (!main_window && !state->started) {
      // started stays false, so the main window's first restore is still to come.
      return Json{{"put", Json::object()}, {"remove", Json::array()}, {"seed", Json::array()}, {"notice", nullptr}};
    }
    state->started = true;
    using Standing = shell::KeptCopy::Standing;
    // An orderly quit counts only if the engine's store was not set aside. With after_quit true
    // and a store moved away, the first start is still AfterLoss.
    const Standing standing = !first                                     ? Standing::Running
                              : (state->after_quit && !state->set_aside) ? Standing::AfterQuit
                                                                         : Standing::AfterLoss;
    const auto restore = state->copy.restore_for(held, standing);
    std::vector<std::string> put_keys;
    for (const auto& [key, text] : restore.put) put_keys.push_back(key);
    Json reply = Json::object();
    reply["put"] = restore.put;
    reply["remove"] = restore.remove;
    reply["seed"] = restore.seed;
    reply["notice"] = nullptr;
    // Seeds alone do not count as a restore, since they go from the page to the copy.
    if (!put_keys.empty() || !restore.remove.empty()) {
      state->restored = true;
      std::fprintf(stderr, "kept copy: the web store had lost what was saved; put back: %s%s%s\n",
                   joined(put_keys).c_str(),
                   restore.remove.empty() ? "" : "; removed again: ", joined(restore.remove).c_str());
    }
    // A store set aside is reported even when nothing had to be put back; restored is then false
    // and setAside carries the path.
    if (main_window && !state->told && (state->restored || state->set_aside)) {
      state->told = true;
      reply["notice"] = Json{{"restored", state->restored},
                             {"setAside", state->set_aside ? Json(state->set_aside->string()) : Json(nullptr)}};
    }
    return reply;
  });
}

}  // namespace salvek::frame

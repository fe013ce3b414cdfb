/*
 * Keeps the pages' stored keys in a store on disk and answers the commands that write and compare
 * them. The constructor reads the store into entries_ as digests, sizes and removals; a text is
 * read again only when a sync or a change needs it. The read_ functions check a request and return
 * a Body that works on the shared KeeperState. A session goes from Fresh through Syncing to
 * Synced: a page sends its digests, applies the put, remove and seed it gets, then asks again with
 * applied set, which ends the sync.
 */
#include "frame/keeper.h"

#include <cstdio>
#include <system_error>

#include "commands/command_args.h"
#include "commands/window_labels.h"
#include "shell/linux/kept_copy.h"
#include "shell/linux/user_files.h"
#include "shell/linux/web_store.h"

namespace salvek::frame {

namespace fs = std::filesystem;
using commands::Body;
using commands::CommandArgs;
using shell::AppPtr;
using shell::CommandRequest;
using shell::Json;
using shell::KeyStore;
using shell::make_error;
using shell::Result;
using shell::Status;

namespace {

constexpr std::string_view kKeep = "keep_stored_value";
constexpr std::string_view kRestore = "restore_stored_values";
constexpr std::string_view kKeepChange = "keep_stored_change";
constexpr const char* kStoreFile = "keys.sqlite";
// Noted once the store holds a whole profile; a store without it takes what it lacks from the first page.
constexpr std::string_view kWholeNote = "whole";

// For the log lines: "a" and "b" give "a, b", and no keys give an empty string.
std::string joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& key : keys) out += (out.empty() ? "" : ", ") + key;
  return out;
}

// Only nullopt is a removal; an empty text is a held value of 0 bytes with a digest of its own.
KeptEntry entry_of(const KeyStore::Value& value) {
  return value ? KeptEntry{false, shell::text_digest(*value), value->size()} : KeptEntry{true, "", 0};
}

// The restore reply starts from this, so one that only says wait still carries all three members.
Json empty_sync() { return Json{{"put", Json::object()}, {"remove", Json::array()}, {"seed", Json::array()}}; }

}  // namespace

bool is_keeper_key(std::string_view key) {
  // The prefix takes 7 bytes, so a key has 8 to 120 bytes and "salvek." alone is refused.
  if (key.size() <= 7 || key.size() > 120 || key.substr(0, 7) != "salvek.") return false;
  for (const char c : key) {
    // Space is refused too. A byte from 0x80 up fails whether char is signed or not: it is either
    // negative, so below 0x20, or above 0x7f.
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

// Every failure here leaves store_ null and its reason in unavailable_. Nothing changes either
// afterwards, so the keeper stays unavailable for the session; keep, keep_change, sync_for and
// synced test store_ before using it.
Keeper::Keeper(const fs::path& folder, fs::path former_folder) : former_folder_(std::move(former_folder)) {
  if (auto made = shell::ensure_private_folder(folder); !made) {
    // After a failure the parent folders are made and the folder is tried once more. The error of
    // making them is dropped, since the second try reports what still stands in the way.
    std::error_code ignored;
    fs::create_directories(folder.parent_path(), ignored);
    if (auto again = shell::ensure_private_folder(folder); !again) {
      unavailable_ = again.error();
      return;
    }
  }
  auto opened = KeyStore::open(folder / kStoreFile);
  if (!opened) {
    unavailable_ = opened.error();
    return;
  }
  store_ = std::move(opened).value();
  auto all = store_->read_all();
  auto whole = store_->note(kWholeNote);
  // Without the full list sync_for would take kept keys for unknown ones and have the page write
  // its own texts over them, so a failed read closes the store again.
  if (!all || !whole) {
    unavailable_ = !all ? all.error() : whole.error();
    store_.reset();
    return;
  }
  for (const auto& [key, value] : all.value()) entries_[key] = entry_of(value);
  // Only the presence of the note counts, not its text.
  whole_ = whole.value().has_value();
}

Result<std::uint64_t> Keeper::keep(const std::string& key, const std::optional<std::string>& text) {
  if (!store_) return make_error("the keeper cannot keep anything: " + unavailable_);
  // The store is written first, so after a failed write the entry and the version stay as they
  // were.
  if (auto written = store_->write({{key, text}}); !written) return make_error(written.error());
  entries_[key] = entry_of(text);
  // A new map element starts at 0, so the first write of a session returns 1. A removal counts as
  // a write too.
  return ++versions_[key];
}

// A version is handed out only where the page has the keeper's very text, because keep_change
// counts its offsets in that text. For a key in put the digest in held is of the page's old text,
// so being in put is enough.
std::map<std::string, std::uint64_t> Keeper::large_versions(const std::map<std::string, std::string>& held,
                                                            const std::map<std::string, std::string>& put) const {
  std::map<std::string, std::uint64_t> out;
  for (const auto& [key, entry] : entries_) {
    // A text of 65,536 bytes qualifies, one of 65,535 does not.
    if (entry.removed || entry.bytes < kKeptChangeFromBytes) continue;
    const auto page = held.find(key);
    if (put.count(key) || (page != held.end() && page->second == entry.digest)) out[key] = version(key);
  }
  return out;
}

// Versions live in memory only, so texts loaded from the store start at 0 in each session.
std::uint64_t Keeper::version(const std::string& key) const {
  const auto found = versions_.find(key);
  return found == versions_.end() ? 0 : found->second;
}

// Works on a copy read from the store, so a refusal leaves the kept text alone. In "aé😀b", 8 bytes
// long, at 2 and remove 2 give *from 3, past the first two letters, and *to 4, the bytes of the
// emoji.
Result<std::uint64_t> Keeper::keep_change(const std::string& key, std::uint64_t version, std::size_t at,
                                          std::size_t remove, const std::string& insert) {
  if (!store_) return make_error("the keeper cannot keep anything: " + unavailable_);
  // Offsets counted in one text mean nothing in another: a page that holds version 3 is refused
  // once a different write has made it 4.
  if (this->version(key) != version) return make_error("the keeper's text of " + key + " has changed since");
  auto current = store_->read(key);
  if (!current) return make_error(current.error());
  if (!current.value()) return make_error("the keeper holds no text of " + key);
  std::string& text = *current.value();
  const auto from = utf8_offset_of_units(text, at);
  // Counted from *from onward, so *to is a length in bytes and not a position in the whole text.
  const auto to = from ? utf8_offset_of_units(std::string_view(text).substr(*from), remove) : std::nullopt;
  if (!from || !to) return make_error("the change does not fit the keeper's text of " + key);
  // *to never exceeds the text's size, so the subtraction cannot wrap below 0.
  if (text.size() - *to + insert.size() + key.size() > kKeptValueMaxBytes) {
    return make_error("the value of " + key + " would be more than the " + std::to_string(kKeptValueMaxBytes) +
                      " bytes that can be kept");
  }
  text.replace(*from, *to, insert);
  // The whole new text is written, not just the difference, and the version goes up by one.
  return keep(key, std::move(text));
}

// Steps over one character at a time, taking its length from its first byte. In "é😀" 1 unit gives
// 2 and 3 units give 6, but 2 units give nullopt, as they end inside the pair. 0 units give 0 even
// in an empty text.
std::optional<std::size_t> utf8_offset_of_units(std::string_view text, std::size_t units) {
  std::size_t at = 0;
  while (units > 0) {
    // Units are left but the text is used up. An offset exactly at the end is valid, because the
    // loop has stopped by then.
    if (at >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t bytes = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    const std::size_t count = bytes == 4 ? 2 : 1;  // beyond the first plane: a pair of code units
    if (count > units || at + bytes > text.size()) return std::nullopt;
    units -= count;
    at += bytes;
  }
  return at;
}

// A key the store already has, as a text or as a removal, wins over the former copy, so running
// this again after a sync that was never finished overwrites nothing.
void Keeper::fold_in_former(const std::map<std::string, std::string>& held) {
  auto former = shell::read_former_copy(former_folder_);
  former_after_quit_ = former.after_quit;
  std::vector<KeyStore::Change> changes;
  for (auto& [key, value] : former.entries) {
    if (!is_keeper_key(key) || entries_.count(key)) continue;
    // That version's rule: after an orderly quit the engine's store was the newer for what it holds.
    if (former.after_quit && held.count(key)) continue;
    // A key passed over above for the page's sake stays out of entries_, so sync_for lists it
    // under seed.
    changes.push_back({key, std::move(value)});
  }
  if (changes.empty()) return;
  if (auto written = store_->write(changes); !written) {
    std::fprintf(stderr, "keeper: the former copy could not be taken in: %s\n", written.error().c_str());
    return;
  }
  for (const auto& change : changes) entries_[change.key] = entry_of(change.value);
}

KeeperSync Keeper::sync_for(const std::map<std::string, std::string>& held) {
  KeeperSync out;
  // Without a store the answer is empty and the page keeps what it has.
  if (!store_) return out;
  // This has to come before the comparison, so that texts from the former copy are put back like
  // the keeper's own.
  if (!whole_) fold_in_former(held);
  // A removed key is listed only if the page still holds it. A kept text is sent only if the page
  // lacks it or has another digest for it.
  for (const auto& [key, entry] : entries_) {
    const auto page = held.find(key);
    if (entry.removed) {
      if (page != held.end()) out.remove.push_back(key);
      continue;
    }
    if (page != held.end() && page->second == entry.digest) continue;
    auto value = store_->read(key);
    // One unreadable key is logged and left out while the rest go on. It is still in entries_, so
    // the loop below does not ask the page for it either.
    if (!value || !value.value()) {
      std::fprintf(stderr, "keeper: %s cannot be read: %s\n", key.c_str(),
                   value ? "it is not there" : value.error().c_str());
      continue;
    }
    out.put.emplace(key, std::move(*value.value()));
  }
  // Removed keys are in entries_ as well, so a page cannot bring one back here.
  for (const auto& [key, digest] : held) {
    if (is_keeper_key(key) && !entries_.count(key)) out.seed.push_back(key);
  }
  return out;
}

// The note is written before the former copy is deleted. If it fails, whole_ stays false and the
// former copy is still there for a later start to take in.
void Keeper::synced() {
  if (!store_ || whole_) return;
  if (auto noted = store_->set_note(kWholeNote, "1"); !noted) {
    std::fprintf(stderr, "keeper: %s\n", noted.error().c_str());
    return;
  }
  whole_ = true;
  std::error_code error;
  if (fs::exists(former_folder_, error) && !shell::remove_former_copy(former_folder_)) {
    std::fprintf(stderr, "keeper: the former copy %s could not be removed\n", former_folder_.c_str());
  }
}

// The state is registered even when the keeper is unavailable: the keep commands then answer with
// the reason, and restore answers with nothing to do.
void prepare_keeper(const AppPtr& app, const fs::path& profile_dir, const fs::path& keeper_dir,
                    const fs::path& former_dir) {
  auto state = std::make_shared<KeeperState>(keeper_dir, former_dir);
  if (!state->keeper.unavailable().empty()) {
    std::fprintf(stderr, "keeper: nothing can be kept: %s\n", state->keeper.unavailable().c_str());
  }
  state->set_aside = shell::set_aside_unreadable_store(profile_dir, app->now_unix_ms());
  for (const auto& name : shell::remove_older_set_aside_stores(profile_dir)) {
    std::fprintf(stderr, "web store: %s removed (a newer store was set aside since)\n", name.c_str());
  }
  app->manage_state(state);
}

// With no keeper registered the answer is true; only a keeper that failed to open makes it false.
bool keeper_keeps(const AppPtr& app) {
  auto state = app->try_get_state<KeeperState>();
  return !state || state->keeper.unavailable().empty();
}

// What can be judged from the request alone is refused here, before there is a Body. The Body
// shares ownership of the state and has its own key and text, so it does not depend on the
// request's lifetime.
Result<Body> read_keep_stored_value(const AppPtr& app, const CommandRequest& request) {
  auto state = commands::managed_state<KeeperState>(app, "KeeperState", kKeep);
  if (!state) return make_error(state.error());
  CommandArgs args(request);
  auto key = args.text("key");
  if (!key) return make_error(key.error());
  if (!is_keeper_key(key.value())) return make_error(args.invalid("key", "not a stored key of the program"));
  // The text is asked for by name: a removal says so with null, a request without it is refused.
  auto member = args.member("text");
  if (!member) return make_error(member.error());
  if (!member.value()) return make_error(args.invalid("text", commands::missing_key_reason(kKeep, "text")));
  const Json& text_json = *member.value();
  if (!text_json.is_null() && !text_json.is_string()) {
    return make_error(args.invalid("text", commands::invalid_type_reason(text_json, "a string or null")));
  }
  // JSON null leaves this empty, which keep records as a removal; an empty string is kept as a
  // text.
  std::optional<std::string> text;
  if (text_json.is_string()) text = text_json.get<std::string>();
  // Key and text count together: a key of 20 bytes leaves 10,485,740 of the 10,485,760 bytes for
  // the text.
  if (text && key.value().size() + text->size() > kKeptValueMaxBytes) {
    return make_error("the value of " + key.value() + " is " + std::to_string(text->size()) + " bytes, more than the " +
                      std::to_string(kKeptValueMaxBytes) + " that can be kept");
  }
  return Body([state = state.value(), key = std::move(key).value(), text = std::move(text)]() -> Result<Json> {
    auto kept = state->keeper.keep(key, text);
    if (!kept) {
      std::fprintf(stderr, "keeper: %s could not be kept: %s\n", key.c_str(), kept.error().c_str());
      return make_error(kept.error());
    }
    return Json{{"version", kept.value()}};
  });
}

// The counts must not be negative because the Body casts them to unsigned types, where -1 would
// become a huge number. Whether they fit the text is found out in keep_change.
Result<Body> read_keep_stored_change(const AppPtr& app, const CommandRequest& request) {
  auto state = commands::managed_state<KeeperState>(app, "KeeperState", kKeepChange);
  if (!state) return make_error(state.error());
  CommandArgs args(request);
  auto key = args.text("key");
  if (!key) return make_error(key.error());
  if (!is_keeper_key(key.value())) return make_error(args.invalid("key", "not a stored key of the program"));
  auto version = args.integer("version");
  if (!version) return make_error(version.error());
  if (version.value() < 0) return make_error(args.invalid("version", "a count below 0"));
  auto at = args.integer("at");
  if (!at) return make_error(at.error());
  if (at.value() < 0) return make_error(args.invalid("at", "a count below 0"));
  auto remove = args.integer("remove");
  if (!remove) return make_error(remove.error());
  if (remove.value() < 0) return make_error(args.invalid("remove", "a count below 0"));
  auto insert = args.text("insert");
  if (!insert) return make_error(insert.error());
  // A first limit on the insert alone; keep_change checks the size of the resulting text with its
  // key.
  if (insert.value().size() > kKeptValueMaxBytes) return make_error("the change is more than can be kept");
  return Body([state = state.value(), key = std::move(key).value(), version = version.value(), at = at.value(),
               remove = remove.value(), insert = std::move(insert).value()]() -> Result<Json> {
    auto kept = state->keeper.keep_change(key, static_cast<std::uint64_t>(version), static_cast<std::size_t>(at),
                                          static_cast<std::size_t>(remove), insert);
    if (!kept) return make_error(kept.error());
    return Json{{"version", kept.value()}};
  });
}

Result<Body> read_restore_stored_values(const AppPtr& app, const CommandRequest& request) {
  auto state = commands::managed_state<KeeperState>(app, "KeeperState", kRestore);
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
    // One digest that is not a string refuses the whole request.
    if (!digest.is_string()) return make_error(args.invalid("held", commands::invalid_type_reason(digest, "a string")));
    held.emplace(key, digest.get<std::string>());
  }
  auto applied_member = args.member("applied");
  if (!applied_member) return make_error(applied_member.error());
  // Only a real true counts; a missing member, null or the number 1 is treated as a page start.
  const bool applied =
      applied_member.value() && applied_member.value()->is_boolean() && applied_member.value()->get<bool>();
  const std::string window = request.window_label;
  const std::int64_t now = app->steady_ms();
  return Body([state = state.value(), held = std::move(held), applied, window, now]() -> Result<Json> {
    using Phase = KeeperState::Phase;
    Json reply = empty_sync();
    // Only the window that was given the sync can end it; applied from another window leaves the
    // phase as it is.
    if (applied && state->phase == Phase::Syncing && state->syncing_window == window) {
      // The page has put the answer in and written its seeds through (they came before this request).
      state->keeper.synced();
      state->phase = Phase::Synced;
    } else if (state->phase == Phase::Syncing && state->syncing_window != window &&
               now - state->sync_started_ms < kKeeperSyncGraceMs) {
      // Another page is being brought in line: this one reads nothing before that is done.
      reply["wait"] = true;
      // With a sync begun at 5,000 ms, another window asking at 12,000 waits, while one asking at
      // 15,000 takes the sync over. Returning here also leaves the notice unspent for a later
      // reply.
      return reply;
    } else if (state->phase != Phase::Synced && !applied) {
      // The session's first start (or a page that started it and was lost before it said it was done).
      const auto sync = state->keeper.sync_for(held);
      // An unavailable keeper has nothing to bring in line, so the phase goes straight to Synced
      // and no other page has to wait.
      state->phase = state->keeper.unavailable().empty() ? Phase::Syncing : Phase::Synced;
      state->syncing_window = window;
      state->sync_started_ms = now;
      reply["put"] = sync.put;
      reply["remove"] = sync.remove;
      reply["seed"] = sync.seed;
      std::vector<std::string> put_keys;
      for (const auto& [key, text] : sync.put) put_keys.push_back(key);
      if (!put_keys.empty() || !sync.remove.empty()) {
        state->restored = true;
        std::fprintf(stderr, "keeper: the web store missed what was kept; put back: %s%s%s\n", joined(put_keys).c_str(),
                     sync.remove.empty() ? "" : "; removed again: ", joined(sync.remove).c_str());
      }
    }
    // Of the large texts the page holds as the keeper does (or is given now), their versions.
    std::map<std::string, std::string> given;
    // large_versions looks only at the keys of this map, so the texts are not copied.
    for (const auto& [key, text] : reply["put"].items()) given.emplace(key, "");
    reply["versions"] = state->keeper.large_versions(held, given);
    // Another window's sync may have set restored earlier; the notice still waits for the main
    // window's start and is given once.
    if (!applied && window == labels::kMain && !state->told && (state->restored || state->set_aside)) {
      state->told = true;
      reply["notice"] = Json{{"restored", state->restored},
                             {"setAside", state->set_aside ? Json(state->set_aside->string()) : Json(nullptr)}};
    }
    return reply;
  });
}

}  // namespace salvek::frame

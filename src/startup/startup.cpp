/*
 * Reports how the start-at-login registration stands and changes it only where it differs from the
 * user's wish. A change begins with a fresh status from the service, which includes whether the
 * executable lies in a temporary folder; both sides of that test go through the same path
 * normalization.
 */
#include "startup/startup.h"

#include <cstdlib>
#include <system_error>

#include "commands/host_texts.h"

namespace salvek::startup {

namespace fs = std::filesystem;
using shell::Json;
using shell::make_error;
using shell::Result;
using shell::Status;

const std::string kTemporaryFolderRefusal = texts::kTemporaryFolderRefusal;

Json startup_status_json(const StartupStatus& status) {
  // The object keeps its keys sorted, which is this order.
  Json out = Json::object();
  out["enabled"] = status.enabled;
  out["registeredHere"] = status.registered_here;
  out["temporary"] = status.temporary;
  return out;
}

std::string normalize_startup_path(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  // Resolving links lets a folder that is itself a link match an executable given by its real
  // path. If resolving fails, the path is only tidied as text and may keep its links.
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec) p = fs::path(path).lexically_normal();
  std::string out = p.lexically_normal().string();
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

Environment process_environment() {
  // The value is copied because a later change of the environment may overwrite what getenv points
  // to. A variable set to nothing gives an empty string, not none.
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::vector<std::string> temporary_folders(const Environment& environment) {
  std::vector<std::string> folders;
  std::error_code ec;
  const fs::path system = fs::temp_directory_path(ec);
  if (!ec) folders.push_back(system.string());
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    if (auto value = environment(name)) folders.push_back(*value);
  }
  folders.emplace_back("/tmp");
  folders.emplace_back("/var/tmp");
  return folders;
}

bool is_in_temporary_folder(const std::string& executable, const std::vector<std::string>& folders) {
  const std::string e = normalize_startup_path(executable);
  for (const auto& folder : folders) {
    const std::string n = normalize_startup_path(folder);
    // An empty form (an empty value, or the root itself) names no temporary folder.
    if (n.empty()) continue;
    // The "/" test keeps a mere shared prefix from matching: for "/tmp", "/tmp/app" has "/" at
    // index 4 and matches, while "/tmpfiles/app" has "f" there and does not. The size test before
    // it keeps that index in range.
    if (e == n || (e.size() > n.size() && e.compare(0, n.size(), n) == 0 && e[n.size()] == '/')) return true;
  }
  return false;
}

Result<StartupStatus> query_startup_status(shell::StartAtLogin& service, const std::vector<std::string>& folders) {
  // The first failing answer ends the query with its error, so a status is returned only when it
  // is complete.
  auto executable = service.executable_path();
  if (!executable) return make_error(executable.error());
  StartupStatus status;
  status.temporary = is_in_temporary_folder(executable.value(), folders);
  auto enabled = service.is_enabled();
  if (!enabled) return make_error(enabled.error());
  status.enabled = enabled.value();
  auto here = service.registered_here();
  if (!here) return make_error(here.error());
  status.registered_here = here.value();
  return status;
}

Status sync_startup_setting(shell::StartAtLogin& service, const std::vector<std::string>& folders, bool desired) {
  auto status = query_startup_status(service, folders);
  if (!status) return make_error(status.error());
  const StartupStatus& s = status.value();
  if (desired) {
    // This comes before the check for an existing registration, so a copy in a temporary folder is
    // refused even when it is already registered.
    if (s.temporary) return make_error(kTemporaryFolderRefusal);
    if (s.enabled && s.registered_here) return {};
    // Also reached when start at login is on but does not start this executable.
    return service.enable();
  }
  // Neither the temporary folder nor registered_here matters here: a registration that starts
  // another copy is switched off as well.
  if (s.enabled) return service.disable();
  return {};
}

}  // namespace salvek::startup

// The rule for event names, and the events the shell itself sends: its page downloads', the profile's
// storage state, and a window's own moves and resizes (the pages' names for those are in web/frame/window.ts).
#pragma once

#include <string_view>

namespace salvek::shell {

// To the window whose page started a download: {fileName, path} once saved, {fileName, error} if not.
inline constexpr std::string_view kDownloadFinishedEvent = "download-finished";
// To every window when the profile's file system stops or starts again keeping writes: {writable}.
inline constexpr std::string_view kStorageStateEvent = "storage-state";
// To a window's own page after it moved (its outer position) or was resized (its inner size).
inline constexpr std::string_view kWindowMovedEvent = "salvek://window-moved";
inline constexpr std::string_view kWindowResizedEvent = "salvek://window-resized";

// An event name is letters and digits (ASCII) with "-", "/", ":" and "_"; the services refuse any other
// name, from the host as from a page, with this text.
inline constexpr std::string_view kInvalidEventNameText =
    "invalid event name: only letters, digits, \"-\", \"/\", \":\" and \"_\" are allowed";

constexpr bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '/' && c != ':' && c != '_') return false;
  }
  return true;
}

}  // namespace salvek::shell

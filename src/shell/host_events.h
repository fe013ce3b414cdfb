// The rule for event names, and the events only the host sends. Pages hear those but may not send
// them: an emit of one of these names from a page is refused, so no page can fake an early return, a
// go-hint state, a bubble's arrival, a reminder or a saved download.
#pragma once

#include <array>
#include <string_view>

namespace salvek::shell {

inline constexpr std::string_view kFinalPauseReturnedEvent = "final-pause-returned";
inline constexpr std::string_view kGoHintStateEvent = "go-hint-state";
inline constexpr std::string_view kCoachingPresentedEvent = "coaching-presented";
inline constexpr std::string_view kPrayerRuntimeEvent = "prayer-runtime-event";
// To the window whose page started a download: {fileName, path} once saved, {fileName, error} if not.
inline constexpr std::string_view kDownloadFinishedEvent = "download-finished";
// To every window when the profile's file system stops or starts again keeping writes: {writable}.
inline constexpr std::string_view kStorageStateEvent = "storage-state";

inline constexpr std::array<std::string_view, 6> kHostOnlyEvents = {kFinalPauseReturnedEvent, kGoHintStateEvent,
                                                                    kCoachingPresentedEvent,  kPrayerRuntimeEvent,
                                                                    kDownloadFinishedEvent,   kStorageStateEvent};

// Byte-exact: the pages filter events by the exact name, so only the exact name is the host's.
constexpr bool is_host_only_event(std::string_view name) {
  for (auto reserved : kHostOnlyEvents) {
    if (name == reserved) return true;
  }
  return false;
}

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

// The events only the host sends. Pages hear those but may not send them: the shell refuses a page's emit
// of any name in kHostOnlyEvents (it gets the list as a value, PageCallRouting::host_only_events), so no
// page can fake an early return, a go-hint state, a bubble's arrival, a reminder, a saved download, the profile's
// storage state or a setting of the clock. The pages name the same events in web/frame/events.ts.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shell/event_names.h"

namespace salvek::events {

inline constexpr std::string_view kFinalPauseReturnedEvent = "final-pause-returned";
inline constexpr std::string_view kGoHintStateEvent = "go-hint-state";
inline constexpr std::string_view kCoachingPresentedEvent = "coaching-presented";
inline constexpr std::string_view kPrayerRuntimeEvent = "prayer-runtime-event";
// To every window when the schedule thread saw the wall clock set or the machine resume (payload null).
inline constexpr std::string_view kWallClockChangedEvent = "wall-clock-changed";

inline constexpr std::array<std::string_view, 7> kHostOnlyEvents = {
    kFinalPauseReturnedEvent, kGoHintStateEvent,         kCoachingPresentedEvent,
    kPrayerRuntimeEvent,      shell::kStorageStateEvent, shell::kDownloadFinishedEvent,
    kWallClockChangedEvent};

// Byte-exact: the pages filter events by the exact name, so only the exact name is the host's.
constexpr bool is_host_only_event(std::string_view name) {
  for (auto reserved : kHostOnlyEvents) {
    if (name == reserved) return true;
  }
  return false;
}

// The list as the shell takes it (QtAppOptions::host_only_events, PageCallRouting::host_only_events).
inline std::vector<std::string> host_only_event_list() { return {kHostOnlyEvents.begin(), kHostOnlyEvents.end()}; }

}  // namespace salvek::events

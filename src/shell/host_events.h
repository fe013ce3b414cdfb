// The events only the host sends. Pages hear them but may not send them: an emit of one of these names
// from a page is refused, so no page can fake an early return, a go-hint state, a bubble's arrival, a
// reminder or a saved download.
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

inline constexpr std::array<std::string_view, 5> kHostOnlyEvents = {
    kFinalPauseReturnedEvent, kGoHintStateEvent, kCoachingPresentedEvent, kPrayerRuntimeEvent, kDownloadFinishedEvent};

// Byte-exact: the pages filter events by the exact name, so only the exact name is the host's.
constexpr bool is_host_only_event(std::string_view name) {
  for (auto reserved : kHostOnlyEvents) {
    if (name == reserved) return true;
  }
  return false;
}

}  // namespace salvek::shell

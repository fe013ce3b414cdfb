// The labels of the seven windows, in the order of the window table. Every use of a label on the host
// names it through these constants.
#pragma once

#include <array>
#include <string_view>

namespace salvek::labels {

inline constexpr char kMain[] = "main";
inline constexpr char kStrict[] = "strict";
inline constexpr char kRing[] = "ring";
inline constexpr char kCheckpoint[] = "checkpoint";
inline constexpr char kCoaching[] = "coaching";
inline constexpr char kGoHint[] = "go-hint";
inline constexpr char kPause[] = "pause";

inline constexpr std::array<std::string_view, 7> kAll = {kMain,     kStrict, kRing, kCheckpoint,
                                                         kCoaching, kGoHint, kPause};

}  // namespace salvek::labels

/*
 * Decides from the origin flag and a label lookup alone, keeping no state between requests.
 */
#include "shell/position_permission.h"

#include <algorithm>

namespace salvek::shell {

PositionRequest position_request(const PositionPermission& permission, std::string_view window_label, bool own_origin) {
  if (!own_origin) return PositionRequest::Refuse;
  const auto& windows = permission.windows;
  // Labels must match whole and by case: with {"main"}, "main" gives AskUser but "Main" gives
  // Refuse.
  return std::find(windows.begin(), windows.end(), window_label) != windows.end() ? PositionRequest::AskUser
                                                                                  : PositionRequest::Refuse;
}

}  // namespace salvek::shell

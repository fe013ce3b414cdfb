// Pages that ask for the device position. Only the windows named here, and only for a page on the
// application's own origin, get the question put to the user; every other request is refused unasked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace salvek::shell {

// The question shown each time a page asks (the user's answer holds for that one request).
struct PositionPrompt {
  std::string title;
  std::string question;
  std::string allow;
  std::string deny;
};

struct PositionPermission {
  std::vector<std::string> windows;  // labels whose pages may ask; empty: none
  PositionPrompt prompt;
};

enum class PositionRequest { Refuse, AskUser };

PositionRequest position_request(const PositionPermission& permission, std::string_view window_label, bool own_origin);

}  // namespace salvek::shell

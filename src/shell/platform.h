// The platform this build runs on, as the host's user-visible texts name it.
#pragma once

namespace salvek::shell {

inline constexpr const char* kPlatformName = "لينكس";

}  // namespace salvek::shell

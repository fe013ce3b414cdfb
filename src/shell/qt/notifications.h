// Desktop notifications through the freedesktop notification service on the session bus.
#pragma once

#include <string>

#include "shell/result.h"

namespace salvek::shell {

// Posts one notification with `title` as its summary and `body` as its text (escaped, since servers may
// read the body as markup). No icon, actions or hints; the server's default time-out. A missing session
// bus or notification service is an error text. Call on the main thread; it waits for the server's
// answer for at most a couple of seconds.
Status post_desktop_notification(const std::string& app_name, const std::string& title, const std::string& body);

}  // namespace salvek::shell

// Host commands that exist only in test builds (SALVEK_TEST_HOOKS): they let end-to-end tests send host
// events the way host logic does. A release build answers none of them.
#pragma once

#include "shell/shell.h"

namespace salvek::program {

// "__test_emit_to_window" {label, event, payload} and "__test_emit_to_all" {event, payload}: true when
// the name is one of them (the reply is then sent); always false in a release build.
bool handle_host_test_command(const shell::AppPtr& app, shell::CommandRequest& request);

}  // namespace salvek::program

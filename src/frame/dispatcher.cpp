#include "frame/dispatcher.h"

namespace salvek::frame {

bool dispatch_command(const shell::AppPtr&, shell::CommandRequest) { return false; }

bool call_command_dispatcher(const shell::AppPtr& app, shell::CommandRequest request) {
  return dispatch_command(app, std::move(request));
}

}  // namespace salvek::frame

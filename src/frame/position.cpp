#include "frame/position.h"

#include "commands/host_texts.h"
#include "commands/window_labels.h"

namespace salvek::frame {

shell::PositionPermission position_permission() {
  shell::PositionPermission permission;
  permission.windows = {labels::kMain};
  permission.prompt.title = texts::kPositionPromptTitle;
  permission.prompt.question = texts::kPositionPromptQuestion;
  permission.prompt.allow = texts::kPositionPromptAllow;
  permission.prompt.deny = texts::kPositionPromptDeny;
  return permission;
}

}  // namespace salvek::frame

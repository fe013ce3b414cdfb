/*
 * Fills the permission from compiled-in constants: a window list holding a single label, and four
 * prompt strings copied one by one from the position texts.
 */
#include "frame/position.h"

#include "commands/host_texts.h"
#include "commands/window_labels.h"

namespace salvek::frame {

shell::PositionPermission position_permission() {
  shell::PositionPermission permission;
  permission.windows = {labels::kMain};
  permission.prompt.title = texts::kPositionPrompt.title;
  permission.prompt.question = texts::kPositionPrompt.question;
  permission.prompt.allow = texts::kPositionPrompt.allow;
  permission.prompt.deny = texts::kPositionPrompt.deny;
  return permission;
}

}  // namespace salvek::frame

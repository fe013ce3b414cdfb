// The context menu of a page: a right-to-left menu of the given edit entries, or none.
#pragma once

#include <functional>
#include <vector>

#include "shell/edit_menu.h"

class QMenu;
class QWidget;

namespace salvek::shell {

// The menu of `entries` (owned by `parent`, deleted once closed), whose enabled entries call `run`;
// nullptr when there are no entries.
QMenu* make_edit_menu(QWidget* parent, const std::vector<EditMenuEntry>& entries,
                      const std::function<void(EditAction)>& run);

}  // namespace salvek::shell

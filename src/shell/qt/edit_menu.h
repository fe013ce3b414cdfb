// The context menu of a page: a right-to-left menu of a text field's edit actions, or none.
#pragma once

#include <functional>

#include "shell/page_menu.h"

class QMenu;
class QWidget;

namespace salvek::shell {

// The menu for `state` (owned by `parent`, deleted once closed), whose entries call `run`; nullptr
// where the place has no edit actions.
QMenu* make_edit_menu(QWidget* parent, const EditState& state, const EditMenuTexts& texts,
                      const std::function<void(EditAction)>& run);

}  // namespace salvek::shell

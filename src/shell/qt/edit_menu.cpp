/*
 * Builds a popup menu in which each entry reports its own action through one shared callback.
 */
#include "shell/qt/edit_menu.h"

#include <QAction>
#include <QMenu>

namespace salvek::shell {

QMenu* make_edit_menu(QWidget* parent, const std::vector<EditMenuEntry>& entries,
                      const std::function<void(EditAction)>& run) {
  if (entries.empty()) return nullptr;
  auto* menu = new QMenu(parent);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setLayoutDirection(Qt::RightToLeft);
  for (const auto& entry : entries) {
    QAction* action = menu->addAction(QString::fromStdString(entry.text));
    action->setEnabled(entry.enabled);
    // `run` and the action are captured by copy, because the menu outlives this call and the
    // references may not.
    QObject::connect(action, &QAction::triggered, menu, [run, which = entry.action] {
      if (run) run(which);
    });
  }
  return menu;
}

}  // namespace salvek::shell

/*
 * Turns a tray description into a Qt icon with a menu and routes clicks to the caller's handlers.
 * The images are decoded first, then the menu is filled, and the icon that ties them together
 * comes last. The handlers are copied into the signal connections, so the caller's structs need
 * not outlive the call. At quit both objects are deleted explicitly.
 */
#include "shell/qt/tray.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

#include <cstdio>

namespace salvek::shell {

Status create_qt_tray(const TraySpec& spec, const TrayHandlers& handlers, QObject* parent) {
  QIcon icon;
  // Each image becomes one more size for Qt to choose from; an empty list gives a blank icon and
  // no error.
  for (const auto& image : spec.icon) {
    QImage decoded;
    if (!decoded.loadFromData(image.png.data(), static_cast<int>(image.png.size()), "PNG")) {
      return make_error("tray icon image could not be decoded");
    }
    icon.addPixmap(QPixmap::fromImage(decoded));
  }

  // The menu has no parent widget: the tray icon owns it through `parent`'s lifetime below.
  auto* menu = new QMenu();
  menu->setLayoutDirection(Qt::RightToLeft);
  for (const auto& item : spec.menu) {
    QAction* action = menu->addAction(QString::fromStdString(item.text));
    if (!action) return make_error("tray menu item could not be created: " + item.id);
    const std::string id = item.id;
    QObject::connect(action, &QAction::triggered, [on_menu = handlers.on_menu, id] {
      if (on_menu) on_menu(id);
    });
  }

  auto* tray = new QSystemTrayIcon(icon, parent);
  tray->setObjectName(QString::fromStdString(spec.id));
  tray->setToolTip(QString::fromStdString(spec.tooltip));
  tray->setContextMenu(menu);
  // The icon's embedded window must go while the application is still whole: destroyed as a child of
  // the application object it crashes inside ~QWidget on the way out.
  QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                   [tray = QPointer<QSystemTrayIcon>(tray), menu = QPointer<QMenu>(menu)] {
                     // The icon goes first: its click handler holds the menu as a plain pointer,
                     // and that connection ends with the icon. Either pointer reads null if its
                     // object is already gone, which makes the delete a no-op.
                     delete tray.data();
                     delete menu.data();
                   });
  const bool menu_on_left = spec.menu_on_left_click;
  QObject::connect(tray, &QSystemTrayIcon::activated,
                   [on_icon = handlers.on_icon, menu_on_left, menu](QSystemTrayIcon::ActivationReason reason) {
                     TrayIconEvent event;
                     switch (reason) {
                       case QSystemTrayIcon::Trigger:
                         if (menu_on_left) {
                           // The click is used up here and on_icon hears nothing; a double click
                           // is still reported as DoubleClick with Left, whatever menu_on_left
                           // says.
                           menu->popup(QCursor::pos());
                           return;
                         }
                         event = {TrayIconEventKind::Click, MouseButton::Left, true};
                         break;
                       case QSystemTrayIcon::MiddleClick:
                         event = {TrayIconEventKind::Click, MouseButton::Middle, true};
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         event = {TrayIconEventKind::DoubleClick, MouseButton::Left, true};
                         break;
                       case QSystemTrayIcon::Context:
                         // The context menu opens by itself.
                         event = {TrayIconEventKind::Click, MouseButton::Right, true};
                         break;
                       default:
                         return;
                     }
                     if (on_icon) on_icon(event);
                   });
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    std::fprintf(stderr, "tray: no system tray on this desktop; running without a tray icon\n");
  }
  // Called even without a tray: Qt adds a visible icon by itself should one appear later.
  tray->show();
  return {};
}

}  // namespace salvek::shell

#include "shell/qt/notifications.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace salvek::shell {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kReplyTimeoutMs = 2000;

// Without a bus address QtDBus would start a private session bus that outlives the process; look for
// the usual socket instead and report the absence.
bool session_bus_configured() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

}  // namespace

Status post_desktop_notification(const std::string& app_name, const std::string& title, const std::string& body) {
  if (!session_bus_configured()) return make_error("notification service unavailable: no session bus");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return make_error("notification service unavailable: " + bus.lastError().message().toStdString());
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  // app_name, replaces_id, app_icon, summary (plain text), body (may be read as markup), actions,
  // hints, expire_timeout (-1: the server's default).
  call << QString::fromStdString(app_name) << uint(0) << QString() << QString::fromStdString(title)
       << QString::fromStdString(body).toHtmlEscaped() << QStringList() << QVariantMap() << int(-1);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    return make_error("notification service unavailable: " + reply.errorMessage().toStdString());
  }
  return {};
}

}  // namespace salvek::shell

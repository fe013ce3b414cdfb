// Desktop notifications against a private session bus with a stand-in notification server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>

#include <memory>
#include <optional>

#include "shell/qt/notifications.h"

namespace {

// Starts a private dbus-daemon for the whole suite and checks what post_desktop_notification
// returns and sends over it. The fixture's static address is the sign of success: it stays empty
// when the daemon did not come up, and the tests that need the bus then skip. One test runs
// without a reachable bus, one with a bus but no service, and one registers FakeNotificationServer
// on a second thread. That server stores the latest call under a mutex, and the test thread reads
// it back through last().
struct Received {
  QString app, icon, summary, body;
  uint replaces = 0;
  QStringList actions;
  int timeout = 0;
};

// The class info sets the D-Bus interface name the slots are exported under, and Q_OBJECT in a
// source file needs the .moc include at the end.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // Returns a copy made under the lock, as the test thread calls this while Notify belongs to the
  // server's thread; empty means no call arrived.
  std::optional<Received> last() {
    QMutexLocker lock(&mutex_);
    return last_;
  }

 public slots:
  // QtDBus derives the message signature from these parameter types (susssasa{sv}i, returning u),
  // so changing one of them stops the call from matching.
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap&, int timeout) {
    QMutexLocker lock(&mutex_);
    last_ = Received{app, icon, summary, body, replaces, actions, timeout};
    return 1;
  }

 private:
  QMutex mutex_;
  std::optional<Received> last_;
};

// A bus of our own with no activatable services, so a missing server stays missing.
class Notifications : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      // QCoreApplication keeps references to argc and argv for its whole life, so they are static
      // rather than locals of this function.
      static int argc = 1;
      static char name[] = "qt_notifications_test";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
    // This early return, like those below, leaves address_ empty, which use_private_bus turns into
    // a skip.
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) return;
    dir_ = new QTemporaryDir();
    const QString config = dir_->filePath("bus.conf");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return;
    // The socket is created inside the temporary folder, and the policy lets any connection own a
    // name, which the fake server needs.
    f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                           "</policy></busconfig>")
                .arg(dir_->path())
                .toUtf8());
    // Closing flushes the configuration to disk before the daemon reads it.
    f.close();
    daemon_ = new QProcess();
    // Without forking the daemon stays the direct child that kill() reaches; it prints its address
    // on standard output, where readLine picks it up.
    daemon_->start("dbus-daemon", {"--nofork", "--print-address=1", "--config-file=" + config});
    if (!daemon_->waitForStarted(5000) || !daemon_->waitForReadyRead(5000)) return;
    address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
  }

  static void TearDownTestSuite() {
    if (daemon_) {
      daemon_->kill();
      // The daemon must be gone before its QProcess is deleted and before the folder holding its
      // socket is removed.
      daemon_->waitForFinished(5000);
      delete daemon_;
      daemon_ = nullptr;
    }
    delete dir_;
    dir_ = nullptr;
  }

  void use_private_bus() {
    // GTEST_SKIP returns from this helper only, so each caller has to check IsSkipped() and return
    // by itself.
    if (address_.isEmpty()) GTEST_SKIP() << "no dbus-daemon to start a private bus";
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }

  static inline QTemporaryDir* dir_ = nullptr;
  static inline QProcess* daemon_ = nullptr;
  static inline QString address_;
};

TEST_F(Notifications, NoSessionBusIsAnErrorText) {
  const QByteArray saved_address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  const QByteArray saved_runtime = qgetenv("XDG_RUNTIME_DIR");
  QTemporaryDir empty_runtime;
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  // With no address set, a D-Bus client can still find the user's bus through the runtime folder;
  // an empty folder closes that route too.
  qputenv("XDG_RUNTIME_DIR", empty_runtime.path().toUtf8());
  auto status = salvek::shell::post_desktop_notification("Salvek", "t", "b");
  // The environment is put back before the assertions, because a failed ASSERT leaves the test at
  // once.
  qputenv("DBUS_SESSION_BUS_ADDRESS", saved_address);
  qputenv("XDG_RUNTIME_DIR", saved_runtime);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "notification service unavailable: no session bus");
}

TEST_F(Notifications, MissingServiceIsAnErrorText) {
  use_private_bus();
  if (IsSkipped()) return;
  auto status = salvek::shell::post_desktop_notification("Salvek", "t", "b");
  ASSERT_FALSE(status);
  // rfind with position 0 tests for a prefix: it gives 0 on a match and npos otherwise. The text
  // after the prefix is left open.
  EXPECT_EQ(status.error().rfind("notification service unavailable: ", 0), 0u) << status.error();
}

TEST_F(Notifications, PostsTitleAndEscapedBody) {
  use_private_bus();
  if (IsSkipped()) return;
  // The server answers on a thread of its own: the call below blocks the main thread.
  QThread server_thread;
  server_thread.start();
  auto server = std::make_unique<FakeNotificationServer>();
  server->moveToThread(&server_thread);
  QDBusConnection server_bus = QDBusConnection::connectToBus(address_, "fake-notification-server");
  ASSERT_TRUE(server_bus.isConnected());
  ASSERT_TRUE(server_bus.registerService("org.freedesktop.Notifications"));
  // Calls are delivered in the thread the object lives in, so it was moved to the server thread
  // before being registered here.
  ASSERT_TRUE(
      server_bus.registerObject("/org/freedesktop/Notifications", server.get(), QDBusConnection::ExportAllSlots));

  auto status = salvek::shell::post_desktop_notification("Salvek", "حان الفجر <i>", "<b>a & \"b\"</b>\nبعد الأذان");
  EXPECT_TRUE(status) << (status ? "" : status.error());
  auto got = server->last();

  server_bus.unregisterObject("/org/freedesktop/Notifications");
  server_bus.unregisterService("org.freedesktop.Notifications");
  QDBusConnection::disconnectFromBus("fake-notification-server");
  server_thread.quit();
  // A QThread must not be destroyed while running; waiting here also ends the server's event
  // handling before the server object is destroyed.
  server_thread.wait();

  // The assertions come after the teardown, so a failure here cannot leave the thread running or
  // the name registered.
  ASSERT_TRUE(got);
  EXPECT_EQ(got->app, "Salvek");
  EXPECT_EQ(got->summary, QString::fromUtf8("حان الفجر <i>"));
  // Only the body is escaped, with the line break kept; the title's "<i>" arrived unchanged above.
  EXPECT_EQ(got->body, QString::fromUtf8("&lt;b&gt;a &amp; &quot;b&quot;&lt;/b&gt;\nبعد الأذان"));
  EXPECT_EQ(got->icon, "");
  EXPECT_EQ(got->replaces, 0u);
  EXPECT_TRUE(got->actions.isEmpty());
  // In the notification protocol -1 leaves the display time to the server.
  EXPECT_EQ(got->timeout, -1);
}

}  // namespace

#include "qt_notifications_test.moc"

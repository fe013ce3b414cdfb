// The single-instance lock and the hand-over socket: the folder in the shared temporary folder is the
// user's alone, a removed socket is listened on again, a launch that finds the lock held but nobody
// answering says so, a hand-over connection is bounded in size and time, and the profile's own lock keeps
// one copy per profile whatever is removed from the runtime folder; a launch from another runtime folder
// reaches the running copy through the profile's record of its address.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QTemporaryDir>

#include "shell/qt/single_instance.h"

namespace {

using salvek::shell::HandoverLimits;
using salvek::shell::SingleInstance;

// Runs the event loop until `done` or the deadline; returns `done()`.
template <class F>
bool pump_until(F done, int ms = 3000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

struct Handed {
  std::vector<std::vector<std::string>> calls;
  salvek::shell::SecondInstanceCallback callback() {
    return [this](const std::vector<std::string>& args, const std::string&) { calls.push_back(args); };
  }
};

constexpr HandoverLimits kQuick{1024, 300, 300};

TEST(SingleInstance, FallbackFolderIsMadePrivateAndAForeignOneIsRefused) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString mine = root.filePath("app-1000");
  {
    SingleInstance instance(mine, QStringLiteral("test.instance"), true, kQuick);
    EXPECT_EQ(instance.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Primary);
    EXPECT_EQ(QFile::permissions(mine) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QFile::exists(instance.socket_path()));
    EXPECT_TRUE(instance.socket_path().startsWith(mine + "/"));
  }
  // A folder someone opened to everyone: not used, and nothing is put into it.
  const QString open = root.filePath("app-open");
  ASSERT_TRUE(QDir().mkpath(open));
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
  SingleInstance instance(open, QStringLiteral("test.instance"), true, kQuick);
  EXPECT_EQ(instance.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Failed);
  EXPECT_TRUE(instance.error().contains(QStringLiteral("is open to other users"))) << qPrintable(instance.error());
  EXPECT_TRUE(QDir(open).isEmpty());
}

TEST(SingleInstance, ARemovedSocketIsListenedOnAgain) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  Handed handed;
  SingleInstance primary(root.path(), QStringLiteral("test.instance"), false, kQuick);
  ASSERT_EQ(primary.claim({"salvek"}, "/", handed.callback()), SingleInstance::Role::Primary);
  ASSERT_TRUE(QFile::remove(primary.socket_path()));
  ASSERT_TRUE(pump_until([&] { return QFile::exists(primary.socket_path()); }));

  QLocalSocket socket;
  socket.connectToServer(primary.socket_path());
  ASSERT_TRUE(socket.waitForConnected(1000));
  socket.write(salvek::shell::encode_handover({"salvek", "--again"}, "/"));
  ASSERT_TRUE(pump_until([&] { return !handed.calls.empty(); }));
  EXPECT_EQ(handed.calls[0], (std::vector<std::string>{"salvek", "--again"}));
}

TEST(SingleInstance, ALockHeldByALiveProcessWithoutAListenerIsUnanswered) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // This process holds the lock (it is alive) and nobody listens.
  QLockFile held(QDir(root.path()).filePath("test.instance.lock"));
  ASSERT_TRUE(held.tryLock(0));
  SingleInstance later(root.path(), QStringLiteral("test.instance"), false, kQuick);
  EXPECT_EQ(later.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Unanswered);
  EXPECT_TRUE(later.error().contains(QStringLiteral("no instance of this user answers"))) << qPrintable(later.error());
  EXPECT_FALSE(QFile::exists(later.socket_path())) << "the later launch does not listen";
}

TEST(SingleInstance, AHandoverConnectionIsBoundedInSizeAndTime) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  Handed handed;
  SingleInstance primary(root.path(), QStringLiteral("test.instance"), false, kQuick);
  ASSERT_EQ(primary.claim({"salvek"}, "/", handed.callback()), SingleInstance::Role::Primary);

  auto connect = [&](QLocalSocket& s) {
    s.connectToServer(primary.socket_path());
    return s.waitForConnected(1000);
  };
  // Longer than the limit, without its end: dropped at once, long before the time limit.
  QLocalSocket flood;
  ASSERT_TRUE(connect(flood));
  flood.write(QByteArray(64 * 1024, 'x'));
  QDeadlineTimer before_timeout(250);
  ASSERT_TRUE(pump_until([&] { return flood.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_FALSE(before_timeout.hasExpired()) << "dropped for its size";

  // A whole line, but over the limit: dropped, not handed over.
  QLocalSocket long_line;
  ASSERT_TRUE(connect(long_line));
  long_line.write(salvek::shell::encode_handover({std::string(2000, 'a')}, "/"));
  ASSERT_TRUE(pump_until([&] { return long_line.state() == QLocalSocket::UnconnectedState; }));

  // A line that never ends: dropped after the time limit.
  QLocalSocket slow;
  ASSERT_TRUE(connect(slow));
  slow.write(R"({"args":["salvek"],)");
  QDeadlineTimer at_timeout(200);
  ASSERT_TRUE(pump_until([&] { return slow.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_TRUE(at_timeout.hasExpired()) << "not before its time";

  EXPECT_TRUE(handed.calls.empty()) << "nothing that was dropped reached the program";
  // A hand-over within both limits still arrives.
  QLocalSocket good;
  ASSERT_TRUE(connect(good));
  good.write(salvek::shell::encode_handover({"salvek"}, "/"));
  ASSERT_TRUE(pump_until([&] { return handed.calls.size() == 1; }));
}

TEST(SingleInstance, HandoverLineRoundTripsAndRefusesDeepNesting) {
  std::vector<std::string> args;
  std::string cwd;
  ASSERT_TRUE(salvek::shell::decode_handover(salvek::shell::encode_handover({"a", "--b"}, "/home/x"), args, cwd));
  EXPECT_EQ(args, (std::vector<std::string>{"a", "--b"}));
  EXPECT_EQ(cwd, "/home/x");
  const QByteArray deep = R"({"args":[],"cwd":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}\n";
  EXPECT_FALSE(salvek::shell::decode_handover(deep, args, cwd));
}

TEST(SingleInstance, OneCopyPerProfileWhateverIsRemovedFromTheRuntimeFolder) {
  struct Case {
    const char* what;
    bool remove_lock;
    bool remove_socket;
  };
  for (const Case& c : {Case{"lock file removed", true, false}, Case{"socket removed", false, true},
                        Case{"both removed", true, true}}) {
    QTemporaryDir runtime;
    QTemporaryDir profile;
    ASSERT_TRUE(runtime.isValid() && profile.isValid());
    Handed handed;
    SingleInstance primary(runtime.path(), QStringLiteral("test.instance"), false, kQuick, profile.path());
    ASSERT_EQ(primary.claim({"salvek"}, "/", handed.callback()), SingleInstance::Role::Primary) << c.what;
    EXPECT_TRUE(QFile::exists(primary.profile_lock_path())) << c.what;
    if (c.remove_lock) {
      ASSERT_TRUE(QFile::remove(primary.lock_path())) << c.what;
    }
    if (c.remove_socket) {
      ASSERT_TRUE(QFile::remove(primary.socket_path())) << c.what;
      ASSERT_TRUE(pump_until([&] { return QFile::exists(primary.socket_path()); })) << c.what;
    }
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(primary.socket_path()).constData(), &before), 0) << c.what;

    SingleInstance later(runtime.path(), QStringLiteral("test.instance"), false, kQuick, profile.path());
    EXPECT_EQ(later.claim({"salvek", "--later"}, "/", nullptr), SingleInstance::Role::Secondary) << c.what;
    ASSERT_TRUE(pump_until([&] { return handed.calls.size() == 1; })) << c.what;
    EXPECT_EQ(handed.calls[0], (std::vector<std::string>{"salvek", "--later"})) << c.what;
    // The running copy's socket is the same file: the later launch neither removed nor replaced it.
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(primary.socket_path()).constData(), &after), 0) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(QFile::exists(primary.lock_path()), !c.remove_lock) << "the later launch took no session lock";
  }
}

TEST(SingleInstance, AProfileInUseWithoutAListenerRunsNothingAndItsLockGoesWithTheProcess) {
  QTemporaryDir runtime;
  QTemporaryDir profile;
  ASSERT_TRUE(runtime.isValid() && profile.isValid());
  const QString name = QStringLiteral("test.instance");
  {
    // Another copy holds the profile (a lock of its own open file) and nobody listens.
    const QByteArray path = QFile::encodeName(QDir(profile.path()).filePath(name + ".lock"));
    const int held = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    SingleInstance later(runtime.path(), name, false, kQuick, profile.path());
    EXPECT_EQ(later.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Unanswered);
    EXPECT_TRUE(later.error().contains(later.profile_lock_path())) << qPrintable(later.error());
    EXPECT_TRUE(QDir(runtime.path()).isEmpty()) << "nothing was made in the runtime folder";
    ::close(held);
  }
  {
    SingleInstance first(runtime.path(), name, false, kQuick, profile.path());
    ASSERT_EQ(first.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Primary) << "the released lock is free";
  }
  SingleInstance next(runtime.path(), name, false, kQuick, profile.path());
  EXPECT_EQ(next.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Primary) << "gone with its holder";
}

TEST(SingleInstance, ALiveListenerOfAnotherProfileKeepsItsSocket) {
  QTemporaryDir runtime;
  QTemporaryDir profile_a;
  QTemporaryDir profile_b;
  ASSERT_TRUE(runtime.isValid() && profile_a.isValid() && profile_b.isValid());
  Handed handed;
  SingleInstance a(runtime.path(), QStringLiteral("test.instance"), false, kQuick, profile_a.path());
  ASSERT_EQ(a.claim({"salvek"}, "/", handed.callback()), SingleInstance::Role::Primary);
  ASSERT_TRUE(QFile::remove(a.lock_path()));
  struct stat before {};
  ASSERT_EQ(::lstat(QFile::encodeName(a.socket_path()).constData(), &before), 0);
  SingleInstance b(runtime.path(), QStringLiteral("test.instance"), false, kQuick, profile_b.path());
  EXPECT_EQ(b.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Failed);
  struct stat after {};
  ASSERT_EQ(::lstat(QFile::encodeName(a.socket_path()).constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// A launch whose environment names another runtime folder finds the running copy through the record in
// the profile: the record is the owner's alone, and one that others could have written is not believed.
TEST(SingleInstance, ALaunchFromAnotherRuntimeFolderReachesTheRunningCopy) {
  QTemporaryDir session_runtime;
  QTemporaryDir other_runtime;
  QTemporaryDir profile;
  ASSERT_TRUE(session_runtime.isValid() && other_runtime.isValid() && profile.isValid());
  const QString name = QStringLiteral("test.instance");
  Handed handed;
  SingleInstance primary(session_runtime.path(), name, false, kQuick, profile.path());
  ASSERT_EQ(primary.claim({"salvek"}, "/", handed.callback()), SingleInstance::Role::Primary);
  struct stat record {};
  ASSERT_EQ(::lstat(QFile::encodeName(primary.address_record_path()).constData(), &record), 0);
  EXPECT_TRUE(S_ISREG(record.st_mode));
  EXPECT_EQ(record.st_mode & 0777, 0600u) << "owner-only";

  {
    SingleInstance later(other_runtime.path(), name, false, kQuick, profile.path());
    EXPECT_EQ(later.claim({"salvek", "--from-elsewhere"}, "/", nullptr), SingleInstance::Role::Secondary);
    ASSERT_TRUE(pump_until([&] { return handed.calls.size() == 1; }));
    EXPECT_EQ(handed.calls[0], (std::vector<std::string>{"salvek", "--from-elsewhere"}));
    EXPECT_TRUE(QDir(other_runtime.path()).isEmpty()) << "nothing was made in its own runtime folder";
  }

  // A record others could write, or a link in its place, names nothing.
  const QByteArray record_path = QFile::encodeName(primary.address_record_path());
  ASSERT_EQ(::chmod(record_path.constData(), 0622), 0);
  {
    SingleInstance later(other_runtime.path(), name, false, kQuick, profile.path());
    EXPECT_EQ(later.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Unanswered);
  }
  ASSERT_EQ(::unlink(record_path.constData()), 0);
  const QByteArray elsewhere = QFile::encodeName(QDir(other_runtime.path()).filePath("record"));
  QFile copy(QString::fromLocal8Bit(elsewhere));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(QFile::encodeName(primary.socket_path()) + "\n");
  copy.close();
  ASSERT_EQ(::symlink(elsewhere.constData(), record_path.constData()), 0);
  {
    SingleInstance later(other_runtime.path(), name, false, kQuick, profile.path());
    EXPECT_EQ(later.claim({"salvek"}, "/", nullptr), SingleInstance::Role::Unanswered);
  }
  EXPECT_EQ(handed.calls.size(), 1u);
}

}  // namespace

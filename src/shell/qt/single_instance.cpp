#include "shell/qt/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include "shell/linux/durable_file.h"
#include "shell/linux/user_files.h"
#include "shell/page_json.h"

namespace salvek::shell {

namespace {

bool is_socket(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

QByteArray encode_handover(const std::vector<std::string>& args, const std::string& working_directory) {
  Json j = {{"args", args}, {"cwd", working_directory}};
  return QByteArray::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

bool decode_handover(const QByteArray& line, std::vector<std::string>& args, std::string& working_directory) {
  const Json j = read_json_text_or_null(std::string_view(line.constData(), static_cast<size_t>(line.size())));
  if (!j.is_object() || !j.contains("args") || !j["args"].is_array()) return false;
  args.clear();
  for (const auto& a : j["args"]) {
    if (!a.is_string()) return false;
    args.push_back(a.get<std::string>());
  }
  working_directory = j.contains("cwd") && j["cwd"].is_string() ? j["cwd"].get<std::string>() : std::string();
  return true;
}

SingleInstance::SingleInstance(QString folder, QString name, bool private_folder, HandoverLimits limits,
                               QString profile_folder)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      private_folder_(private_folder),
      limits_(limits),
      profile_folder_(std::move(profile_folder)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  // Closing the file releases its lock.
  if (profile_lock_fd_ >= 0) ::close(profile_lock_fd_);
}

QString SingleInstance::socket_path() const { return QDir(folder_).filePath(name_ + ".sock"); }
QString SingleInstance::lock_path() const { return QDir(folder_).filePath(name_ + ".lock"); }
QString SingleInstance::profile_lock_path() const { return QDir(profile_folder_).filePath(name_ + ".lock"); }
QString SingleInstance::address_record_path() const { return QDir(profile_folder_).filePath(name_ + ".address"); }

void SingleInstance::record_address() {
  if (profile_folder_.isEmpty() || profile_lock_fd_ < 0) return;
  const QFileInfo target(address_record_path());
  const QByteArray text = QFile::encodeName(QFileInfo(socket_path()).absoluteFilePath()) + "\n";
  const auto written = replace_file_durably(QFile::encodeName(target.absolutePath()).toStdString(),
                                            QFile::encodeName(target.fileName()).toStdString(),
                                            std::string_view(text.constData(), static_cast<size_t>(text.size())));
  if (!written) std::fprintf(stderr, "single instance: cannot record the address: %s\n", written.error().c_str());
}

QString SingleInstance::recorded_address() const {
  if (profile_folder_.isEmpty()) return {};
  const int fd = ::open(QFile::encodeName(address_record_path()).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  constexpr off_t kMaxRecord = 4096;
  QByteArray text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0022) == 0 &&
      st.st_size > 0 && st.st_size <= kMaxRecord) {
    text.resize(static_cast<qsizetype>(st.st_size));
    const ssize_t n = ::read(fd, text.data(), static_cast<size_t>(text.size()));
    text.resize(n > 0 ? static_cast<qsizetype>(n) : 0);
  }
  ::close(fd);
  const QString path = QFile::decodeName(text.trimmed());
  return QDir::isAbsolutePath(path) ? path : QString();
}

SingleInstance::Role SingleInstance::lock_profile(bool make_folder) {
  if (make_folder && !QDir().mkpath(profile_folder_)) {
    error_ = "cannot make the profile folder " + profile_folder_;
    return Role::Failed;
  }
  const QByteArray path = QFile::encodeName(profile_lock_path());
  // Not inherited by the engine's processes or anything started from here: the lock is this process's.
  int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A read-only profile can still be locked through an existing file.
  if (fd < 0 && (errno == EROFS || errno == EACCES)) fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error_ =
        "cannot open the profile's lock " + profile_lock_path() + ": " + QString::fromLocal8Bit(std::strerror(errno));
    return Role::Failed;
  }
  // The lock goes with the process, whatever way it ends: a crash leaves nothing stale.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Role::Secondary;
    error_ = "cannot lock " + profile_lock_path() + ": " + QString::fromLocal8Bit(std::strerror(err));
    return Role::Failed;
  }
  profile_lock_fd_ = fd;
  return Role::Primary;
}

SingleInstance::Role SingleInstance::hand_over(const std::vector<std::string>& args,
                                               const std::string& working_directory, const QString& held_lock) {
  // Another process owns the session; it may still be starting to listen.
  // It listens in its own runtime folder, which is this one's unless the environments differ; the
  // profile's record says which (read again on each try: it is written once the copy listens).
  const QByteArray line = encode_handover(args, working_directory);
  QElapsedTimer timer;
  timer.start();
  QString recorded;
  while (timer.elapsed() < limits_.answer_wait_ms) {
    if (send_to_primary(socket_path(), line)) return Role::Secondary;
    recorded = recorded_address();
    if (!recorded.isEmpty() && recorded != socket_path() && send_to_primary(recorded, line)) return Role::Secondary;
    QThread::msleep(50);
  }
  error_ = "another instance holds " + held_lock + " but no instance of this user answers on " + socket_path();
  if (!recorded.isEmpty() && recorded != socket_path()) error_ += " or on " + recorded;
  if (foreign_listener_) error_ += " (the listener there belongs to another user)";
  return Role::Unanswered;
}

bool SingleInstance::send_to_primary(const QString& path, const QByteArray& line) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(500)) return false;
  // Only a process of this user gets the arguments and the working directory.
  const auto peer = peer_user_id(static_cast<int>(socket.socketDescriptor()));
  if (!peer || *peer != ::geteuid()) {
    foreign_listener_ = true;
    socket.abort();
    return false;
  }
  socket.write(line);
  if (!socket.waitForBytesWritten(2000)) return false;
  socket.disconnectFromServer();
  return true;
}

SingleInstance::Role SingleInstance::claim(const std::vector<std::string>& args, const std::string& working_directory,
                                           const SecondInstanceCallback& callback) {
  if (folder_.isEmpty()) {
    error_ = "no folder for the single-instance lock";
    return Role::Failed;
  }
  // The profile's lock first: a copy on a profile in use neither locks nor listens in the runtime folder,
  // so it can never take the socket from the copy that runs there.
  // A profile folder that does not exist yet has no copy running on it; this launch makes it only once
  // it holds the session's lock, so a launch that ends makes nothing there.
  const bool profile_exists = !profile_folder_.isEmpty() && QFileInfo(profile_folder_).isDir();
  if (profile_exists) {
    const Role profile = lock_profile(false);
    if (profile == Role::Secondary) return hand_over(args, working_directory, profile_lock_path());
    // Without the profile's lock the session's lock below still keeps a second copy out.
    if (profile == Role::Failed) std::fprintf(stderr, "single instance: %s\n", qPrintable(error_));
  }
  if (!prepare_folder()) return Role::Failed;

  // The lock decides who is first, so two launches racing cannot both listen. A lock left by a crashed
  // process is stale (its pid is gone) and is taken over.
  lock_ = std::make_unique<QLockFile>(lock_path());
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    if (lock_->error() != QLockFile::LockFailedError) {
      error_ = "cannot create the single-instance lock " + lock_path();
      return Role::Failed;
    }
    return hand_over(args, working_directory, lock_path());
  }

  if (!profile_folder_.isEmpty() && !profile_exists) {
    const Role profile = lock_profile(true);
    if (profile == Role::Secondary) {
      // A copy that made the folder in the meantime holds it: it is the one that runs.
      lock_.reset();
      return hand_over(args, working_directory, profile_lock_path());
    }
    if (profile == Role::Failed) std::fprintf(stderr, "single instance: %s\n", qPrintable(error_));
  }

  callback_ = callback;
  if (!listen()) return Role::Failed;
  record_address();
  // The socket file can go while we run (a clean-up of the folder); the folder is watched so that we
  // listen again at once and a later launch still finds us.
  watcher_ = new QFileSystemWatcher(this);
  watcher_->addPath(folder_);
  QObject::connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { check_socket(); });
  return Role::Primary;
}

bool SingleInstance::listen() {
  // A socket file left behind by a crashed process (we hold the lock) is removed before listening; one
  // that a live process still answers on is its own (a copy of another profile whose session lock was
  // removed) and stays.
  if (is_socket(socket_path())) {
    QLocalSocket probe;
    probe.connectToServer(socket_path());
    if (probe.waitForConnected(200)) {
      probe.abort();
      error_ = "another process listens on " + socket_path() + "; it is left alone";
      return false;
    }
  }
  QLocalServer::removeServer(socket_path());
  if (!server_) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_, &QLocalServer::newConnection, this, [this] { accept_connections(); });
  }
  if (!server_->listen(socket_path())) {
    error_ = "cannot listen on " + socket_path() + ": " + server_->errorString();
    return false;
  }
  return true;
}

bool SingleInstance::prepare_folder() {
  if (private_folder_) {
    // In the shared temporary folder another user could have made the folder first, or a link in its
    // place: only a folder that is this user's alone is used.
    if (auto s = ensure_private_folder(QFile::encodeName(folder_).toStdString()); !s) {
      error_ = QString::fromStdString("the single-instance folder is not private: " + s.error());
      return false;
    }
  } else if (!QDir().mkpath(folder_)) {
    error_ = "cannot make the single-instance folder " + folder_;
    return false;
  }
  return true;
}

void SingleInstance::check_socket() {
  if (!server_ || is_socket(socket_path())) return;
  server_->close();
  // The folder itself may have gone with it.
  if (!prepare_folder() || !listen()) {
    std::fprintf(stderr, "single instance: %s\n", qPrintable(error_));
    return;
  }
  // A folder made anew is a new inode: watch it again (a no-op while the old watch stands).
  if (!watcher_->directories().contains(folder_)) watcher_->addPath(folder_);
}

void SingleInstance::accept_connections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    // Qt reads no more than one byte past the limit; a connection at the limit is dropped with it.
    socket->setReadBufferSize(limits_.max_bytes + 1);
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto drop = [socket] {
      socket->abort();
      socket->deleteLater();
    };
    QTimer::singleShot(limits_.timeout_ms, socket, drop);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, drop] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > limits_.max_bytes) drop();
        return;
      }
      // At most max_bytes; a line that does not end within them is too long.
      const QByteArray line = socket->readLine(limits_.max_bytes + 1);
      if (!line.endsWith('\n')) {
        drop();
        return;
      }
      std::vector<std::string> handed_args;
      std::string cwd;
      const bool decoded = decode_handover(line, handed_args, cwd);
      drop();
      if (decoded && callback_) callback_(handed_args, cwd);
    });
  }
}

}  // namespace salvek::shell

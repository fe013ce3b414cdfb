#include "shell/qt_single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <nlohmann/json.hpp>

namespace salvek::shell {

namespace {
// A hand-over is a few hundred bytes; anything much larger is not ours.
constexpr qint64 kMaxHandoverBytes = 1 << 20;
}  // namespace

QByteArray encode_handover(const std::vector<std::string>& args, const std::string& working_directory) {
  nlohmann::json j = {{"args", args}, {"cwd", working_directory}};
  return QByteArray::fromStdString(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

bool decode_handover(const QByteArray& line, std::vector<std::string>& args, std::string& working_directory) {
  auto j = nlohmann::json::parse(line.toStdString(), nullptr, false);
  if (!j.is_object() || !j.contains("args") || !j["args"].is_array()) return false;
  args.clear();
  for (const auto& a : j["args"]) {
    if (!a.is_string()) return false;
    args.push_back(a.get<std::string>());
  }
  working_directory = j.contains("cwd") && j["cwd"].is_string() ? j["cwd"].get<std::string>() : std::string();
  return true;
}

SingleInstance::SingleInstance(QString runtime_dir, QString name)
    : runtime_dir_(std::move(runtime_dir)), name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

QString SingleInstance::socket_path() const { return QDir(runtime_dir_).filePath(name_ + ".sock"); }

bool SingleInstance::send_to_primary(const QByteArray& line) {
  QLocalSocket socket;
  socket.connectToServer(socket_path());
  if (!socket.waitForConnected(500)) return false;
  socket.write(line);
  if (!socket.waitForBytesWritten(2000)) return false;
  socket.disconnectFromServer();
  return true;
}

SingleInstance::Role SingleInstance::claim(const std::vector<std::string>& args, const std::string& working_directory,
                                           const SecondInstanceCallback& callback) {
  const bool existed = !runtime_dir_.isEmpty() && QDir(runtime_dir_).exists();
  if (runtime_dir_.isEmpty() || !QDir().mkpath(runtime_dir_)) {
    error_ = "no runtime folder for the single-instance lock";
    return Role::Failed;
  }
  // Only a folder made here is narrowed to the user: an existing one (the shared temporary folder when
  // there is no runtime folder) keeps its permissions; the socket itself is user-only either way.
  if (!existed) {
    QFile::setPermissions(runtime_dir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // The lock decides who is first, so two launches racing cannot both listen. A lock left by a crashed
  // process is stale (its pid is gone) and is taken over.
  lock_ = std::make_unique<QLockFile>(QDir(runtime_dir_).filePath(name_ + ".lock"));
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    if (lock_->error() != QLockFile::LockFailedError) {
      error_ = "cannot create the single-instance lock in " + runtime_dir_;
      return Role::Failed;
    }
    // Another process owns the session; it may still be starting to listen.
    const QByteArray line = encode_handover(args, working_directory);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
      if (send_to_primary(line)) return Role::Secondary;
      QThread::msleep(50);
    }
    error_ = "another instance holds the lock but does not answer on " + socket_path();
    return Role::Failed;
  }

  // We are first: a socket file left behind by a crashed process is removed before listening.
  QLocalServer::removeServer(socket_path());
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socket_path())) {
    error_ = "cannot listen on " + socket_path() + ": " + server_->errorString();
    return Role::Failed;
  }
  QObject::connect(server_, &QLocalServer::newConnection, this, [this, callback] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, callback] {
        if (socket->bytesAvailable() > kMaxHandoverBytes) {
          socket->abort();
          return;
        }
        if (!socket->canReadLine()) return;
        const QByteArray line = socket->readLine(kMaxHandoverBytes);
        std::vector<std::string> handed_args;
        std::string cwd;
        if (decode_handover(line, handed_args, cwd) && callback) callback(handed_args, cwd);
        socket->disconnectFromServer();
      });
    }
  });
  return Role::Primary;
}

}  // namespace salvek::shell

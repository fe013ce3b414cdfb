// One process per user session: the first launch holds a lock and listens on a local socket under the
// user's runtime folder; later launches hand over their arguments and working directory and end.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLockFile;

namespace salvek::shell {

using SecondInstanceCallback =
    std::function<void(const std::vector<std::string>& args, const std::string& working_directory)>;

class SingleInstance : public QObject {
 public:
  enum class Role { Primary, Secondary, Failed };

  // `runtime_dir` is the user's private runtime folder ($XDG_RUNTIME_DIR); `name` the application
  // identifier. Must be called after the QApplication exists and before any window is created.
  SingleInstance(QString runtime_dir, QString name);
  ~SingleInstance() override;

  // Primary: this process now owns the session and will call `callback` (on the main thread) for every
  // later launch. Secondary: the arguments were handed to the running process; exit now.
  Role claim(const std::vector<std::string>& args, const std::string& working_directory,
             const SecondInstanceCallback& callback);

  const QString& error() const { return error_; }
  QString socket_path() const;

 private:
  bool send_to_primary(const QByteArray& line);

  QString runtime_dir_;
  QString name_;
  QString error_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

// The one JSON line a later launch sends: {"args": [...], "cwd": "..."}.
QByteArray encode_handover(const std::vector<std::string>& args, const std::string& working_directory);
bool decode_handover(const QByteArray& line, std::vector<std::string>& args, std::string& working_directory);

}  // namespace salvek::shell

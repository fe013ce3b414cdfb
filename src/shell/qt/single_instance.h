// One process per profile and user session: the first launch holds an advisory lock on a file in its
// profile for as long as it runs, and listens on a local socket in a folder of the user's own; later
// launches hand over their arguments and working directory and end. Whatever is removed from the
// runtime folder, the profile's lock still says a copy runs, and only the copy holding it ever removes
// or makes the socket. The copy that runs also writes where it listens into its profile, beside the
// profile's lock (a file of its own user, readable by no one else), so that a launch whose environment
// names another runtime folder (a shell or a service without the session's variables) still finds it.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QLocalServer;
class QLockFile;

namespace salvek::shell {

using SecondInstanceCallback =
    std::function<void(const std::vector<std::string>& args, const std::string& working_directory)>;

// What one hand-over connection may cost the running instance: a line longer than `max_bytes`, or one
// that has not arrived whole after `timeout_ms`, drops the connection and what it sent. A later launch
// waits up to `answer_wait_ms` for the running instance to listen (it may still be starting).
struct HandoverLimits {
  qint64 max_bytes = qint64{32} * 1024;
  int timeout_ms = 3000;
  int answer_wait_ms = 5000;
};

class SingleInstance : public QObject {
 public:
  // Primary: this process owns the session. Secondary: the arguments were handed to the running
  // process; exit now. Unanswered: a live process holds the lock but no listener of this user took the
  // hand-over; this launch must end without touching the profile. Failed: no lock could be had (see
  // error()); the program may run without the hand-over.
  enum class Role { Primary, Secondary, Unanswered, Failed };

  // `folder` holds the session's lock and the socket: the user's runtime folder ($XDG_RUNTIME_DIR), or
  // with `private_folder` a folder of the shared temporary one that is made 0700 and must be the user's
  // alone. `name` is the application identifier. `profile_folder` (made when missing) holds the lock
  // file of the profile; empty: the session's lock alone. Must be created after the QApplication exists
  // and before any window.
  SingleInstance(QString folder, QString name, bool private_folder, HandoverLimits limits = {},
                 QString profile_folder = {});
  ~SingleInstance() override;

  // Primary: `callback` runs (on the main thread) for every later launch.
  Role claim(const std::vector<std::string>& args, const std::string& working_directory,
             const SecondInstanceCallback& callback);

  const QString& error() const { return error_; }
  QString socket_path() const;
  QString lock_path() const;
  QString profile_lock_path() const;
  // The profile's record of the socket the running copy listens on.
  QString address_record_path() const;

 private:
  // Sends the line to a listener of this user on `path`; false when there is none or another user
  // listens.
  bool send_to_primary(const QString& path, const QByteArray& line);
  // Makes the folder when it is missing; false (with error()) when it cannot be used.
  bool prepare_folder();
  // Takes the profile's lock (making the folder first with `make_folder`): Primary when held, Secondary
  // when another process holds it (nothing of the runtime folder may be touched then), Failed (with
  // error()) when the file cannot be opened.
  Role lock_profile(bool make_folder);
  // Hands the arguments over within the answer wait: Secondary, or Unanswered with error().
  Role hand_over(const std::vector<std::string>& args, const std::string& working_directory, const QString& held_lock);
  bool listen();
  // Writes the socket's path into the profile's record (replacing it whole); a failure is only logged.
  void record_address();
  // The socket path the profile's record names, when the record is this user's own, a plain file not
  // writable by others, and names an absolute path; else empty.
  QString recorded_address() const;
  // The folder changed: listen again when the socket file is gone.
  void check_socket();
  void accept_connections();

  QString folder_;
  QString name_;
  bool private_folder_ = false;
  HandoverLimits limits_;
  QString profile_folder_;
  QString error_;
  int profile_lock_fd_ = -1;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  SecondInstanceCallback callback_;
  bool foreign_listener_ = false;
};

// The one JSON line a later launch sends: {"args": [...], "cwd": "..."}.
QByteArray encode_handover(const std::vector<std::string>& args, const std::string& working_directory);
bool decode_handover(const QByteArray& line, std::vector<std::string>& args, std::string& working_directory);

}  // namespace salvek::shell

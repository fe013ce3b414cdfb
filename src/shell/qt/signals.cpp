/*
 * Turns quit signals into event-loop callbacks: the handler sends the signal number through a
 * pipe, and a notifier passes it on.
 */
#include "shell/qt/signals.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

#include <QObject>
#include <QSocketNotifier>

namespace salvek::shell {
namespace {

int g_pipe[2] = {-1, -1};

void on_quit_signal(int sig) {
  // The interrupted code may be about to read errno, so the write must not change it.
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  ssize_t ignored = ::write(g_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

}  // namespace

bool install_quit_signals(QObject* parent, std::function<void(int)> on_signal) {
  // Non-blocking, so a full pipe cannot stall the handler and the read loop ends once it is empty.
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [on_signal = std::move(on_signal)] {
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) on_signal(byte);
  });
  struct sigaction action {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  bool ok = true;
  // `ok` comes last, so one failure does not skip the remaining signals.
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
  return ok;
}

}  // namespace salvek::shell

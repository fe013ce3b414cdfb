/*
 * Puts a thread to sleep in poll on two kernel files: an eventfd that other threads write to and a
 * real-time timerfd armed with an absolute instant. With both open, a sleep arms the timer, polls,
 * then empties the files and disarms the timer, so that one sleep's wake-up does not end the next.
 * Where a file could not be created, the steady clock stands in for it.
 */
#include "shell/wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace salvek::shell {

namespace {

timespec wall_in(int64_t ms) {
  using namespace std::chrono;
  const auto at = system_clock::now() + milliseconds(ms);
  const auto ns = duration_cast<nanoseconds>(at.time_since_epoch()).count();
  return timespec{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
}

// Reads the file empty; whether anything was read.
bool drain(int fd) {
  uint64_t count = 0;
  bool read = false;
  while (::read(fd, &count, sizeof count) > 0) read = true;
  return read;
}

// Reads the timer file empty: whether it expired, and whether a setting of the clock cancelled it.
struct TimerEnd {
  bool expired = false;
  bool cancelled = false;
};
TimerEnd drain_timer(int fd) {
  TimerEnd end;
  uint64_t count = 0;
  for (;;) {
    const auto got = ::read(fd, &count, sizeof count);
    if (got > 0) {
      end.expired = true;
    } else {
      if (got < 0 && errno == ECANCELED) end.cancelled = true;
      // After a successful read the next one normally fails with EAGAIN, which ends the loop; only
      // an interrupted read is tried again.
      if (!(got < 0 && errno == EINTR)) break;
    }
  }
  return end;
}

}  // namespace

Wakeup::Wakeup()
    : bell_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      timer_fd_(::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC)) {}

Wakeup::~Wakeup() {
  if (bell_fd_ >= 0) ::close(bell_fd_);
  if (timer_fd_ >= 0) ::close(timer_fd_);
}

void Wakeup::ring() {
  if (bell_fd_ < 0) return;
  // The eventfd adds up the ones until a read takes the whole sum, so several rings before a sleep
  // end just one sleep.
  const uint64_t one = 1;
  (void)!::write(bell_fd_, &one, sizeof one);
}

Wakeup::Woke Wakeup::sleep(std::optional<int64_t> in_ms, int64_t max_ms) {
  int64_t bound = std::max<int64_t>(max_ms, 0);
  bool timed = false;
  if (in_ms && timer_fd_ >= 0) {
    itimerspec spec{};
    spec.it_value = wall_in(std::max<int64_t>(*in_ms, 0));
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;  // 0 disarms
    timed = ::timerfd_settime(timer_fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
  }
  // Without the timer the instant shortens the steady bound: in_ms 200 with max_ms 1000 waits 200
  // and reports kInstant, while in_ms 1000 with max_ms 200 reports kBound.
  if (in_ms && !timed) bound = std::min(bound, std::max<int64_t>(*in_ms, 0));
  if (bell_fd_ < 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(bound));
    return in_ms && std::max<int64_t>(*in_ms, 0) <= bound ? Woke::kInstant : Woke::kBound;
  }
  pollfd fds[2] = {{bell_fd_, POLLIN, 0}, {timer_fd_, POLLIN, 0}};
  const nfds_t count = timed ? 2 : 1;
  // A day is 86,400,000 ms, so the cast to int cannot overflow.
  int timeout = static_cast<int>(std::min<int64_t>(bound, 24LL * 60 * 60 * 1000));
  while (::poll(fds, count, timeout) < 0 && errno == EINTR) {
  }
  // The bell is emptied whatever ended the poll: a ring that coincides with a setting of the clock
  // is used up here and reported only as kClockSet.
  const bool rung = drain(bell_fd_);
  TimerEnd timer;
  if (timed) {
    timer = drain_timer(timer_fd_);  // expired, or cancelled by a setting of the clock (ECANCELED)
    const itimerspec off{};
    (void)::timerfd_settime(timer_fd_, 0, &off, nullptr);
  }
  if (timer.cancelled) return Woke::kClockSet;
  if (rung) return Woke::kRung;
  if (timer.expired || (in_ms && !timed && std::max<int64_t>(*in_ms, 0) <= bound)) return Woke::kInstant;
  return Woke::kBound;
}

}  // namespace salvek::shell

// A sleeping thread's bell: the thread sleeps until an instant of the wall clock, for at most a bound
// on the steady clock, or until another thread rings.
//
// The instant is kept by the kernel on the system's real-time clock (a timer file): it ends on time
// across a suspend, where the steady clock stands still, and the sleep ends at once whenever the clock
// is set (in either direction, and on resume), so the sleeper reads the wall clock again and aims anew.
#pragma once

#include <cstdint>
#include <optional>

namespace salvek::shell {

class Wakeup {
 public:
  // How a sleep ended, the first that applies: the wall clock was set (or the machine resumed, which
  // sets it), the bell rang, the instant came, or the steady bound passed.
  enum class Woke { kClockSet, kRung, kInstant, kBound };

  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // Ends the current sleep, or the next one when no thread sleeps now. Safe from any thread.
  void ring();

  // Sleeps until `in_ms` milliseconds of the wall clock have passed (none: no instant), the wall clock is
  // set, `max_ms` have passed on the steady clock, or the bell rings (a ring since the last sleep ends
  // this one at once). Without a timer file the instant is aimed at on the steady clock, and a setting
  // of the clock is not seen (only while an instant is aimed at does the kernel report one).
  Woke sleep(std::optional<int64_t> in_ms, int64_t max_ms);

 private:
  int bell_fd_ = -1;
  int timer_fd_ = -1;
};

}  // namespace salvek::shell

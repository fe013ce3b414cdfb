// While the prayer screen holds the desktop, the main page must stay alive: a page whose renderer is
// stuck (a hang, a stopped process) would keep a frozen screen full screen and on top, its buttons dead.
// The host asks the page for a sign of life every kPageProbeIntervalMs (steady clock) while the desktop
// is held; a question left unanswered for kPageAnswerBoundMs makes the page lost, as a crash does: the
// hold's grace starts and the page is reloaded (see page_recovery.h and focus/final_pause.h); a page that
// comes back and still holds a screen takes the desktop again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "shell/shell.h"

namespace salvek::frame {

inline constexpr int64_t kPageProbeIntervalMs = 500;
// While the desktop is not held nothing is asked, and the host looks only this often whether it is now
// (the main thread of a program sitting in the tray would otherwise wake twice a second for nothing);
// a hold that begins starts the questions at once.
inline constexpr int64_t kPageHoldLookIntervalMs = 5'000;
// About five times the slowest answer measured on a loaded machine (1.2 s, with the machine's cores and
// the renderer's thread both saturated), so that a slow page never loses a real screen.
inline constexpr int64_t kPageAnswerBoundMs = 6'000;

// The rule, on the steady clock.
class PageLiveness {
 public:
  // Whether a question is to be sent now: none is waiting for its answer, and the page is not lost.
  bool probe_due() const { return !asked_at_ && !lost_; }
  void asked(int64_t now_ms) {
    if (!asked_at_) asked_at_ = now_ms;
  }
  // The page answered a question it was asked.
  void answered() { asked_at_.reset(); }
  // True once, when the question has waited kPageAnswerBoundMs: the page is then lost until it loads.
  bool lost_now(int64_t now_ms) {
    if (lost_ || !asked_at_ || now_ms - *asked_at_ < kPageAnswerBoundMs) return false;
    lost_ = true;
    asked_at_.reset();
    return true;
  }
  // The page was lost (a crash, a failed load, no answer): no question until it has loaded again, so a
  // slow reload is never cut short.
  void suspend() {
    asked_at_.reset();
    lost_ = true;
  }
  // The page loaded (its questions went with the old page), or the hold ended.
  void reset() {
    asked_at_.reset();
    lost_ = false;
  }
  // How long the waiting question has waited, for the log.
  std::optional<int64_t> waited_ms(int64_t now_ms) const {
    if (!asked_at_) return std::nullopt;
    return now_ms - *asked_at_;
  }

 private:
  std::optional<int64_t> asked_at_;
  bool lost_ = false;
};

// Starts the questions to the main page (they are asked only while the desktop is held). Main thread.
void watch_main_page_liveness(const shell::AppPtr& app);
// The main page was lost: no question until it has loaded.
void main_page_liveness_lost(const shell::AppPtr& app);
// The main page loaded: questions again while the desktop is held.
void main_page_liveness_loaded(const shell::AppPtr& app);

}  // namespace salvek::frame

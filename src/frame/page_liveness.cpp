/*
 * Runs a chain of ticks on the main thread, each planning the next, that questions the main page
 * while the desktop is held and hands a silent page to the hold's grace and the reload. The app
 * keeps the shared state, and each tick looks it up again. Window events change the same state: a
 * loss stops the questions, a load allows them again.
 */
#include "frame/page_liveness.h"

#include <cstdio>

#include "commands/window_labels.h"
#include "focus/final_pause.h"
#include "frame/page_recovery.h"

namespace salvek::frame {

namespace {

struct MainPageLiveness {
  PageLiveness rule;
  // The running chain of ticks: a hold that begins starts a new one, and the old one ends at its next.
  uint64_t chain = 0;
};

void tick(const std::weak_ptr<shell::App>& weak_app, uint64_t chain) {
  auto app = weak_app.lock();
  if (!app) return;
  auto liveness = app->try_get_state<MainPageLiveness>();
  // A hold that begins raises the chain from 0 to 1, say. The waiting tick still carries 0, so it
  // ends here without planning another, and two chains never question the page side by side.
  if (!liveness || liveness->chain != chain) return;
  auto& rule = liveness->rule;
  auto main = app->find_window(labels::kMain);
  const int64_t now = app->steady_ms();
  const bool held = main && focus::is_focus_locked(app);
  if (!held) {
    // Drops an open question, so that its age is not counted against a later hold.
    rule.reset();
  } else if (rule.lost_now(now)) {
    std::fprintf(stderr,
                 "page liveness: the main page has not answered for %lld ms while the desktop is held; "
                 "taking it as lost\n",
                 static_cast<long long>(kPageAnswerBoundMs));
    // lost_now has already marked the page lost, so later ticks of this hold neither ask nor
    // report again until a load resets the rule.
    focus::on_main_page_lost(app);
    reload_lost_page(app, *main);
  } else if (rule.probe_due()) {
    // Noted before sending: if the answer came within the call, noting the question afterwards
    // would leave it open. Asked at 10,000 ms and unanswered, it makes the page lost at the first
    // tick from 16,000 ms on.
    rule.asked(now);
    const std::weak_ptr<MainPageLiveness> weak_liveness = liveness;
    auto sent = main->probe_page([weak_liveness] {
      if (auto l = weak_liveness.lock()) l->rule.answered();
    });
    // A question that could not be sent stays unanswered: the page is lost if that goes on.
    (void)sent;
  }
  (void)app->run_on_main_thread_after(held ? kPageProbeIntervalMs : kPageHoldLookIntervalMs,
                                      [weak_app, chain] { tick(weak_app, chain); });
}

}  // namespace

void watch_main_page_liveness(const shell::AppPtr& app) {
  auto liveness = std::make_shared<MainPageLiveness>();
  app->manage_state(liveness);
  const std::weak_ptr<shell::App> weak_app = app;
  // FinalPauseState must be registered before this runs. Without its hook a hold is noticed only
  // by the slow tick, up to 5,000 ms late.
  if (auto state = app->try_get_state<focus::FinalPauseState>(); state && state->on_hold_began) {
    const std::weak_ptr<MainPageLiveness> weak_liveness = liveness;
    *state->on_hold_began = [weak_app, weak_liveness] {
      auto owner = weak_app.lock();
      auto l = weak_liveness.lock();
      if (!owner || !l) return;
      const uint64_t chain = ++l->chain;
      (void)owner->run_on_main_thread_after(0, [weak_app, chain] { tick(weak_app, chain); });
    };
  }
  (void)app->run_on_main_thread_after(kPageProbeIntervalMs, [weak_app] { tick(weak_app, 0); });
}

void main_page_liveness_lost(const shell::AppPtr& app) {
  if (auto liveness = app->try_get_state<MainPageLiveness>()) liveness->rule.suspend();
}

void main_page_liveness_loaded(const shell::AppPtr& app) {
  if (auto liveness = app->try_get_state<MainPageLiveness>()) liveness->rule.reset();
}

}  // namespace salvek::frame

#include "frame/page_liveness.h"

#include <cstdio>

#include "commands/window_labels.h"
#include "focus/final_pause.h"
#include "frame/page_recovery.h"

namespace salvek::frame {

namespace {

struct MainPageLiveness {
  PageLiveness rule;
};

void tick(const std::weak_ptr<shell::App>& weak_app) {
  auto app = weak_app.lock();
  if (!app) return;
  auto liveness = app->try_get_state<MainPageLiveness>();
  if (!liveness) return;
  auto& rule = liveness->rule;
  auto main = app->find_window(labels::kMain);
  const int64_t now = app->steady_ms();
  if (!main || !focus::is_focus_locked(app)) {
    rule.reset();
  } else if (rule.lost_now(now)) {
    std::fprintf(stderr,
                 "page liveness: the main page has not answered for %lld ms while the desktop is held; "
                 "taking it as lost\n",
                 static_cast<long long>(kPageAnswerBoundMs));
    focus::on_main_page_lost(app);
    reload_lost_page(app, *main);
  } else if (rule.probe_due()) {
    rule.asked(now);
    const std::weak_ptr<MainPageLiveness> weak_liveness = liveness;
    auto sent = main->probe_page([weak_liveness] {
      if (auto l = weak_liveness.lock()) l->rule.answered();
    });
    // A question that could not be sent stays unanswered: the page is lost if that goes on.
    (void)sent;
  }
  (void)app->run_on_main_thread_after(kPageProbeIntervalMs, [weak_app] { tick(weak_app); });
}

}  // namespace

void watch_main_page_liveness(const shell::AppPtr& app) {
  app->manage_state(std::make_shared<MainPageLiveness>());
  const std::weak_ptr<shell::App> weak_app = app;
  (void)app->run_on_main_thread_after(kPageProbeIntervalMs, [weak_app] { tick(weak_app); });
}

void main_page_liveness_lost(const shell::AppPtr& app) {
  if (auto liveness = app->try_get_state<MainPageLiveness>()) liveness->rule.suspend();
}

void main_page_liveness_loaded(const shell::AppPtr& app) {
  if (auto liveness = app->try_get_state<MainPageLiveness>()) liveness->rule.reset();
}

}  // namespace salvek::frame

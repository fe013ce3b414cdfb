/*
 * Decides when each lost page is reloaded and carries the decision out. PageRecovery only decides:
 * under its mutex it turns a report and a time into a step. The free functions then act on that
 * step outside the lock, reloading the window or setting a timer that leads back into on_look.
 * Every time passed in must come from the app's steady clock.
 */
#include "frame/page_recovery.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "commands/window_labels.h"

namespace salvek::frame {

// Arguments 0 to 2 give 1,000 ms, 3 gives 2,000, 4 gives 4,000, 6 gives 16,000, and 7 would give
// 32,000 but is cut to 30,000. The loop stops once the limit is reached, so a large count cannot
// overflow the gap.
int64_t PageRecovery::reload_gap_ms(int reloads_in_window) {
  if (reloads_in_window < kPageReloadsPerWindow) return kPageReloadSettleMs;
  int64_t gap = kPageReloadSettleMs;
  for (int i = kPageReloadsPerWindow; i <= reloads_in_window && gap < kPageReloadBackoffMaxMs; ++i) gap *= 2;
  return std::min(gap, kPageReloadBackoffMaxMs);
}

// The caller holds mutex_, and `page` refers into pages_. A single step may both reload the page
// and plan the look that checks on that reload.
PageRecoveryStep PageRecovery::step(const std::string& label, Page& page, int64_t now_ms) {
  while (!page.reloads.empty() && now_ms - page.reloads.front() >= kPageReloadWindowMs) page.reloads.pop_front();
  PageRecoveryStep out;
  if (page.lost && label != labels::kMain) {
    // This may insert the main page's entry; `page` stays valid because a std::map insertion moves
    // no other element.
    const Page& main = pages_[labels::kMain];
    if (main.loading_since && now_ms - *main.loading_since < kMainFirstWaitMs) {
      // With the main page reloading since 20,000 ms, another page lost at 20,400 is looked at
      // again at 23,000, or sooner if the main page loads first.
      const int64_t at = *main.loading_since + kMainFirstWaitMs;
      if (page.look_at && *page.look_at <= at) return out;
      page.look_at = at;
      out.look_again_at_ms = at;
      return out;
    }
  }
  if (page.lost) {
    const int64_t allowed =
        page.reloads.empty() ? now_ms : page.reloads.back() + reload_gap_ms(static_cast<int>(page.reloads.size()) - 1);
    if (now_ms >= allowed) {
      page.lost = false;
      page.loading_since = now_ms;
      page.reloads.push_back(now_ms);
      out.reload = true;
    } else if (!page.look_at || *page.look_at > allowed) {
      page.look_at = allowed;
      out.look_again_at_ms = allowed;
      return out;
    }
  }
  // A reload whose load is not yet reported is looked at when its wait is over.
  if (page.loading_since && !page.look_at) {
    // A reload at 5,000 ms is checked at 15,000. If an earlier look is already planned, that look
    // comes back through here and plans this one.
    page.look_at = *page.loading_since + kPageLoadWaitMs;
    out.look_again_at_ms = page.look_at;
  }
  return out;
}

PageRecoveryStep PageRecovery::on_lost(const std::string& label, int64_t now_ms) {
  std::lock_guard lock(mutex_);
  Page& page = pages_[label];
  if (page.loading_since && now_ms - *page.loading_since < kPageReloadSettleMs) {
    // Perhaps the report of the load the reload replaced: decided when the settle time is over.
    const int64_t at = *page.loading_since + kPageReloadSettleMs;
    // After a reload at 1,000 ms, a loss at 1,300 moves the planned look from 11,000 forward to
    // 2,000. If no load has been reported by then, on_look counts the page as lost.
    page.settle_pending = true;
    if (page.look_at && *page.look_at <= at) return {};
    page.look_at = at;
    return {false, at};
  }
  page.lost = true;
  page.settle_pending = false;
  return step(label, page, now_ms);
}

std::vector<std::string> PageRecovery::on_loaded(const std::string& label) {
  std::lock_guard lock(mutex_);
  Page& page = pages_[label];
  // The reload history is kept, so a page that loads and soon ends again still meets the growing
  // gaps.
  page.lost = false;
  page.settle_pending = false;
  page.loading_since.reset();
  page.look_at.reset();  // a planned look finds nothing owed
  std::vector<std::string> waiting;
  if (label != labels::kMain) return waiting;
  for (auto& [other, p] : pages_) {
    if (other == labels::kMain || !p.lost) continue;
    // Without this, the look the caller makes at once would be turned away as too early.
    p.look_at.reset();
    waiting.push_back(other);
  }
  return waiting;
}

// Timers are not cancelled, so a look can arrive after its plan has moved or gone. With no plan
// left the page is simply judged again, and one that is neither lost nor loading yields an empty
// step.
PageRecoveryStep PageRecovery::on_look(const std::string& label, int64_t now_ms) {
  std::lock_guard lock(mutex_);
  Page& page = pages_[label];
  if (page.look_at && now_ms < *page.look_at) return {};  // an earlier timer of a look moved later
  page.look_at.reset();
  if (page.loading_since) {
    // Still not loaded: a loss reported in the settle time was a new one; a load past its wait is lost.
    if (page.settle_pending || now_ms - *page.loading_since >= kPageLoadWaitMs) page.lost = true;
  }
  page.settle_pending = false;
  return step(label, page, now_ms);
}

namespace {

// Declared ahead because follow and look_later call each other through the timer.
void follow(const shell::AppPtr& app, const std::string& label, const PageRecoveryStep& step);

void look_later(const shell::AppPtr& app, const std::string& label, int64_t at_ms) {
  const std::weak_ptr<shell::App> weak = app;
  auto posted = app->run_on_main_thread_after(at_ms - app->steady_ms(), [weak, label] {
    auto a = weak.lock();
    if (!a) return;
    auto recovery = a->try_get_state<PageRecovery>();
    if (!recovery) return;
    follow(a, label, recovery->on_look(label, a->steady_ms()));
  });
  if (!posted) std::fprintf(stderr, "page of %s: no later look: %s\n", label.c_str(), posted.error().c_str());
}

void follow(const shell::AppPtr& app, const std::string& label, const PageRecoveryStep& step) {
  if (step.reload) {
    auto window = app->find_window(label);
    // A missing window ends the chain here: no further look is planned for it.
    if (!window) return;
    std::fprintf(stderr, "page of %s lost: reloading it\n", label.c_str());
    // A failed reload is only logged. The page already counts as loading, so the look at the end
    // of its load wait takes it as lost again.
    if (auto s = window->reload(); !s) std::fprintf(stderr, "page of %s: %s\n", label.c_str(), s.error().c_str());
  }
  if (step.look_again_at_ms) look_later(app, label, *step.look_again_at_ms);
}

}  // namespace

void reload_lost_page(const shell::AppPtr& app, shell::Window& window) {
  auto recovery = app->try_get_state<PageRecovery>();
  if (!recovery) return;
  const std::string& label = window.label();
  const PageRecoveryStep s = recovery->on_lost(label, app->steady_ms());
  // When neither a reload nor a look is returned, an earlier look is already planned and nothing
  // is logged.
  if (!s.reload && s.look_again_at_ms) {
    std::fprintf(stderr, "page of %s lost: looked at again in %lld ms\n", label.c_str(),
                 static_cast<long long>(*s.look_again_at_ms - app->steady_ms()));
  }
  follow(app, label, s);
}

void page_loaded(const shell::AppPtr& app, const shell::Window& window) {
  auto recovery = app->try_get_state<PageRecovery>();
  if (!recovery) return;
  for (const auto& label : recovery->on_loaded(window.label()))
    follow(app, label, recovery->on_look(label, app->steady_ms()));
}

}  // namespace salvek::frame

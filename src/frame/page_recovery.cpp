#include "frame/page_recovery.h"

#include <cstdio>

namespace salvek::frame {

PageReload PageRecovery::on_lost(const std::string& label, int64_t now_ms) {
  std::lock_guard lock(mutex_);
  auto& times = reloads_[label];
  if (!times.empty() && now_ms - times.back() < kPageReloadSettleMs) return PageReload::AlreadyReloading;
  while (!times.empty() && now_ms - times.front() >= kPageReloadWindowMs) times.pop_front();
  if (static_cast<int>(times.size()) >= kPageReloadsPerWindow) return PageReload::Exhausted;
  times.push_back(now_ms);
  return PageReload::Reload;
}

void reload_lost_page(const shell::AppPtr& app, shell::Window& window) {
  auto recovery = app->try_get_state<PageRecovery>();
  if (!recovery) return;
  const std::string& label = window.label();
  switch (recovery->on_lost(label, app->now_unix_ms())) {
    case PageReload::AlreadyReloading:
      return;
    case PageReload::Exhausted:
      std::fprintf(stderr, "page of %s lost again: not reloaded (%d reloads in the last minute)\n", label.c_str(),
                   kPageReloadsPerWindow);
      return;
    case PageReload::Reload:
      break;
  }
  std::fprintf(stderr, "page of %s lost: reloading it\n", label.c_str());
  if (auto s = window.reload(); !s) std::fprintf(stderr, "page of %s: %s\n", label.c_str(), s.error().c_str());
}

}  // namespace salvek::frame

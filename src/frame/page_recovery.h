// Pages whose renderer ended. All seven pages share one renderer, so a crash of it leaves every window
// blank at once: each lost page is loaded again, a few times a minute at most, so that a page that ends
// again as soon as it loads cannot keep the engine busy.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "shell/shell.h"

namespace salvek::frame {

inline constexpr int kPageReloadsPerWindow = 3;
inline constexpr int64_t kPageReloadWindowMs = 60'000;
// The engine reports a crashed page twice (its renderer ended, then its load failed): a loss this soon
// after a reload belongs to the load that the reload replaced.
inline constexpr int64_t kPageReloadSettleMs = 1'000;

enum class PageReload { Reload, AlreadyReloading, Exhausted };

class PageRecovery {
 public:
  // What to do with the window's page lost at `now_ms`; a reload is counted.
  PageReload on_lost(const std::string& label, int64_t now_ms);

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<int64_t>> reloads_;
};

// Reloads the window's lost page when its allowance permits; says so on standard error either way.
void reload_lost_page(const shell::AppPtr& app, shell::Window& window);

}  // namespace salvek::frame

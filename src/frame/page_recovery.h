// Pages whose renderer ended. All seven pages share one renderer, so a crash of it leaves every window
// blank at once. One rule, on the steady clock, brings every lost page back for as long as the program
// runs:
//   - a lost page is reloaded at once when its last reload is at least kPageReloadSettleMs old, else as
//     soon as it is (the loss is kept, never dropped);
//   - after kPageReloadsPerWindow reloads within kPageReloadWindowMs the gap between two reloads doubles,
//     up to kPageReloadBackoffMaxMs, so that a page that ends as soon as it loads cannot keep the engine
//     busy, and comes back once the cause is gone;
//   - a reloaded page that has not reported its load kPageLoadWaitMs later is taken as lost again;
//   - while the main page is reloading, the others wait for its load (at most kMainFirstWaitMs), as at
//     start: the pages share one renderer and the host's main thread, and the day page comes back sooner.
// A loss reported within the settle time of a reload is looked at again when the settle time is over:
// either it was the report of the load the reload replaced (the page has loaded by then, or is still
// loading and its wait runs on) or the renderer ended again.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace salvek::frame {

inline constexpr int64_t kPageReloadSettleMs = 1'000;
inline constexpr int kPageReloadsPerWindow = 3;
inline constexpr int64_t kPageReloadWindowMs = 60'000;
inline constexpr int64_t kPageReloadBackoffMaxMs = 30'000;
inline constexpr int64_t kPageLoadWaitMs = 10'000;
inline constexpr int64_t kMainFirstWaitMs = 3'000;

// What the host does for one page now: reload it or not, and when to look at it again (none: the page
// is loaded, or a look is already planned).
struct PageRecoveryStep {
  bool reload = false;
  std::optional<int64_t> look_again_at_ms;
  bool operator==(const PageRecoveryStep&) const = default;
};

class PageRecovery {
 public:
  // The window's page was lost at `now_ms` (steady clock).
  PageRecoveryStep on_lost(const std::string& label, int64_t now_ms);
  // The window's page loaded: nothing is owed to it. For the main page, the pages that waited for it,
  // each to be looked at now.
  std::vector<std::string> on_loaded(const std::string& label);
  // A planned look at `now_ms`.
  PageRecoveryStep on_look(const std::string& label, int64_t now_ms);

  // The gap the next reload keeps after the last one, given the reloads in the window so far.
  static int64_t reload_gap_ms(int reloads_in_window);

 private:
  struct Page {
    bool lost = false;                     // a reload is owed
    std::optional<int64_t> loading_since;  // the last reload, while its load has not been reported
    std::optional<int64_t> look_at;        // the planned look
    bool settle_pending = false;           // a loss came within the settle time of the last reload
    std::deque<int64_t> reloads;           // reloads within the last window
  };
  PageRecoveryStep step(const std::string& label, Page& page, int64_t now_ms);

  std::mutex mutex_;
  std::map<std::string, Page> pages_;
};

// Follows the rule for the window's lost page: reloads it or plans a look, and says so on standard error.
void reload_lost_page(const shell::AppPtr& app, shell::Window& window);
// The window's page loaded.
void page_loaded(const shell::AppPtr& app, const shell::Window& window);

}  // namespace salvek::frame

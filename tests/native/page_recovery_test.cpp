// The recovery rule for lost pages on the steady clock: every loss is reloaded (at once or later, never
// dropped), too-soon losses wait for the settle time, a page that keeps ending backs off to a bounded
// gap for as long as the program runs, and a reload whose load never comes is taken as lost. Then the
// same rule on the in-memory shell, with its delayed main-thread tasks, for every window.
#include "frame/page_recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "frame/launch.h"
#include "frame/setup.h"
#include "shell/memory/shell.h"
#include "tests/support/application_app.h"

namespace {

using namespace salvek::frame;
using salvek::shell::WindowEventKind;
using Log = std::vector<std::string>;

constexpr int64_t kS = 50'000'000;  // a steady-clock reading

TEST(PageRecoveryRule, TheGapBacksOffToItsBound) {
  struct Row {
    int reloads;
    int64_t gap;
  };
  const Row rows[] = {{0, 1'000}, {1, 1'000},  {2, 1'000},  {3, 2'000},  {4, 4'000},
                      {5, 8'000}, {6, 16'000}, {7, 30'000}, {8, 30'000}, {1000, 30'000}};
  for (const auto& r : rows) EXPECT_EQ(PageRecovery::reload_gap_ms(r.reloads), r.gap) << r.reloads;
}

TEST(PageRecoveryRule, EveryLossIsReloadedSoonerOrLater) {
  PageRecovery r;
  // A first loss reloads at once and waits for the load.
  EXPECT_EQ(r.on_lost("ring", kS), (PageRecoveryStep{true, kS + kPageLoadWaitMs}));
  // The engine's second report of that loss, within the settle time: looked at when it is over.
  EXPECT_EQ(r.on_lost("ring", kS + 10), (PageRecoveryStep{false, kS + kPageReloadSettleMs}));
  EXPECT_EQ(r.on_lost("ring", kS + 20), PageRecoveryStep{}) << "one look is planned already";
  // The load came: the look finds nothing owed (the load's own wait timer finds nothing either).
  r.on_loaded("ring");
  EXPECT_EQ(r.on_look("ring", kS + kPageReloadSettleMs), PageRecoveryStep{});
  EXPECT_EQ(r.on_look("ring", kS + kPageLoadWaitMs), PageRecoveryStep{});
  // Other windows keep their own account.
  EXPECT_EQ(r.on_lost("pause", kS + 30), (PageRecoveryStep{true, kS + 30 + kPageLoadWaitMs}));
}

TEST(PageRecoveryRule, ALossInTheSettleTimeWithNoLoadIsReloadedWhenItEnds) {
  PageRecovery r;
  ASSERT_TRUE(r.on_lost("strict", kS).reload);
  // The renderer is killed again 400 ms later, during the reload: nothing now...
  EXPECT_EQ(r.on_lost("strict", kS + 400), (PageRecoveryStep{false, kS + kPageReloadSettleMs}));
  // ...and a reload when the settle time is over, since no load came.
  EXPECT_EQ(r.on_look("strict", kS + kPageReloadSettleMs),
            (PageRecoveryStep{true, kS + kPageReloadSettleMs + kPageLoadWaitMs}));
}

TEST(PageRecoveryRule, AReloadWhoseLoadNeverComesIsTakenAsLost) {
  PageRecovery r;
  ASSERT_TRUE(r.on_lost("main", kS).reload);
  EXPECT_EQ(r.on_look("main", kS + kPageLoadWaitMs - 1), PageRecoveryStep{}) << "a look before its time";
  EXPECT_EQ(r.on_look("main", kS + kPageLoadWaitMs), (PageRecoveryStep{true, kS + 2 * kPageLoadWaitMs}));
}

// While the main page reloads the others wait for its load, at most kMainFirstWaitMs.
TEST(PageRecoveryRule, TheMainPageComesBackFirst) {
  PageRecovery r;
  ASSERT_TRUE(r.on_lost("main", kS).reload);
  EXPECT_EQ(r.on_lost("ring", kS + 5), (PageRecoveryStep{false, kS + kMainFirstWaitMs}));
  EXPECT_EQ(r.on_lost("pause", kS + 6), (PageRecoveryStep{false, kS + kMainFirstWaitMs}));
  EXPECT_EQ(r.on_loaded("main"), (std::vector<std::string>{"pause", "ring"}));
  EXPECT_TRUE(r.on_look("ring", kS + 700).reload);
  EXPECT_TRUE(r.on_look("pause", kS + 700).reload);
  EXPECT_EQ(r.on_loaded("ring"), std::vector<std::string>{}) << "only the main page's load lets others go";
  // A main page that does not load: the others go at the deadline.
  PageRecovery slow;
  ASSERT_TRUE(slow.on_lost("main", kS).reload);
  ASSERT_FALSE(slow.on_lost("strict", kS).reload);
  EXPECT_EQ(slow.on_look("strict", kS + kMainFirstWaitMs - 1), PageRecoveryStep{});
  EXPECT_TRUE(slow.on_look("strict", kS + kMainFirstWaitMs).reload);
}

// A page that ends whenever it loads: reloaded forever, never more often than the backed-off gap, and
// back to the quick pace once its losses are a minute old.
TEST(PageRecoveryRule, APageThatKeepsEndingBacksOffButIsNeverDropped) {
  PageRecovery r;
  int64_t now = kS;
  std::vector<int64_t> reloads;
  for (int loss = 0; loss < 30; ++loss) {
    PageRecoveryStep s = r.on_lost("ring", now);
    while (!s.reload) {
      ASSERT_TRUE(s.look_again_at_ms) << "loss " << loss << " would be dropped";
      ASSERT_GT(*s.look_again_at_ms, now);
      now = *s.look_again_at_ms;
      s = r.on_look("ring", now);
    }
    reloads.push_back(now);
    r.on_loaded("ring");
    now += 1'500;  // the page loads and ends again 1.5 s later
  }
  ASSERT_EQ(reloads.size(), 30u);
  for (size_t i = 1; i < reloads.size(); ++i) {
    const int64_t gap = reloads[i] - reloads[i - 1];
    EXPECT_GE(gap, kPageReloadSettleMs) << i;
    EXPECT_LE(gap, kPageReloadBackoffMaxMs + 1'500) << i;
  }
  // Backed off: the quick pace first, then never more than a few reloads in any minute (the three quick
  // ones and the doubled gaps of 2, 4, 8, 16 s that fit beside them).
  EXPECT_EQ(reloads[2] - reloads[0], 2 * 1'500);
  for (size_t i = 0; i < reloads.size(); ++i) {
    const auto in_minute = std::count_if(reloads.begin() + static_cast<std::ptrdiff_t>(i), reloads.end(),
                                         [&](int64_t t) { return t - reloads[i] < kPageReloadWindowMs; });
    EXPECT_LE(in_minute, kPageReloadsPerWindow + 5) << i;
  }
  // A minute later, a loss is reloaded at once again.
  const int64_t later = reloads.back() + kPageReloadWindowMs + 1;
  EXPECT_TRUE(r.on_lost("ring", later).reload);
}

// The whole program on the in-memory shell: a renderer crash takes every page, each is reloaded; a
// second crash within a second and four in a minute all end with every page loaded, on the steady clock,
// while the wall clock is set back an hour.
TEST(PageRecoveryOnTheShell, EveryPageComesBackAfterEachCrash) {
  set_process_arguments({"salvek", "--autostart"});
  auto app = salvek::testing::application_app();
  app->now_ms = 1'750'000'000'000;
  app->steady_now_ms = kS;
  ASSERT_TRUE(setup_app(app).ok());
  app->window("main")->deliver(WindowEventKind::PageLoaded);
  for (const auto& w : app->windows()) app->window(w->label())->deliver(WindowEventKind::PageLoaded);
  app->drain_main_thread();
  app->take_log();
  testing::internal::CaptureStderr();

  const std::vector<std::string> labels = {"main", "strict", "ring", "checkpoint", "coaching", "go-hint", "pause"};
  auto reloads_in = [](const Log& log, const std::string& label) {
    return std::count(log.begin(), log.end(), label + ".reload");
  };
  // Each reload in the log loads its page `kLoadMs` later.
  constexpr int64_t kLoadMs = 800;
  std::map<std::string, int64_t> loads_at;
  auto note = [&](Log& all) {
    for (const auto& line : app->take_log()) {
      all.push_back(line);
      for (const auto& label : labels) {
        if (line == label + ".reload") loads_at[label] = app->steady_now_ms + kLoadMs;
      }
    }
  };
  // Lets the steady clock run to `until` in 100 ms steps.
  auto run_until = [&](int64_t until) {
    Log all;
    while (app->steady_now_ms < until) {
      app->steady_now_ms += 100;
      app->drain_main_thread();
      note(all);
      for (auto it = loads_at.begin(); it != loads_at.end();) {
        if (it->second <= app->steady_now_ms) {
          app->window(it->first)->deliver(WindowEventKind::PageLoaded);
          it = loads_at.erase(it);
        } else {
          ++it;
        }
      }
    }
    return all;
  };
  // The crash reports every page twice (its renderer ended, its load failed).
  auto crash = [&] {
    for (const auto& label : labels) {
      loads_at.erase(label);
      app->window(label)->deliver(WindowEventKind::PageLost);
      app->window(label)->deliver(WindowEventKind::PageLost);
    }
    Log all;
    note(all);
    return all;
  };

  app->now_ms -= 3'600'000;  // the wall clock goes back an hour: recovery does not care
  Log log = crash();
  EXPECT_EQ(log, Log{"main.reload"}) << "the main page first";
  Log later = run_until(kS + kLoadMs + 100);  // the main page loads: the others follow at once
  for (const auto& label : labels) {
    if (label != "main") {
      EXPECT_EQ(reloads_in(later, label), 1) << label;
    }
  }
  log = run_until(kS + 15'000);
  for (const auto& label : labels) EXPECT_EQ(reloads_in(log, label), 0) << label << " loaded, not reloaded again";
  EXPECT_TRUE(loads_at.empty());

  // Twice within a second: the second crash comes 500 ms after the first, during the reloads.
  (void)crash();
  (void)run_until(app->steady_now_ms + 500);
  (void)crash();
  log = run_until(app->steady_now_ms + 20'000);
  for (const auto& label : labels) EXPECT_GE(reloads_in(log, label), 1) << label;
  EXPECT_TRUE(loads_at.empty()) << "every page loaded";

  // Four in a minute.
  for (int i = 0; i < 4; ++i) {
    (void)crash();
    (void)run_until(app->steady_now_ms + 12'000);
  }
  (void)run_until(app->steady_now_ms + 20'000);
  EXPECT_TRUE(loads_at.empty()) << "every page loaded";
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("page of ring lost: reloading it"), std::string::npos) << said;
  app->spawned.clear();  // the kept thread bodies hold the app
  set_process_arguments({});
}

}  // namespace

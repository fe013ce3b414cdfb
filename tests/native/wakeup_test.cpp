// The sleeping thread's bell with the real clocks: every way a sleep ends. The bounds on elapsed time
// are far above what each sleep asks for, so a loaded machine does not fail them; a sleep that does not
// end the way it should runs into them.
#include "shell/wakeup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

using salvek::shell::Wakeup;
using namespace std::chrono;

constexpr int64_t kHourMs = 3'600'000;

milliseconds elapsed_in(const std::function<void()>& f) {
  const auto start = steady_clock::now();
  f();
  return duration_cast<milliseconds>(steady_clock::now() - start);
}

TEST(Wakeup, EachSleepSaysHowItEnded) {
  using Woke = Wakeup::Woke;
  Wakeup bell;
  EXPECT_EQ(bell.sleep(40, kHourMs), Woke::kInstant);
  EXPECT_EQ(bell.sleep(-5'000, kHourMs), Woke::kInstant);
  EXPECT_EQ(bell.sleep(kHourMs, 40), Woke::kBound);
  EXPECT_EQ(bell.sleep(std::nullopt, 40), Woke::kBound);
  bell.ring();
  // A ring wins over an instant already due.
  EXPECT_EQ(bell.sleep(0, kHourMs), Woke::kRung);
  bell.ring();
  EXPECT_EQ(bell.sleep(std::nullopt, kHourMs), Woke::kRung);
}

TEST(Wakeup, EachWayASleepEnds) {
  Wakeup bell;
  // The wall instant comes first.
  EXPECT_LT(elapsed_in([&] { bell.sleep(40, kHourMs); }), seconds(30));
  // An instant already past ends the sleep at once.
  EXPECT_LT(elapsed_in([&] { bell.sleep(-5'000, kHourMs); }), seconds(30));
  // The steady bound comes first.
  EXPECT_LT(elapsed_in([&] { bell.sleep(kHourMs, 40); }), seconds(30));
  EXPECT_LT(elapsed_in([&] { bell.sleep(std::nullopt, 40); }), seconds(30));
  // A ring before the sleep ends it at once, and only that one sleep.
  bell.ring();
  bell.ring();
  EXPECT_LT(elapsed_in([&] { bell.sleep(std::nullopt, kHourMs); }), seconds(30));
  EXPECT_GE(elapsed_in([&] { bell.sleep(std::nullopt, 200); }), milliseconds(150));
}

TEST(Wakeup, ARingFromAnotherThreadEndsASleep) {
  Wakeup bell;
  std::thread ringer([&] {
    std::this_thread::sleep_for(milliseconds(50));
    bell.ring();
  });
  EXPECT_LT(elapsed_in([&] { bell.sleep(kHourMs, kHourMs); }), seconds(30));
  ringer.join();
}

TEST(Wakeup, AnEarlierInstantReplacesALaterOne) {
  Wakeup bell;
  bell.sleep(std::nullopt, 1);  // an instant aimed at once is not carried into later sleeps
  EXPECT_LT(elapsed_in([&] {
              bell.sleep(kHourMs, 1);
              bell.sleep(40, kHourMs);
            }),
            seconds(30));
}

}  // namespace

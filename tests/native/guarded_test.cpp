// The shared-state lock: a task that fails inside it leaves it unusable, with one text for everyone.
#include "shell/guarded.h"

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

using salvek::shell::Guarded;

TEST(Guarded, ATaskThatThrowsInsidePoisonsTheLockForEveryLaterUser) {
  Guarded<int> value(1);
  ASSERT_EQ(value.with([](int& v) { return ++v; }).value(), 2);

  // The failing task runs on another thread, as the schedule ticker or the final-pause watcher would.
  std::thread([&] {
    try {
      (void)value.with([](int& v) {
        v = 99;  // half done
        throw std::runtime_error("task failed");
      });
    } catch (const std::runtime_error&) {
    }
  }).join();
  EXPECT_TRUE(value.is_poisoned());

  bool ran = false;
  auto refused = value.with([&](int& v) {
    ran = true;
    return v;
  });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "poisoned lock: another task failed inside");
  EXPECT_FALSE(ran);
  auto refused_void = value.with([](int&) {});
  ASSERT_FALSE(refused_void.ok());
  EXPECT_EQ(refused_void.error(), "poisoned lock: another task failed inside");
}

}  // namespace

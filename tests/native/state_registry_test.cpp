/*
 * Checks that a registry holds one shared object per type: the first stays, a second of that type
 * is refused, and an unregistered type looks up as null.
 */
#include "shell/state_registry.h"

#include <gtest/gtest.h>

namespace {

struct Counter {
  int value = 0;
};

TEST(StateRegistry, FirstRegistrationWinsAndLookupIsByType) {
  salvek::shell::StateRegistry registry;
  EXPECT_EQ(registry.try_get<Counter>(), nullptr);
  auto first = std::make_shared<Counter>(Counter{1});
  EXPECT_TRUE(registry.manage(first));
  EXPECT_FALSE(registry.manage(std::make_shared<Counter>(Counter{2})));
  ASSERT_NE(registry.try_get<Counter>(), nullptr);
  // Compares addresses: callers share the object, not a copy.
  EXPECT_EQ(registry.try_get<Counter>().get(), first.get());
  EXPECT_EQ(registry.try_get<int>(), nullptr);
}

}  // namespace

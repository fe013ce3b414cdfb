// The schedule store and its hand-over: list replacement and the fired ids that survive it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "schedule/runtime_schedule.h"
#include "shell/guarded.h"

namespace {

using salvek::schedule::new_runtime_schedule_state;
using salvek::schedule::RuntimeScheduledEvent;
using salvek::schedule::RuntimeSchedulePayload;
using salvek::schedule::ScheduleData;
using salvek::schedule::sync_runtime_schedule_command;

RuntimeScheduledEvent event(const std::string& id, int64_t at_ms = 0) {
  RuntimeScheduledEvent e;
  e.id = id;
  e.at_ms = at_ms;
  return e;
}

// The lambda returns ScheduleData by value, so the caller gets a copy and inspects it outside the
// lock. Pass only an unpoisoned store: EXPECT_TRUE records a failure but does not stop the helper
// before value().
ScheduleData snapshot(salvek::schedule::RuntimeScheduleState& state) {
  auto data = state.schedule.with([](ScheduleData& d) { return d; });
  EXPECT_TRUE(data);
  return data.value();
}

std::vector<std::string> ids(const ScheduleData& d) {
  std::vector<std::string> out;
  for (const auto& e : d.events) out.push_back(e.id);
  return out;
}

TEST(ScheduleStore, HandOverKeepsOnlyFiredIdsStillListed) {
  auto state = new_runtime_schedule_state();
  EXPECT_TRUE(snapshot(*state).events.empty());
  ASSERT_TRUE(sync_runtime_schedule_command(*state, {{event("a"), event("b"), event("c")}}));
  // The fired set is written directly under the lock, which stands in for a ticker pass and needs
  // no clock; "c" stays unfired.
  ASSERT_TRUE(state->schedule.with([](ScheduleData& d) { d.fired = {"a", "b"}; }));

  // Same list again: nothing forgotten.
  ASSERT_TRUE(sync_runtime_schedule_command(*state, {{event("a"), event("b"), event("c")}}));
  EXPECT_EQ(snapshot(*state).fired, (std::set<std::string>{"a", "b"}));

  // "a" left out, "b" kept with new fields; ids compare exactly ("B" is another id).
  ASSERT_TRUE(sync_runtime_schedule_command(*state, {{event("b", 99), event("B"), event("c"), event("b", 7)}}));
  // The fired set {a, b} is cut down to the ids in the new list {b, B, c}, which leaves only "b".
  auto d = snapshot(*state);
  EXPECT_EQ(d.fired, (std::set<std::string>{"b"}));
  EXPECT_EQ(ids(d), (std::vector<std::string>{"b", "B", "c", "b"}));  // duplicates and order kept
  EXPECT_EQ(d.events[0].at_ms, 99);

  // An empty list clears both.
  ASSERT_TRUE(sync_runtime_schedule_command(*state, {}));
  d = snapshot(*state);
  EXPECT_TRUE(d.events.empty());
  EXPECT_TRUE(d.fired.empty());
}

TEST(ScheduleStore, PoisonedStoreRefusesEveryHandOver) {
  auto state = new_runtime_schedule_state();
  ASSERT_TRUE(sync_runtime_schedule_command(*state, {{event("a")}}));
  // The exception passes through with() to the caller and leaves the lock poisoned. The events are
  // already cleared at that point, so the store holds a half-made change, and later hand-overs get
  // an error instead of building on it.
  EXPECT_THROW((void)state->schedule.with([](ScheduleData& d) {
    d.events.clear();
    throw std::runtime_error("failed half way");
  }),
               std::runtime_error);
  auto refused = sync_runtime_schedule_command(*state, {{event("b")}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "poisoned lock: another task failed inside");
  // Clearing is refused as well, so an empty list is no way to reset a poisoned store.
  refused = sync_runtime_schedule_command(*state, {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "poisoned lock: another task failed inside");
}

TEST(ScheduleStore, PruneBySet) {
  std::set<std::string> fired{"a", "b", "c"};
  // Pruning is an intersection: "x" is listed but never fired, and it must not be added to the
  // fired set.
  salvek::schedule::prune_fired_event_ids_by_set(fired, {"b", "x"});
  EXPECT_EQ(fired, (std::set<std::string>{"b"}));
  salvek::schedule::prune_fired_event_ids(fired, {event("a"), event("x")});
  EXPECT_TRUE(fired.empty());
}

}  // namespace

// Match facts belong to their World, and the trace writes its lines for them
// before any other listener hears them.
#include <gtest/gtest.h>

#include "game/common/MatchEvents.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Facts raised in one of two worlds are checked through listeners that the test adds and through
// the lines that MatchTrace holds afterwards. Some fields appear in the trace under other keys:
// viewId as view, dealerId as dealer and place as point.
TEST(MatchEvents, EachWorldHearsItsOwnFactsAndTheTraceWritesThemFirst) {
  auto a = MakeWorld(1, "a");
  auto b = MakeWorld(2, "b");
  std::vector<int> traceLinesSeenByListener;
  int heardInB = 0;
  // The count is taken at the moment the listener is called, so 1 means the trace had already
  // written its line; a trace that ran after the listener would give 0.
  a->Local<MatchEvents>().ZombieDied.Add(
      [&](const MatchFact&) { traceLinesSeenByListener.push_back(a->Local<MatchTrace>().Count("death")); });
  b->Local<MatchEvents>().ZombieDied.Add([&](const MatchFact&) { ++heardInB; });

  a->Local<MatchEvents>().ZombieDied.Invoke(
      {.kind = "ShambletZombie", .coins = 5, .notice = "Vanquished Zombie", .dealerId = 12, .viewId = 40});
  a->Local<MatchEvents>().HeroDied.Invoke({.kind = "Pipwick", .dealerId = 3, .viewId = 7});
  a->Local<MatchEvents>().Planted.Invoke({.kind = kGardenKind, .place = 2});
  a->Local<MatchEvents>().PerfectWave.Invoke({.kind = kGardenKind, .coins = 50, .notice = "Perfect Wave"});

  EXPECT_EQ(traceLinesSeenByListener, std::vector<int>{1});
  EXPECT_EQ(heardInB, 0);
  const MatchTrace& trace = a->Local<MatchTrace>();
  // Four facts were raised, and the three lines are the death, the hero's death and the planting.
  ASSERT_EQ(trace.events().size(), 3u) << "the perfect wave has no trace line of its own";
  const auto death = trace.Named("death").at(0);
  EXPECT_EQ(death["view"], 40);
  EXPECT_EQ(death["coins"], 5);
  EXPECT_EQ(death["notice"], "Vanquished Zombie");
  EXPECT_EQ(death["dealer"], 12);
  const auto heroDeath = trace.Named("hero_death").at(0);
  EXPECT_EQ(heroDeath["view"], 7);
  EXPECT_EQ(heroDeath["dealer"], 3);
  EXPECT_EQ(trace.Named("garden_planted").at(0)["point"], 2);
}

}  // namespace
}  // namespace hw::test

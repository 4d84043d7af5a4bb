// `hedgewatch sim --heroes`: each client plays the hero named for it, the
// rest the default one, and a name that is no hero stops the run with an error.
#include <gtest/gtest.h>

#include "apps/hedgewatch/SimCommand.h"
#include "engine/core/World.h"
#include "game/bots/BotMatch.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

TEST(SimHeroesTest, EachClientPlaysTheHeroNamedForItAndTheRestTheDefault) {
  app::SimOptions o;
  o.clients = 3;
  o.heroes = {"Gulpet", "Spudwick"};
  BotMatch match(app::GardenMatchSettings(o));
  std::string error;
  ASSERT_TRUE(match.Begin(error)) << error;
  match.StepUntil([] { return false; }, 3.0);
  const char* expected[] = {"Gulpet", "Spudwick", "Pipwick"};
  for (int i = 0; i < 3; ++i) {
    int mine = 0;
    match.world(i).ForEachObject([&](GameObject* g) {
      if (g->name() == expected[i] && !g->transform()->parent() && g->CompareTag("Player")) ++mine;
    });
    EXPECT_GE(mine, 1) << "client " << i << " plays " << expected[i];
  }
}

TEST(SimHeroesTest, ANameThatIsNoHeroIsAnError) {
  app::SimOptions o;
  o.heroes = {"Nobody"};
  const app::SimReport r = app::RunSimMatch(o);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("there is no hero \"Nobody\""), std::string::npos) << r.error;
}

}  // namespace
}  // namespace hw::test

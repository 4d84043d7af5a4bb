// A bot's player gets a hero at once, and a new one a few seconds after the
// last is gone, at the spawn points in turn; in a room the hero is the
// player's own networked object, seen by everybody.
#include "game/bots/BotHeroSpawner.h"

#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

void HeroTemplate(GameObject& root) {
  root.SetTag("Player");
  root.AddComponent<NetworkView>();
}

class BotHeroSpawnerTest : public WorldFixture {
 protected:
  BotHeroSpawnerTest() {
    world().RegisterTemplate("TestHero", HeroTemplate);
    spawner_.heroTemplate = "TestHero";
    spawner_.spawnPoints = {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}};
    spawner_.firstSpawnPoint = 1;
    spawner_.respawnDelay = 3.0f;
  }
  /// Frames with the spawner asked each frame, as the bot does.
  GameObject* Run(float seconds) {
    GameObject* hero = nullptr;
    for (int f = 0; f < static_cast<int>(seconds * 60.0f + 0.5f); ++f) {
      hero = spawner_.Update();
      StepFrames(1);
    }
    return hero;
  }
  BotHeroSpawner spawner_{world()};
};

TEST_F(BotHeroSpawnerTest, ANewHeroComesAFewSecondsAfterTheLastWentAtTheNextPoint) {
  GameObject* first = spawner_.Update();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform()->position(), (Vector3{2.0f, 0.0f, 0.0f}));
  EXPECT_EQ(spawner_.Update(), first) << "one hero at a time";

  world().Destroy(first);
  StepFrames(1);
  EXPECT_EQ(Run(2.9f), nullptr) << "the player waits out the delay";
  GameObject* second = Run(0.2f);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->transform()->position(), (Vector3{3.0f, 0.0f, 0.0f}));
  world().Destroy(second);
  StepFrames(1);
  GameObject* third = Run(3.1f);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->transform()->position(), (Vector3{1.0f, 0.0f, 0.0f})) << "the points come round again";
  EXPECT_EQ(spawner_.heroesSpawned(), 3);
  EXPECT_EQ(world().Local<MatchTrace>().Count("hero_spawn"), 3);
}

TEST_F(BotHeroSpawnerTest, BehindADeathScreenTheNewHeroComesWhenItLeadsBack) {
  world().Destroy(spawner_.Update());
  StepFrames(1);
  // While the screen is up the player waits, past the delay too.
  for (int f = 0; f < 300; ++f) {
    EXPECT_EQ(spawner_.Update(false), nullptr);
    StepFrames(1);
  }
  spawner_.LeadBack();
  EXPECT_NE(spawner_.Update(false), nullptr);
  EXPECT_EQ(spawner_.heroesSpawned(), 2);
}

TEST_F(BotHeroSpawnerTest, WithoutTheTemplateThereIsNoHero) {
  spawner_.heroTemplate = "NoSuchHero";
  EXPECT_EQ(Run(1.0f), nullptr);
  EXPECT_EQ(spawner_.heroesSpawned(), 0);
}

TEST(BotHeroSpawnerRoomTest, InARoomTheHeroIsThePlayersOwnAndEverybodySeesIt) {
  NetTestbed bed;
  bed.RegisterTemplate("TestHero", HeroTemplate);
  bed.AddWorlds(2);
  ASSERT_TRUE(bed.AllInRoom());
  BotHeroSpawner spawner(bed.world(1));
  spawner.heroTemplate = "TestHero";
  GameObject* hero = spawner.Update();
  ASSERT_NE(hero, nullptr);
  const NetworkView* view = hero->GetComponent<NetworkView>();
  EXPECT_TRUE(view->IsMine());
  ASSERT_TRUE(bed.StepUntil([&] { return bed.client(0).GetView(view->ViewID()) != nullptr; }));
  EXPECT_FALSE(bed.client(0).GetView(view->ViewID())->IsMine());
  const auto spawns = bed.world(1).Local<MatchTrace>().Named("hero_spawn");
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0]["view"], view->ViewID());
}

}  // namespace
}  // namespace hw::test

// The first match explains itself: each hint shows while it fits, goes once
// the player has done what it asks (or read what it names), and a done hint
// never comes back, neither later in the match nor in the next one after a
// restart, while the ones not yet done still do.
#include <filesystem>

#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "engine/ui/Text.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/garden/SpawnGarden.h"
#include "game/hud/GardenFirstHints.h"
#include "game/zombies/ZombieHealth.h"
#include "tests/content/garden/GardenContentKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

using H = GardenFirstHints;

/// One run of the game on the Garden with the real hero, `away` metres east of the first garden point.
struct Match {
  std::unique_ptr<World> world;
  GameObject* hero = nullptr;

  Match(const std::string& dataDir, float away) : world(MakeWorld(7, "hints", dataDir)) {
    RegisterGardenContent(*world);
    RegisterHeroTemplates(*world);
    EXPECT_TRUE(world->LoadSceneNow(kGardenSceneName));
    EnsureControlScheme(*world, true);
    hero = world->Instantiate(kDefaultHeroTemplate, Point() + Vector3{away, 0.0f, 0.0f}, Quaternion::identity());
    world->StepFrames(5, kFrame);
  }
  Vector3 Point() { return world->FindIncludingInactive("GardenPos0")->transform()->position(); }
  FirstMatchHints& Hints() { return *world->FindObjectOfType<FirstMatchHints>(true); }
  /// The key of the hint in sight, empty for none; the panel shows exactly when one is.
  std::string Shown() {
    const FirstMatchHints::Hint* h = Hints().shown();
    EXPECT_EQ(Hints().hintPanel->activeInHierarchy(), h != nullptr);
    if (h) {
      EXPECT_EQ(Hints().hintText->text, h->desktopText.empty() ? h->text : h->desktopText);
    }
    return h ? h->key : "";
  }
  bool StepUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) world->Step(kFrame);
    return done();
  }
  void WalkOntoThePoint() {
    hero->transform()->SetPosition(Point());
    world->StepFrames(10, kFrame);
  }
  ShambletZombieSpawn& Director() { return *world->FindObjectOfType<ShambletZombieSpawn>(true); }
};

TEST(FirstMatchHintsTest, AHintShowsUntilDoneAndNotAgainAfterARestart) {
  TempDir data;
  std::string prefsFile;
  {
    Match m(data.path(), 8.0f);
    prefsFile = m.world->prefs().path();
    ASSERT_NE(m.world->FindObjectOfType<FirstMatchHints>(true), nullptr);
    EXPECT_EQ(m.Shown(), H::kWalkToGarden) << "a new player is first told where to go";
    m.world->StepSeconds(H::kReadSeconds + 1.0f, kFrame);
    EXPECT_EQ(m.Shown(), H::kWalkToGarden) << "a hint that asks for a deed waits for it";
    m.WalkOntoThePoint();
    EXPECT_EQ(m.Shown(), H::kHoldPlant);
    PressPlantButton(*m.world, true);
    ASSERT_TRUE(m.StepUntil([&] { return m.world->FindObjectOfType<SpawnGarden>() != nullptr; }, 5.0f));
    m.world->StepFrames(2, kFrame);
    EXPECT_EQ(m.Shown(), H::kGardenBar) << "once planted, the garden's bar is explained";
    ASSERT_TRUE(m.StepUntil([&] { return m.Shown() != H::kGardenBar; }, H::kReadSeconds + 1.0f));
    EXPECT_EQ(m.Shown(), H::kCountdown) << "after its reading time, the next figure";
    EXPECT_TRUE(FirstMatchHints::IsDone(m.world->prefs(), H::kGardenBar));
    EXPECT_FALSE(FirstMatchHints::IsDone(m.world->prefs(), H::kCountdown));

    // The wave: the hint to defend shows until the player's first kill.
    ASSERT_TRUE(m.StepUntil([&] { return m.Director().currentWave == 1 && !m.Director().isInCooldown; }, 40.0f));
    m.world->StepFrames(2, kFrame);
    EXPECT_EQ(m.Shown(), H::kDefend);
    bool shot = false;
    ASSERT_TRUE(m.StepUntil([&] {
      for (ZombieHealth* z : m.world->FindObjectsOfType<ZombieHealth>()) {
        if (!shot && z->isAlive && z->started()) {
          z->TakeDamage(10000.0f, z->transform()->position(), -1);
          shot = true;
        }
      }
      return shot;
    }, 20.0f));
    m.world->StepFrames(2, kFrame);
    EXPECT_NE(m.Shown(), H::kDefend);
    EXPECT_TRUE(FirstMatchHints::IsDone(m.world->prefs(), H::kDefend));
  }
  ASSERT_TRUE(std::filesystem::exists(prefsFile)) << "the hints were kept in the preference file";

  // The game again: none of the done hints shows, the ones never read still do.
  Match again(data.path(), 8.0f);
  for (const char* key : {H::kWalkToGarden, H::kHoldPlant, H::kGardenBar, H::kDefend}) {
    EXPECT_TRUE(FirstMatchHints::IsDone(again.world->prefs(), key)) << key;
  }
  EXPECT_NE(again.Shown(), H::kWalkToGarden);
  again.WalkOntoThePoint();
  EXPECT_NE(again.Shown(), H::kHoldPlant);
  const std::string before = again.Shown();
  EXPECT_TRUE(before == H::kHeart || before == H::kAmmo) << before;
}

}  // namespace
}  // namespace hw::test

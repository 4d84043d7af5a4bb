// A bot hero alone on the real "Garden" map, playing only through the input:
// it plants the garden with the button, turns to the nearest zombie it can
// see and fires at it with aim on, ignores one hidden behind the shed, reloads
// when the fight is over, backs away from a
// zombie at its feet, walks into an open evacuation zone, and after dying
// closes the death screen to play a new hero.
#include <cmath>

#include "apps/hedgewatch/SimCommand.h"
#include "content/heroes/DeathScreen.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "game/bots/BotHeroDriver.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/heroes/weapon/ShootController.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class BotOnGardenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::SimOptions options;
    options.seed = 3;
    match_ = std::make_unique<BotMatch>(app::GardenMatchSettings(options));
    std::string error;
    ASSERT_TRUE(match_->Begin(error)) << error;
  }
  World& w() { return match_->world(0); }
  BotHeroDriver& bot() { return match_->bot(0); }
  GameObject* hero() { return bot().hero(); }
  void StepSeconds(double s) { match_->StepUntil([] { return false; }, s); }
  bool StepUntil(const std::function<bool()>& done, double s) { return match_->StepUntil(done, s); }
  void PlantAndSettle() {
    ASSERT_TRUE(StepUntil([&] { return bot().mode() == BotHeroDriver::Mode::Defend; }, 20.0));
    // At its post beside the garden, well before the first wave comes.
    StepSeconds(4.0);
  }
  /// A zombie that stands still: tagged, on the zombies' layer, with a body to hit.
  GameObject* StandingZombie(Vector3 at) {
    GameObject* z = w().CreateGameObject("StandingZombie");
    z->SetTag("Zombie");
    z->SetLayer(kZombieLayer);
    z->transform()->SetPosition(at);
    auto* body = z->AddComponent<CapsuleCollider>();
    body->radius = 0.4f;
    body->height = 1.8f;
    body->center = {0.0f, 0.9f, 0.0f};
    return z;
  }
  /// Degrees between the centre of the hero camera's view and `point`.
  float ViewErrorTo(Vector3 point) {
    const Ray view = hero()->GetComponentInChildren<Camera>()->CenterRay();
    const float c = Vector3::Dot(view.direction, (point - view.origin).normalized());
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, c))) * 57.2958f;
  }

  std::unique_ptr<BotMatch> match_;
};

TEST_F(BotOnGardenTest, PlantsTheGardenByHoldingTheButton) {
  ASSERT_TRUE(StepUntil([&] { return w().Local<MatchTrace>().Count("garden_planted") == 1; }, 20.0));
  EXPECT_TRUE(w().FindWithTag("Garden"));
  StepSeconds(0.5);
  EXPECT_EQ(bot().mode(), BotHeroDriver::Mode::Defend);
  EXPECT_EQ(w().input().touchCount(), 0) << "the finger is lifted once the garden stands";
}

TEST_F(BotOnGardenTest, TurnsToTheNearestZombieItCanSeeAndFires) {
  PlantAndSettle();
  const Vector3 heroAt = hero()->transform()->position();
  // Behind the shed, nearer than the one in the open.
  GameObject* hidden = StandingZombie({23.5f, 0.0f, -19.5f});
  GameObject* open = StandingZombie({heroAt.x, 0.0f, heroAt.z + 36.0f});
  ASSERT_LT(Vector3::Distance(hidden->transform()->position(), heroAt),
            Vector3::Distance(open->transform()->position(), heroAt));
  bool fired = false;
  ASSERT_TRUE(StepUntil([&] {
    fired = fired || w().input().GetMouseButton(0);
    return fired && ViewErrorTo(open->transform()->position() + Vector3::up()) < 3.0f;
  }, 3.0));
  EXPECT_EQ(bot().target(), open);
  EXPECT_TRUE(bot().aiming()) << "a far target is shot with aim on";
  StepSeconds(0.1);
  EXPECT_TRUE(hero()->GetComponent<ShootController>()->aim) << "the right button reached the weapon";
}

TEST_F(BotOnGardenTest, ReloadsInTheQuietAfterAFight) {
  PlantAndSettle();
  const Vector3 heroAt = hero()->transform()->position();
  GameObject* zombie = StandingZombie({heroAt.x, 0.0f, heroAt.z + 20.0f});
  auto* weapon = hero()->GetComponent<ShootController>();
  ASSERT_TRUE(StepUntil([&] { return weapon->currentAmmo < weapon->magazineSize - 2; }, 5.0)) << "it shoots first";
  w().Destroy(zombie);
  bool reloading = false;
  ASSERT_TRUE(StepUntil([&] {
    reloading = reloading || weapon->isRecharging;
    return reloading && weapon->currentAmmo == weapon->magazineSize;
  }, 5.0));
  EXPECT_FALSE(w().input().GetMouseButton(0)) << "nothing left to shoot at";
}

TEST_F(BotOnGardenTest, BacksAwayFromAZombieAtItsFeet) {
  PlantAndSettle();
  const Vector3 heroAt = hero()->transform()->position();
  GameObject* close = StandingZombie(heroAt + Vector3{1.5f, 0.0f, 0.0f});
  StepSeconds(1.5);
  const Vector3 now = hero()->transform()->position();
  EXPECT_GT(Vector3::Distance(now, close->transform()->position()), 3.5f);
}

TEST_F(BotOnGardenTest, WalksIntoTheOpenEvacuationZone) {
  PlantAndSettle();
  GameObject* zone = w().FindIncludingInactive("EvacuationZone1");
  ASSERT_NE(zone, nullptr);
  zone->SetActive(true);
  const Collider* volume = zone->GetComponent<Collider>();
  ASSERT_TRUE(StepUntil([&] { return volume->bounds().Contains(hero()->transform()->position()); }, 30.0));
  EXPECT_EQ(bot().mode(), BotHeroDriver::Mode::Evacuate);
}

TEST_F(BotOnGardenTest, AfterDyingItClosesTheDeathScreenAndPlaysTheNewHero) {
  PlantAndSettle();
  GameObject* panel = w().FindIncludingInactive(kDeathPanelName);
  ASSERT_NE(panel, nullptr);
  hero()->GetComponent<PlayerHealth>()->TakeDamage(10000.0f, -1);
  ASSERT_TRUE(StepUntil([&] { return hero() == nullptr; }, 1.0));
  StepSeconds(0.1);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(bot().mode(), BotHeroDriver::Mode::Waiting);
  EXPECT_FALSE(w().input().GetMouseButton(0));
  StepSeconds(2.0);
  EXPECT_EQ(hero(), nullptr) << "the bot reads the screen for a few seconds first";
  ASSERT_TRUE(StepUntil([&] { return hero() != nullptr; }, 3.0));
  EXPECT_FALSE(panel->activeSelf()) << "closed by a tap on Close";
  EXPECT_EQ(bot().spawner.heroesSpawned(), 2);
  EXPECT_EQ(w().Local<MatchTrace>().Count("hero_spawn"), 2);
  EXPECT_EQ(w().Local<MatchTrace>().Count("hero_death"), 1);
  StepSeconds(2.0);
  EXPECT_EQ(bot().mode(), BotHeroDriver::Mode::Defend);
}

}  // namespace
}  // namespace hw::test

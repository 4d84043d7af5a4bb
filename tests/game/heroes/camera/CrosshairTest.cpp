/*
 * Checks two crosshair behaviours by setting their public fields, stepping frames and reading the
 * result. The first eases a size towards a target built from multipliers and a shot penalty, and
 * places its parts at that distance from the centre. The second tints a set of images by what lies
 * ahead of a camera. Both update in frames, so a changed field shows after the next step at the
 * earliest.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/heroes/camera/EnemyCrosshairController.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class CrosshairTest : public WorldFixture {
 protected:
  // The three directions cover separate cases: (0, 2) is longer than 1 and would put its part at
  // twice the size if it were not normalised, (-1, 0) checks the sign, and the zero vector has no
  // direction to normalise.
  MultiplierCrosshairController* Spread() {
    GameObject* g = Make("Crosshair");
    g->AddComponent<RectTransform>();
    auto* c = g->AddComponent<MultiplierCrosshairController>();
    for (Vector2 d : {Vector2{0.0f, 2.0f}, Vector2{-1.0f, 0.0f}, Vector2{}}) {
      c->crosshairParts.push_back({Make("Part", g->transform())->AddComponent<RectTransform>(), d});
    }
    return c;
  }
};

TEST_F(CrosshairTest, TheSizeSettlesOnTheBaseTimesItsMultipliers) {
  struct Case {
    const char* what;
    bool aiming, running, jumping;
    float runIndex;
    float size;
  };
  // The factors multiply: 0.5 for aiming, 1.4 times the run index for running, 2 for jumping. A
  // half-pushed stick gives 25 * 1.4 * 0.5 = 17.5, smaller than at rest, and everything together
  // gives 35.
  const Case cases[] = {
      {"at rest", false, false, false, 1.0f, 25.0f},
      {"aiming", true, false, false, 1.0f, 12.5f},
      {"running in proportion to the input", false, true, false, 0.5f, 25.0f * 1.4f * 0.5f},
      {"running on a keyboard diagonal", false, true, false, std::sqrt(2.0f), 25.0f * 1.4f * std::sqrt(2.0f)},
      {"the run index alone does nothing", false, false, false, 3.0f, 25.0f},
      {"jumping", false, false, true, 1.0f, 50.0f},
      {"everything at once", true, true, true, 1.0f, 25.0f * 0.5f * 1.4f * 2.0f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    // A new crosshair for each case, so that no size is carried over from the last one.
    MultiplierCrosshairController* c = Spread();
    c->isAiming = tc.aiming;
    c->isRunning = tc.running;
    c->isJumping = tc.jumping;
    c->runIndex = tc.runIndex;
    // The size closes a fifth of the gap each frame, so two seconds leave far less than the
    // tolerance.
    StepSeconds(2.0f);
    EXPECT_NEAR(c->currentSize(), tc.size, 1e-3f);
    EXPECT_NEAR(c->crosshairParts[0].part->anchoredPosition.y, tc.size, 1e-3f) << "along its normalised direction";
    EXPECT_NEAR(c->crosshairParts[1].part->anchoredPosition.x, -tc.size, 1e-3f);
    EXPECT_EQ(c->crosshairParts[2].part->anchoredPosition, Vector2::zero()) << "no direction: stays at the centre";
    world().Destroy(c->gameObject());
  }
}

TEST_F(CrosshairTest, AShotsPenaltyWidensItAndWearsOffAtTenTimesTheLerpSpeed) {
  MultiplierCrosshairController* c = Spread();
  StepFrames(1);
  // The target becomes 25 + 10 = 35 and the frame closes 12 * kFrame = 0.2 of the gap, so the size
  // reaches 27. The penalty then drops by 2 to 8.
  c->AddShootingPenalty(10.0f);
  StepFrames(1);
  // The frame's target holds the whole penalty; then 120 a second wear off.
  EXPECT_NEAR(c->currentSize(), 25.0f + 10.0f * 12.0f * kFrame, 1e-3f);
  EXPECT_NEAR(c->shootingPenalty(), 8.0f, 1e-4f);
  // Four more drops of 2 bring 8 to exactly 0. The size lags behind the penalty and needs the
  // longer wait that follows.
  StepFrames(4);
  EXPECT_EQ(c->shootingPenalty(), 0.0f);
  StepSeconds(2.0f);
  EXPECT_NEAR(c->currentSize(), 25.0f, 1e-3f);
}

class EnemyCrosshairTest : public WorldFixture {
 protected:
  EnemyCrosshairTest() { world().Local<PhysicsWorld>(); }
  // Boxes are placed on the z axis, straight ahead of the camera, so z alone decides which is met
  // first.
  GameObject* BoxAt(const std::string& name, float z, int layer) {
    GameObject* g = Make(name);
    g->transform()->SetPosition({0.0f, 0.0f, z});
    g->AddComponent<BoxCollider>();
    g->SetLayer(layer);
    return g;
  }
};

TEST_F(EnemyCrosshairTest, RedOnlyWhileAnEnemyIsTheFirstThingUnderTheCentre) {
  constexpr int kEnemy = 9;
  auto* tint = Make("Crosshair")->AddComponent<EnemyCrosshairController>();
  tint->playerCamera = Make("Camera")->AddComponent<Camera>();
  // The ray needs both masks: an obstacle has to be able to stop it before it reaches an enemy.
  tint->enemyLayer = Layers::Mask(kEnemy);
  tint->obstacleLayer = Layers::Mask(Layers::Default);
  for (int i = 0; i < 2; ++i) tint->crosshairsColorImages.push_back(Make("Bar")->AddComponent<Image>());
  tint->crosshairsColorImages.push_back(nullptr);  // an unset image is skipped
  const Color red = Color32(255, 45, 83, 255).ToColor();

  StepFrames(1);
  EXPECT_EQ(tint->crosshairsColorImages[0]->color, Color::white()) << "nothing under the centre";
  GameObject* zombie = BoxAt("Zombie", 10.0f, kEnemy);
  StepFrames(1);
  EXPECT_EQ(tint->crosshairsColorImages[0]->color, red);
  EXPECT_EQ(tint->crosshairsColorImages[1]->color, red);
  GameObject* wall = BoxAt("Wall", 5.0f, Layers::Default);
  StepFrames(1);
  EXPECT_EQ(tint->crosshairsColorImages[0]->color, Color::white()) << "a wall in front hides the enemy";
  world().Destroy(wall);
  BoxAt("Other", 3.0f, 3);
  // Two frames, because a destroyed object is still there during the frame that removes it. The
  // second sees the scene without the wall.
  StepFrames(2);
  EXPECT_EQ(tint->crosshairsColorImages[0]->color, red) << "layers of neither kind are looked through";
  // The enemy at 10 is now beyond the ray's 8, and the box at 3 still does not count.
  tint->rayDistance = 8.0f;
  StepFrames(1);
  EXPECT_EQ(tint->crosshairsColorImages[0]->color, Color::white()) << "out of reach";
  (void)zombie;
}

}  // namespace
}  // namespace hw::test

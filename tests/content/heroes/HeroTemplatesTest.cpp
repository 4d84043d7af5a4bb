// The hero templates as content builds them: what every hero carries, the data
// file and its errors, and a whole hero walking, jumping and looking in a
// scene, in the Garden map too.
#include <gtest/gtest.h>

#include <cmath>

#include "content/garden/GardenContent.h"
#include "content/heroes/HeroData.h"
#include "content/heroes/HeroTemplates.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "game/garden/PlantAGarden.h"
#include "game/heroes/camera/CameraController.h"
#include "game/heroes/camera/CameraShake.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "game/heroes/camera/PlayerSetup.h"
#include "game/heroes/movement/IsPCControls.h"
#include "game/heroes/movement/JoystickController.h"
#include "game/heroes/movement/PlayerController.h"
#include "net/views/AnimatorView.h"
#include "net/views/NetworkView.h"
#include "net/views/TransformView.h"
#include "tests/content/heroes/HeroContentKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

using HeroTemplatesTest = HeroContentTest;

// Spawns heroes from their templates into a test world and checks them at three depths: the links
// between components, the numbers copied from the data file, and the behaviour once frames are
// stepped under simulated keys, mouse and fingers. The world moves only when a test steps it, so
// each input is set first, frames are run, and only then is a position or yaw read. The movement
// tests lay the floor and choose the control scheme before spawning the hero. A second fixture
// works without a world: it hands JSON text to the hero parser and reads back the definitions and
// the log.
TEST_F(HeroTemplatesTest, EveryShooterHeroIsAPlayerWithItsRigAndLinks) {
  ASSERT_EQ(names_, (std::vector<std::string>{"Pipwick", "Dawnbell", "Thornack"}));
  for (const std::string& name : names_) {
    SCOPED_TRACE(name);
    GameObject* hero = Spawn(name);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->tag(), "Player");
    EXPECT_EQ(hero->layer(), kHeroLayer);
    // Index 0 is the transform, so index 1 holds PlayerSetup ahead of the other components the
    // template adds.
    EXPECT_EQ(hero->components()[1].get(), hero->GetComponent<PlayerSetup>()) << "first after the transform";
    auto* view = hero->GetComponent<NetworkView>();
    ASSERT_NE(view, nullptr);
    const std::vector<Ref<Component>>& streamed = view->ObservedComponents;
    // The size is asserted before the indexing below: a shorter list ends the test here instead of
    // being read past its end. The order is part of the check, since each entry is compared by its
    // place.
    ASSERT_EQ(streamed.size(), 3u);
    EXPECT_EQ(streamed[0].get(), hero->GetComponent<TransformView>());
    EXPECT_EQ(streamed[1].get(), hero->GetComponent<CameraController>());
    EXPECT_EQ(streamed[2].get(), hero->GetComponent<AnimatorView>());
    EXPECT_FALSE(hero->GetComponent<TransformView>()->synchronizeRotation);
    EXPECT_NE(hero->GetComponent<CharacterController>(), nullptr);
    EXPECT_TRUE(hero->GetComponent<Animator>()->HasParameter("X"));
    EXPECT_FALSE(hero->GetComponentsInChildren<MeshRenderer>().empty());
    EXPECT_EQ(hero->GetComponentsInChildren<MeshFilter>().size(), hero->GetComponentsInChildren<MeshRenderer>().size());

    auto* move = hero->GetComponent<PlayerController>();
    auto* look = hero->GetComponent<CameraController>();
    ASSERT_NE(move, nullptr);
    ASSERT_NE(look, nullptr);
    // Each bool() turns a reference into set or not set, so fourteen links share one expectation.
    // A failure names the hero through the trace but not the link.
    for (bool linked : {bool(move->controller), bool(move->playerCamera), bool(move->animator), bool(move->joystick),
                        bool(move->cameraController), bool(move->crosshairController), bool(move->groundCheck),
                        bool(move->audioSource), bool(look->player), bool(look->cameraPivot), bool(look->cameraMain),
                        bool(look->neck), bool(look->spine), bool(look->animator)}) {
      EXPECT_TRUE(linked);
    }
    // The AND keeps only the hero layer's bit of the mask, which must be clear. With it set, the
    // ground probe could hit the hero's own collider and report it grounded in mid-air.
    EXPECT_EQ(move->groundMask & Layers::Mask(kHeroLayer), 0u) << "the probe never finds the hero itself";
    Camera* camera = move->playerCamera;
    EXPECT_EQ(camera->gameObject()->tag(), "Camera");
    EXPECT_NE(camera->GetComponent<CameraShake>(), nullptr);
    Canvas* canvas = hero->GetComponentInChildren<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->gameObject()->layer(), Layers::UI);
    EXPECT_NE(hero->transform()->Find("HeroInterface/JumpButton"), nullptr);
    // The heroes share one world, so each is removed before the next is spawned.
    world().Destroy(hero);
  }
  // One more frame runs after the last Destroy, so whatever the removed heroes left for the next
  // frame happens inside the test.
  StepFrames(1);
}

TEST_F(HeroTemplatesTest, TheDataFilesValuesReachTheHeroes) {
  GameObject* dawnbell = Spawn("Dawnbell");
  GameObject* thornack = Spawn("Thornack", {5.0f, 0.1f, 0.0f});
  // 5.4 differs from the default speed of 5 that the parser tests below expect, so it can only
  // pass if the file's value arrived. The checks are spread over two heroes to notice values
  // handed to the wrong one.
  EXPECT_FLOAT_EQ(dawnbell->GetComponent<PlayerController>()->moveSpeed, 5.4f);
  EXPECT_FLOAT_EQ(thornack->GetComponent<PlayerController>()->jumpHeight, 1.7f);
  EXPECT_FLOAT_EQ(dawnbell->GetComponent<CameraController>()->startGradus, 4.0f);
  EXPECT_FLOAT_EQ(thornack->GetComponent<CharacterController>()->height, 2.2f);
  EXPECT_EQ(thornack->GetComponent<CameraController>()->defaultLocalPos, (Vector3{3.6f, 0.4f, 0.7f}));
}

TEST_F(HeroTemplatesTest, AHeroWalksJumpsLandsLevelAndLooksThroughItsCamera) {
  Floor();
  // True selects the keyboard and mouse scheme, which the keys and mouse deltas below drive; the
  // touch test passes false.
  EnsureControlScheme(world(), true);
  GameObject* hero = Spawn(kDefaultHeroTemplate);
  auto* move = hero->GetComponent<PlayerController>();
  auto* look = hero->GetComponent<CameraController>();
  Transform* camera = move->playerCamera->transform();
  // The hero is spawned without being grounded yet, so it gets a second to settle before the
  // camera is measured and the first jump is asked for.
  StepSeconds(1.0f);
  ASSERT_TRUE(move->isGrounded);
  EXPECT_LT(camera->position().z, hero->transform()->position().z - 2.0f) << "behind the hero";
  EXPECT_GT(camera->position().y, 1.6f) << "and above its pivot";
  // The hero starts out facing +z, which is why "behind" means a smaller z. A forward.z of 0.95
  // allows the camera about 18 degrees away from +z, enough for a slight downward tilt.
  EXPECT_GT(camera->forward().z, 0.95f) << "looking its way";

  // Level jumps land level: no landing bonus, whatever the frame of the landing.
  for (int jump = 0; jump < 3; ++jump) {
    // The key is down for a single frame and released at once, so the hero does not jump again by
    // itself on landing and each round is one jump.
    world().input().SetKey(KeyCode::Space, true);
    StepFrames(1);
    world().input().SetKey(KeyCode::Space, false);
    EXPECT_GT(move->velocity.y, 0.0f);
    // Long enough to land: at a gravity of 9.81 even a jump 1.7 high lasts 2 * sqrt(2 * 1.7 /
    // 9.81), about 1.18 seconds.
    StepSeconds(1.5f);
    EXPECT_TRUE(move->isGrounded);
    EXPECT_EQ(move->currentSpeedModifier, 1.0f);
  }

  // Turn past the neck so the body follows, then walk the camera's way.
  world().input().AddMouseDelta({450.0f, 0.0f});  // 90 degrees of yaw
  StepSeconds(1.0f);
  // The yaw is shared between neck and body, so only the sum gives the look direction: 450 pixels
  // at 0.2 degrees each make 90.
  EXPECT_NEAR(look->playerYaw + look->neckYaw, 90.0f, 1e-2f);
  // Taken after the turn, so the difference measures the walk alone.
  const Vector3 from = hero->transform()->position();
  world().input().SetKey(KeyCode::W, true);
  StepSeconds(1.0f);
  const Vector3 moved = hero->transform()->position() - from;
  EXPECT_GT(moved.x, 4.0f) << "the camera faces +x now";
  EXPECT_NEAR(moved.z, 0.0f, 0.2f);
  // Before the walk only the sum of neck and body yaw had to be 90; now the body alone must have
  // reached it.
  EXPECT_NEAR(hero->transform()->eulerAngles().y, 90.0f, 0.5f) << "moving turned the body under the camera";
  EXPECT_FALSE(log().Contains(LogLevel::Warning, "has no receiver")) << "the footsteps are heard";
}

TEST_F(HeroTemplatesTest, OnTheTouchSchemeFingersOnTheStickAndTheLookAreaDriveTheHero) {
  world().Local<EventSystem>();
  Floor();
  EnsureControlScheme(world(), false);
  GameObject* hero = Spawn(kDefaultHeroTemplate);
  auto* move = hero->GetComponent<PlayerController>();
  auto* look = hero->GetComponent<CameraController>();
  StepSeconds(0.5f);
  // Read after half a second of frames, so the layout has placed the stick. The touches are aimed
  // from this rectangle and not from fixed pixels.
  const Rect stick = move->joystick->joystickBackground->screenRect();
  Input& input = world().input();

  // A finger pushed to the stick's right edge, however the canvas is scaled.
  input.TouchDown(0, stick.center());
  StepFrames(1);
  // A second TouchDown with the same id moves that finger; it does not add another. Half the
  // background's width from the centre is its edge, where the input must reach 1.
  input.TouchDown(0, stick.center() + Vector2{stick.width * 0.5f, 0.0f});
  StepFrames(2);
  EXPECT_NEAR(move->joystick->GetInput().x, 1.0f, 1e-3f);
  const Vector3 from = hero->transform()->position();
  StepSeconds(1.0f);
  EXPECT_NEAR((hero->transform()->position() - from).x, 5.0f, 0.3f) << "full speed to the right";
  input.TouchUp(0);
  StepFrames(2);
  EXPECT_EQ(move->joystick->GetInput(), Vector2::zero());

  // A second finger drags the look area: 50 pixels right is 10 degrees of yaw.
  const float yawBefore = look->playerYaw + look->neckYaw;
  // The first contact only sets where the drag starts. The frame stepped before the finger moves
  // matters: without it the finger would be first seen at 850 and there would be no 50 pixels of
  // drag to measure.
  input.TouchDown(1, {800.0f, 400.0f});
  StepFrames(1);
  input.TouchDown(1, {850.0f, 400.0f});
  StepFrames(1);
  EXPECT_NEAR(look->playerYaw + look->neckYaw - yawBefore, 10.0f, 1e-3f);
  input.TouchUp(1);
  StepFrames(2);
  // Letting go must free the look area, or it would go on waiting for finger 1 and ignore the next
  // one.
  EXPECT_EQ(look->activeFingerId, CameraController::kNoFinger);
}

TEST_F(HeroTemplatesTest, InTheGardenMapTheHeroPlantsWithTheMapsButton) {
  RegisterGardenContent(world());
  ASSERT_TRUE(world().LoadSceneNow(kGardenSceneName));
  // The map is loaded before the hero is spawned, because the hero's planting component has to be
  // linked to a button and a progress bar that belong to the map.
  GameObject* hero = Spawn(kDefaultHeroTemplate, {0.0f, 0.1f, -5.0f});
  auto* planting = hero->GetComponent<PlantAGarden>();
  ASSERT_NE(planting, nullptr);
  EXPECT_EQ(planting->gardenPrefab, kGardenTemplateName);
  EXPECT_EQ(planting->interactButton->gameObject()->name(), kPlantGardenButtonName);
  EXPECT_EQ(planting->progressBar->gameObject()->name(), kPlantGardenProgressName);
  // The marker must sit over the point in the view the player sees, not the map's overview.
  EXPECT_EQ(planting->mainCamera.get(), hero->GetComponentInChildren<Camera>(true));
  EXPECT_NE(planting->mainCamera.get(), Camera::main(world()));
  StepSeconds(1.0f);
  EXPECT_TRUE(hero->GetComponent<PlayerController>()->isGrounded) << "stands on the map's ground";
  // The band runs from 0.03 to 0.13, so a hero that sank into the ground or still hangs in the air
  // fails.
  EXPECT_NEAR(hero->transform()->position().y, 0.08f, 0.05f);
}

// The log lives as long as one test, so a test that parses several texts has to clear it between
// them.
class HeroDataTest : public ::testing::Test {
 protected:
  std::vector<HeroDefinition> Parse(const std::string& text) { return ParseHeroes(text, "heroes.json", log_); }
  Log log_;
};

TEST_F(HeroDataTest, TheShippedFileReadsCleanly) {
  const std::vector<HeroDefinition> heroes = LoadHeroes(DefaultHeroDataPath(), log_);
  EXPECT_FALSE(log_.Contains(LogLevel::Error, ""));
  ASSERT_EQ(heroes.size(), 3u);
  EXPECT_EQ(heroes[0].templateName, "Pipwick");
  EXPECT_EQ(heroes[0].teamName, "Plants");
  EXPECT_TRUE(heroes[0].entry.contains("movement")) << "the whole entry is kept for the other sections";
}

TEST_F(HeroDataTest, BadFilesAndValuesAreLoggedAndKeepTheTypeDefaults) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;
    float pipwickSpeed;
  };
  // A bad value costs only itself: in the upward gravity row, gravity 4 is refused and stays at
  // -9.81 while moveSpeed 6 beside it is kept. Even the text that is not JSON must yield Pipwick
  // with the default speed of 5.
  const Case cases[] = {
      {"not JSON", "{\"heroes\": [", "not valid JSON", 5.0f},
      {"no hero list", "{\"heroes\": {}}", "expected {\"heroes\"", 5.0f},
      {"a negative speed", R"({"heroes": [{"template": "Pipwick", "movement": {"moveSpeed": -3}}]})", "\"moveSpeed\" must be",
       5.0f},
      {"upward gravity", R"({"heroes": [{"template": "Pipwick", "movement": {"gravity": 4, "moveSpeed": 6}}]})",
       "\"gravity\" must be < 0", 6.0f},
      {"a section that is no object", R"({"heroes": [{"template": "Pipwick", "camera": 3}]})", "\"camera\" must be an object",
       5.0f},
      {"a capsule thinner than its radius", R"({"heroes": [{"template": "Pipwick", "movement": {"capsuleHeight": 0.5}}]})",
       "\"capsuleHeight\" must be", 5.0f},
      {"a hero without a name", R"({"heroes": [{"movement": {}}, {"template": "Pipwick"}]})", "needs an object", 5.0f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    // Without this, an error logged for an earlier row could satisfy the check of a later one.
    log_.Clear();
    const std::vector<HeroDefinition> heroes = Parse(tc.text);
    EXPECT_TRUE(log_.Contains(LogLevel::Error, tc.error));
    ASSERT_FALSE(heroes.empty());
    EXPECT_EQ(heroes[0].templateName, "Pipwick");
    EXPECT_FLOAT_EQ(heroes[0].movement.moveSpeed, tc.pipwickSpeed);
    EXPECT_FLOAT_EQ(heroes[0].movement.gravity, -9.81f);
  }
}

TEST_F(HeroDataTest, NewHeroesStartFromTheTypeDefaultsAndRepeatsAreSkipped) {
  const std::vector<HeroDefinition> heroes = Parse(R"({"heroes": [
      {"template": "Sproutling", "team": "Plants", "movement": {"moveSpeed": 7}},
      {"template": "Sproutling"}]})");
  // The repeat is dropped, not merged, so the 7 from the first entry stands. Heroes the file does
  // not list are not added either, unlike with the unreadable file above, where Pipwick still
  // comes back.
  ASSERT_EQ(heroes.size(), 1u);
  EXPECT_EQ(heroes[0].characterName, "Sproutling");
  EXPECT_FLOAT_EQ(heroes[0].movement.moveSpeed, 7.0f);
  // Compared with a default-constructed struct instead of a number, so the test follows when the
  // default changes.
  EXPECT_FLOAT_EQ(heroes[0].movement.jumpHeight, HeroMovementData{}.jumpHeight);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "listed twice"));
}

}  // namespace
}  // namespace hw::test

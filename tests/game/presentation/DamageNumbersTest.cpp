// Floating damage numbers: what they show, how they rise, fade and keep their
// size on the screen, the pool they come from, and where they show in a room.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/presentation/AdvancedBillboardCanvas.h"
#include "game/presentation/DamageTextManager.h"
#include "game/presentation/TakeDamageTextScript.h"
#include "net/views/NetworkView.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Follows a damage number from the text component on the hit object, through the manager's pool,
// to the canvas that shows it. The fixture registers a template built in code, adds a main camera
// and a manager, and steps one frame so that numbers are prepared before a test asks for one.
// Labels and colours are checked as plain functions without a world. The role test sends numbers
// through ShowDamageNumber, first in two networked worlds and then in one running alone.
constexpr const char* kNumber = "TestNumber";

/// Stands for any health: the damage-number step needs only its object.
class SomeHealth : public Component {};

// Builds one number when the template is instantiated. The label is a child object linked through
// the number's text field, which the tests read for the wording, colour and outline.
TemplateBuilder NumberBuilder() {
  return [](GameObject& root) {
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    auto* number = root.AddComponent<AdvancedBillboardCanvas>();
    number->text = root.world().CreateGameObject("Label", root.transform())->AddComponent<Text>();
  };
}

// The template name and pool sizes are set before any frame runs; callers step the world before
// showing a number.
DamageTextManager* AddManager(World& w, int capacity = 20, int maxPool = 100) {
  auto* m = w.CreateGameObject("DamageTextManager")->AddComponent<DamageTextManager>();
  m->numberPrefab = kNumber;
  m->defaultCapacity = capacity;
  m->maxPoolSize = maxPool;
  return m;
}

// Callers that count the numbers on show also check activeSelf, because pooled numbers are kept
// switched off.
std::vector<AdvancedBillboardCanvas*> LiveNumbers(World& w) { return w.FindObjectsOfType<AdvancedBillboardCanvas>(); }

class DamageNumbersTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().RegisterTemplate(kNumber, NumberBuilder());
    GameObject* eye = Make("Main Camera");
    eye->SetTag("MainCamera");
    eye->transform()->SetPosition({0.0f, 2.0f, -10.0f});
    camera_ = eye->AddComponent<Camera>();
    manager_ = AddManager(world());
    target_ = Make("Zombie");
    text_ = target_->AddComponent<TakeDamageTextScript>();
    StepFrames(1);
  }
  // Returns the last number found, or null when there is none. The tests that use the result show
  // a single number, so there is no doubt which one it is.
  AdvancedBillboardCanvas* Show(float damage, Color color = Color::red(), Color outline = Color::black()) {
    text_->DamageText(color, outline, damage);
    auto live = LiveNumbers(world());
    return live.empty() ? nullptr : live.back();
  }

  Camera* camera_ = nullptr;
  DamageTextManager* manager_ = nullptr;
  GameObject* target_ = nullptr;
  TakeDamageTextScript* text_ = nullptr;
};

TEST(DamageLabelTest, TheNumberIsTheLargestIntegerNotAboveTheDamage) {
  // Rounding is downwards, not towards zero: -0.5 gives -1. A damage of 1e30 does not fit a 64-bit
  // integer and is held at 9e18.
  const std::pair<float, const char*> cases[] = {{24.9f, "24"}, {24.0f, "24"}, {0.4f, "0"}, {100.0f, "100"},
                                                 {-0.5f, "-1"}, {1e30f, "9000000000000000000"}};
  for (const auto& [damage, shown] : cases) EXPECT_EQ(AdvancedBillboardCanvas::DamageLabel(damage), shown) << damage;
}

TEST(DamageLabelTest, ColoursAreKeptAsEightBitChannelsClampedToTheirRange) {
  // Each channel is clamped and then rounded to a step of 1/255: 0.5 x 255 = 127.5 becomes 128,
  // while 1.7 and 2.0 end at 255 and -0.3 at 0.
  const Color c = AdvancedBillboardCanvas::ToTextColor(Color(1.7f, -0.3f, 0.5f, 2.0f));
  EXPECT_FLOAT_EQ(c.r, 1.0f);  // 255
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_FLOAT_EQ(c.b, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST_F(DamageNumbersTest, ANumberAppearsTwoUnitsAboveItsTargetRisesFadesAndGoesBackToThePool) {
  const int pooledBefore = manager_->pooled();
  // The red of 1.5 is out of range on purpose, to check that the clamping reaches the text on
  // show.
  AdvancedBillboardCanvas* number = Show(24.9f, Color(1.5f, 0.2f, 0.2f), Color::black());
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(manager_->pooled(), pooledBefore - 1);
  EXPECT_EQ(number->text->text, "24");
  EXPECT_FLOAT_EQ(number->text->color.r, 1.0f);
  EXPECT_FLOAT_EQ(number->text->outlineWidth, 0.266f);
  const Vector3 start = number->transform()->position();
  EXPECT_NEAR(start.y, 2.0f, 1e-5f);

  StepFrames(9);  // Half its life.
  EXPECT_NEAR(number->text->color.a, 0.5f, 1e-4f);  // 1 - (8 + 1) frames / 18
  EXPECT_TRUE(number->gameObject()->activeSelf());
  StepFrames(9);
  EXPECT_FALSE(number->gameObject()->activeSelf());  // 0.3 s: back in the pool.
  // Rising 0.6 in 0.3 s is 2 units a second. The number is switched off, not destroyed, so its
  // last position can still be read.
  EXPECT_NEAR(number->transform()->position().y - start.y, 0.6f, 1e-3f);
  EXPECT_EQ(manager_->pooled(), pooledBefore);
}

TEST_F(DamageNumbersTest, ANumberFacesTheCameraAndKeepsItsSizeOnTheScreenAtAnyDistance) {
  AdvancedBillboardCanvas* number = Show(10.0f);
  ASSERT_NE(number, nullptr);
  StepFrames(1);
  // Measured after the frame, because the number has already risen a little and its scale follows
  // the current distance, about 10 here, giving a scale near 0.1.
  const float distance = Vector3::Distance(number->transform()->position(), camera_->transform()->position());
  // At the default 60-degree view the scale is distance x baseScale.
  EXPECT_NEAR(number->transform()->localScale().x, distance * 0.01f, 1e-4f);
  // The number looks the same way as the camera, not back at it, so the dot product is 1 and not
  // -1.
  EXPECT_NEAR(Vector3::Dot(number->transform()->forward(), camera_->transform()->forward()), 1.0f, 1e-4f);
  // The scale grows with the tangent of half the view angle relative to 60 degrees: tan 45 / tan
  // 30 = 1.732, times 10 x 0.01 x 2 = 0.2, gives about 0.346.
  EXPECT_NEAR(AdvancedBillboardCanvas::ScaleFor(10.0f, 90.0f, 0.01f, 2.0f), 1.0f / 0.57735026f * 0.2f, 1e-4f);
}

TEST_F(DamageNumbersTest, TheTwentyPreparedNumbersServeABurstAndAtMostTheMaximumIsKept) {
  EXPECT_EQ(manager_->created(), 20);
  // No frame runs between these calls, so no number can return to the pool meanwhile and the
  // twenty-first has to be created.
  for (int i = 0; i < 20; ++i) Show(1.0f);
  EXPECT_EQ(manager_->created(), 20);  // No new number for a burst of twenty.
  Show(1.0f);
  EXPECT_EQ(manager_->created(), 21);

  // Lowered while all 21 numbers are out. Half a second outlasts their 0.3 s life, so 5 are kept
  // and 16 destroyed.
  manager_->maxPoolSize = 5;
  StepSeconds(0.5f);
  EXPECT_EQ(manager_->pooled(), 5);  // The rest were destroyed as they came back.
}

TEST_F(DamageNumbersTest, ASecondManagerDestroysItselfAndTheFirstStaysTheInstance) {
  // Held in a Ref because the object destroys itself, and a Ref then tests false where a raw
  // pointer would dangle.
  Ref<DamageTextManager> second = AddManager(world());
  StepFrames(1);
  EXPECT_EQ(DamageTextManager::Instance(world()), manager_);
  EXPECT_FALSE(second);
}

// The health's damage-number step: alone it shows (and logs), in a room only
// the client owning the health's view shows it.
TEST(DamageNumberRoleTest, InARoomOnlyTheOwnerOfTheHealthsViewShowsTheNumber) {
  NetTestbed bed;
  bed.RegisterTemplate(kNumber, NumberBuilder());
  bed.AddWorlds(2);
  ASSERT_TRUE(bed.AllInRoom());
  std::vector<Component*> healths;
  for (int i = 0; i < 2; ++i) {
    World& w = bed.world(i);
    AddManager(w);
    GameObject* zombie = w.CreateGameObject("Zombie");
    // Both worlds use the same id, so the two zombies stand for one networked object, and
    // ownership alone decides which world shows the number.
    zombie->AddComponent<NetworkView>()->sceneViewId = 7;  // A room view: the master's.
    zombie->AddComponent<TakeDamageTextScript>();
    healths.push_back(zombie->AddComponent<SomeHealth>());
  }
  bed.Step(2);
  for (int i = 0; i < 2; ++i) {
    // Starts empty for each health, so the call has to find the text component itself.
    Ref<TakeDamageTextScript> link;
    ShowDamageNumber(*healths[static_cast<size_t>(i)], link, Color::white(), Color::white(), 12.0f);
  }
  auto shown = [&](int i) {
    int n = 0;
    for (auto* number : LiveNumbers(bed.world(i))) n += number->gameObject()->activeSelf() ? 1 : 0;
    return n;
  };
  EXPECT_EQ(shown(0), 1);
  EXPECT_EQ(shown(1), 0);

  auto alone = MakeWorld();
  alone->RegisterTemplate(kNumber, NumberBuilder());
  AddManager(*alone);
  // This zombie has no NetworkView and its world is in no room, so the number must show without
  // any ownership.
  GameObject* z = alone->CreateGameObject("Zombie");
  z->AddComponent<TakeDamageTextScript>();
  alone->StepFrames(1, kFrame);
  // The call fills this link with the component it finds, as checked below, so a caller can keep
  // it between hits.
  Ref<TakeDamageTextScript> link;
  ShowDamageNumber(*z->AddComponent<SomeHealth>(), link, Color::white(), Color::white(), 3.0f);
  EXPECT_TRUE(alone->log().Contains("SetColorTextDamage"));
  EXPECT_EQ(link.get(), z->GetComponent<TakeDamageTextScript>());

  // A health without its own damage text component is given one.
  GameObject* bare = alone->CreateGameObject("Wall");
  Ref<TakeDamageTextScript> none;
  ShowDamageNumber(*bare->AddComponent<SomeHealth>(), none, Color::white(), Color::white(), 3.0f);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->gameObject(), bare);
  int aloneShown = 0;
  for (auto* number : LiveNumbers(*alone)) aloneShown += number->gameObject()->activeSelf() ? 1 : 0;
  // One number for the zombie and one for the wall; no frame runs between them, so the first has
  // not yet faded.
  EXPECT_EQ(aloneShown, 2);
}

}  // namespace
}  // namespace hw::test

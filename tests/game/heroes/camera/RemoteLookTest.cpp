/*
 * Runs two networked clients side by side, creates an object on the first and checks how its copy
 * on the second follows it. Each test waits for the room, instantiates, finds the copy by its view
 * id, changes the owner's side and steps the network until the copy has settled. The copy eases
 * towards what it receives, so its values are compared with a tolerance after some time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/math/Mathf.h"

#include "game/heroes/camera/SpineSync.h"
#include "tests/game/heroes/camera/LookTestKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

constexpr const char* kSpineProp = "SpineProp";

class RemoteLookTest : public ::testing::Test {
 protected:
  // Templates are registered before the worlds are added, and each world then gets its own
  // physics.
  RemoteLookTest() {
    net_.RegisterTemplate(kLookHero, BuildLookHero);
    net_.RegisterTemplate(kSpineProp, [](GameObject& root) {
      auto* view = root.AddComponent<NetworkView>();
      view->Synchronization = ViewSynchronization::Reliable;
      GameObject* bone = root.world().CreateGameObject("Bone", root.transform());
      root.AddComponent<SpineSync>()->spineBone = bone->transform();
    });
    net_.AddWorlds(2);
    for (int i = 0; i < 2; ++i) net_.world(i).Local<PhysicsWorld>();
  }
  // The two worlds hold separate objects, and the view id is what owner and copy have in common.
  // The result is null until the copy has arrived, which lets StepUntil poll it. It is also null
  // when the view is found but has no T beside it.
  template <class T>
  T* CopyOn(int client, int viewId) {
    for (NetworkView* v : net_.world(client).FindObjectsOfType<NetworkView>(true)) {
      if (v->ViewID() == viewId) return v->GetComponent<T>();
    }
    return nullptr;
  }
  NetTestbed net_;
};

TEST_F(RemoteLookTest, ARemoteCopyIsStrippedAndFollowsTheOwnersLookStream) {
  ASSERT_TRUE(net_.AllInRoom());
  GameObject* own = net_.client(0).Instantiate(kLookHero, {2.0f, 0.0f, 3.0f}, Quaternion::identity());
  ASSERT_NE(own, nullptr);
  const int id = own->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(net_.StepUntil([&] { return CopyOn<CameraController>(1, id) != nullptr; }));
  // The copy exists as soon as the wait ends; the extra steps let it switch off its parts before
  // they are checked.
  net_.Step(2);
  LookRig mine = LookRig::Of(own);
  LookRig copy = LookRig::Of(CopyOn<CameraController>(1, id)->gameObject());

  EXPECT_TRUE(own->GetComponent<PlayerController>()->enabled()) << "the owner keeps everything";
  EXPECT_FALSE(copy.root->GetComponent<PlayerController>()->enabled()) << "the copy's behaviours are off";
  EXPECT_TRUE(copy.look->enabled());
  EXPECT_TRUE(copy.root->GetComponent<TransformView>()->enabled());
  EXPECT_TRUE(copy.root->GetComponent<NetworkView>()->enabled());
  EXPECT_FALSE(copy.camera->gameObject()->activeSelf()) << "its camera is off";
  EXPECT_FALSE(copy.root->transform()->Find("Interface")->gameObject()->activeSelf()) << "its interface is hidden";
  EXPECT_TRUE(mine.camera->gameObject()->activeSelf());

  mine.look->ApplyRotationDelta(30.0f, 20.0f);  // neck 30, pitch -20, spine -15
  mine.look->ApplyRotationDelta(40.0f, 0.0f);   // past the neck: the body turns
  // Time for both sides to finish. The owner's body takes 40 at once and then the neck's 30 as it
  // returns, which makes the 70 checked below, and the copy has to catch up with that.
  net_.StepSeconds(1.5f);
  EXPECT_NEAR(copy.look->neckYaw, mine.look->neckYaw, 0.05f);
  EXPECT_NEAR(copy.look->pitch, -20.0f, 0.05f);
  EXPECT_NEAR(copy.look->currentSpineRotation, -15.0f, 0.05f);
  EXPECT_NEAR(copy.look->playerYaw, mine.look->playerYaw, 0.05f);
  EXPECT_NEAR(mine.look->playerYaw, 70.0f, 1e-3f);
  // The template turns off rotation in TransformView, so the root's angle can't have come from
  // there.
  EXPECT_NEAR(copy.root->transform()->eulerAngles().y, 70.0f, 0.05f) << "the heading comes from the look";
  // 5 - (-15) = 20 on the owner; the copy starts from 0 and so shows 15.
  EXPECT_NEAR(mine.spine->localEulerAngles().z, 20.0f, 0.01f) << "the owner bends from startGradus 5";
  EXPECT_NEAR(copy.spine->localEulerAngles().z, 15.0f, 0.05f) << "a copy lacks the owner's rest angle";
  EXPECT_LT(Vector3::Distance(copy.root->transform()->position(), {2.0f, 0.0f, 3.0f}), 1e-3f);

  // The copy's look is the stream's alone: a change made on it is overwritten.
  copy.look->pitch = 50.0f;
  // The owner's look has not changed since, so the return to -20 shows that the copy keeps
  // applying the stream's last values.
  net_.StepSeconds(0.5f);
  EXPECT_NEAR(copy.look->pitch, -20.0f, 0.05f);
}

TEST_F(RemoteLookTest, TheCopysHeadingStaysANumberAndTurnsTheShortWayWhateverTheStreamSays) {
  ASSERT_TRUE(net_.AllInRoom());
  GameObject* own = net_.client(0).Instantiate(kLookHero, {}, Quaternion::identity());
  const int id = own->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(net_.StepUntil([&] { return CopyOn<CameraController>(1, id) != nullptr; }));
  LookRig mine = LookRig::Of(own);
  CameraController* copy = CopyOn<CameraController>(1, id);
  struct Case {
    const char* what;
    std::vector<float> headings;  ///< The owner's playerYaw, one after the other.
    float expected;               ///< The copy's heading once it has settled.
  };
  // The first case targets overflow: 3e38 and -3e38 are each finite floats, but their difference
  // is not. The others wrap to 1090 - 3 * 360 = 10, 370 - 360 = 10 and -90 + 360 = 270.
  const Case cases[] = {
      {"huge, then huge the other way", {3e38f, -3e38f}, CameraController::WrapHeading(-3e38f)},
      {"three whole turns and a bit", {1090.0f}, 10.0f},
      {"across north", {350.0f, 370.0f}, 10.0f},
      {"below zero", {-90.0f}, 270.0f},
  };
  for (const Case& c : cases) {
    float largestStep = 0.0f;
    for (float heading : c.headings) {
      mine.look->playerYaw = heading;
      for (int f = 0; f < 60; ++f) {
        const float before = copy->playerYaw;
        net_.Step();
        // Measured as the shortest angle, so passing from 350 to 10 counts as 20 and not as 340.
        largestStep = std::max(largestStep, std::fabs(Mathf::DeltaAngle(before, copy->playerYaw)));
        // Needed on every step: std::max keeps its first argument when the second is NaN, so a NaN
        // heading would leave no mark in largestStep.
        ASSERT_TRUE(std::isfinite(copy->playerYaw)) << c.what;
      }
    }
    // The difference is taken as an angle, since 359.9 and 0.1 are close as headings but far apart
    // as numbers.
    EXPECT_NEAR(Mathf::DeltaAngle(copy->playerYaw, c.expected), 0.0f, 0.5f) << c.what;
    EXPECT_TRUE(std::isfinite(copy->gameObject()->transform()->eulerAngles().y)) << c.what;
    // Floats near 3e38 lie far more than a whole turn apart, so the wrapped heading can be
    // anywhere and a big step there proves nothing.
    if (std::string(c.what) != "huge, then huge the other way") {
      EXPECT_LT(largestStep, 45.0f) << c.what << ": the copy spun";
    }
    // Back to rest for the next case.
    mine.look->playerYaw = 0.0f;
    net_.StepSeconds(1.0f);
  }
}

TEST_F(RemoteLookTest, SpineSyncPosesTheCopysBoneWithTheOwnersAngle) {
  ASSERT_TRUE(net_.AllInRoom());
  GameObject* own = net_.client(0).Instantiate(kSpineProp, {}, Quaternion::identity());
  const int id = own->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(net_.StepUntil([&] { return CopyOn<SpineSync>(1, id) != nullptr; }));
  // Set on the owner's bone alone. The checks below want 12 both in the value the copy received
  // and on the bone it poses, and the owner's bone left as it was.
  own->GetComponent<SpineSync>()->spineBone->SetLocalRotation(Quaternion::Euler(12.0f, 0.0f, 0.0f));
  net_.StepSeconds(0.5f);
  SpineSync* copy = CopyOn<SpineSync>(1, id);
  EXPECT_NEAR(copy->remoteSpineAngle, 12.0f, 1e-3f);
  EXPECT_NEAR(copy->spineBone->localEulerAngles().x, 12.0f, 1e-3f);
  EXPECT_NEAR(own->GetComponent<SpineSync>()->spineBone->localEulerAngles().x, 12.0f, 1e-3f) << "the owner's own pose";
}

}  // namespace
}  // namespace hw::test

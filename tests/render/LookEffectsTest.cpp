// Look effects applied to a frame's draw list, headless: whole branches take
// their effect's look once, see-through parts move to blended batches, hidden
// ones are left out, and a zombie's death ends see-through instead of whole.
#include <gtest/gtest.h>

#include "content/garden/GardenContent.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/fx/LookEffect.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "game/zombies/ZombieHealth.h"
#include "render/LookEffects.h"
#include "render/SceneObjects.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Builds small object trees in a World without a window and checks the draw list after the look
// pass. Shape makes a coloured box, Drawn collects the scene, builds the list and applies the
// looks, and Find looks an object up in the result. A list is a snapshot, so tests call Drawn
// again after a pulse, a hit or passing time. What Find returns points into the list, which must
// therefore outlive it and not be reassigned while it is in use.
class LookEffectsTest : public WorldFixture {
 protected:
  GameObject* Shape(const std::string& name, Transform* parent, Color color) {
    GameObject* g = Make(name, parent);
    g->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Box);
    g->AddComponent<MeshRenderer>()->color = color;
    return g;
  }

  /// The frame's draw list with the looks applied, at the World's time.
  render::DrawList Drawn() {
    const render::SceneObjects objects = render::SceneObjects::Of(world());
    render::DrawList list;
    list.Build(objects);
    // Has to follow Build, because it changes the finished list in place. Effects are judged at
    // the World's time, so stepping the World is what moves them on.
    render::ApplyLookEffects(list, objects.looks, world().time().timeAsDouble);
    return list;
  }

  // With no match both pointers stay null and times is 0, so tests check times before they follow
  // a pointer.
  struct Found {
    const render::DrawBatch* batch = nullptr;
    const render::DrawItem* item = nullptr;
    int times = 0;
  };
  static Found Find(const render::DrawList& list, const GameObject* g) {
    Found f;
    // Goes on after a match, so an object left in its old batch as well as its new one counts as
    // 2. The last match is the one kept.
    for (const auto& batch : list.batches())
      for (const auto& item : batch.items)
        if (item.object == g) f = {&batch, &item, f.times + 1};
    return f;
  }
};

TEST_F(LookEffectsTest, AFadeTakesItsWholeBranchSeeThroughOnceAndLeavesTheRestAlone) {
  GameObject* body = Shape("Body", nullptr, Color::white());
  GameObject* arm = Shape("Arm", body->transform(), Color(0.5f, 0.5f, 0.5f));
  GameObject* veil = Shape("Veil", body->transform(), Color(1.0f, 1.0f, 1.0f, 0.5f));
  GameObject* other = Shape("Other", nullptr, Color::white());
  auto* look = body->AddComponent<LookEffect>();
  // Started one second ago with a length of two, so the fade stands at 1 / 2 and a white box has
  // alpha 0.5.
  look->FadeOut(world().time().timeAsDouble - 1.0, 2.0f);  // half way now
  const render::DrawList list = Drawn();
  // The arm has no effect of its own; it can only fade through the body above it.
  for (GameObject* g : {body, arm}) {
    SCOPED_TRACE(g->name());
    const Found f = Find(list, g);
    ASSERT_EQ(f.times, 1);
    EXPECT_TRUE(f.batch->transparent);
    EXPECT_NEAR(f.item->color.a, 0.5f, 1e-4f);
  }
  const Found v = Find(list, veil);
  ASSERT_EQ(v.times, 1);
  // The veil starts at alpha 0.5, so one halving gives 0.25 and a second would give 0.125.
  EXPECT_NEAR(v.item->color.a, 0.25f, 1e-4f) << "halved once, not again in the batch it joined";
  const Found o = Find(list, other);
  ASSERT_EQ(o.times, 1);
  EXPECT_FALSE(o.batch->transparent);
  EXPECT_NEAR(o.item->color.a, 1.0f, 1e-6f);
  // Four shapes, four items: moving parts between batches neither drops nor copies one.
  EXPECT_EQ(list.itemCount(), 4);
}

TEST_F(LookEffectsTest, AHiddenPulseLeavesItsPartsOutAndANestedEffectRulesItsOwnBranch) {
  GameObject* hero = Shape("Hero", nullptr, Color::white());
  GameObject* flash = Shape("Flash", hero->transform(), Color::white());
  // A red tint at full strength takes white's green from 1 to 0, so green tells whether an item
  // took this tint.
  hero->AddComponent<LookEffect>()->SetTint(LookEffect::kFireTint, Color(1.0f, 0.0f, 0.0f), 1.0f);
  auto* pulse = flash->AddComponent<LookEffect>();
  pulse->pulseSeconds = 0.05f;
  render::DrawList list = Drawn();
  EXPECT_EQ(Find(list, flash).times, 0) << "no shot yet";
  const Found h = Find(list, hero);
  ASSERT_EQ(h.times, 1);
  EXPECT_NEAR(h.item->color.g, 0.0f, 1e-4f) << "the hero burns";
  pulse->Pulse();
  list = Drawn();
  const Found f = Find(list, flash);
  ASSERT_EQ(f.times, 1);
  // Under the hero's tint this green would be 0; the nearer effect replaces the outer one instead
  // of adding to it.
  EXPECT_NEAR(f.item->color.g, 1.0f, 1e-4f) << "the flash keeps its own look";
  // Twice the pulse's 0.05 seconds, so it is surely over.
  StepSeconds(0.1f);
  list = Drawn();
  EXPECT_EQ(Find(list, flash).times, 0) << "the moment has passed";
}

TEST_F(LookEffectsTest, ADyingZombieEndsSeeThroughAndDarkenedBeforeItIsRemoved) {
  RegisterGardenContent(world());
  GameObject* zombie = world().Instantiate(ZombieSlotNames().front(), Vector3::zero(), Quaternion::identity());
  ASSERT_NE(zombie, nullptr);
  auto* health = zombie->GetComponent<ZombieHealth>();
  ASSERT_NE(health, nullptr);
  StepFrames(2);
  // Looked up by its path in the zombie's hierarchy, so renaming Hips or Torso in the template
  // breaks this test.
  const GameObject* torso = zombie->transform()->Find("Hips/Torso")->gameObject();
  const render::DrawList before = Drawn();
  // Copied out before the hit, as the measure for the darkening at the end.
  const Color alive = Find(before, torso).item->color;
  health->TakeDamage(1000.0f, zombie->transform()->position(), -1);
  StepSeconds(1.0f);
  const render::DrawList falling = Drawn();
  EXPECT_NEAR(Find(falling, torso).item->color.a, 1.0f, 1e-4f) << "whole while it falls";
  // Now 1.0 + 4.5 = 5.5 seconds after the hit: late enough for the dissolve to show, and still
  // before the removal. Changing either duration can move this moment out of that window.
  StepSeconds(4.5f);
  const Ref<GameObject> still(zombie);
  ASSERT_TRUE(still) << "removed before its dissolve could be seen";
  const render::DrawList dissolving = Drawn();
  const Found late = Find(dissolving, torso);
  ASSERT_EQ(late.times, 1);
  EXPECT_TRUE(late.batch->transparent);
  EXPECT_LT(late.item->color.a, 0.6f);
  EXPECT_GT(late.item->color.a, 0.0f);
  // Compares the sum of the three channels, so the test asks for a darker torso without fixing its
  // exact colour.
  EXPECT_LT(late.item->color.r + late.item->color.g + late.item->color.b, alive.r + alive.g + alive.b);
}

}  // namespace
}  // namespace hw::test

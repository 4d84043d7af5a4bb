// The plant content: the shipped plants.json reads cleanly with a reason for
// every value, every kind's template is a plant that fights with its attack,
// a bad value or one without a reason falls back, the zombies carry their
// status effects, and the Garden map has its pots, panel and seed inventory.
#include <gtest/gtest.h>

#include "content/garden/GardenContent.h"
#include "content/plants/PlantContent.h"
#include "content/plants/PlantTemplates.h"
#include "content/plants/PlantingInterface.h"
#include "content/zombies/ZombieTemplates.h"
#include "game/accounts/PlantData.h"
#include "game/damage/ExplosionScript.h"
#include "game/plants/CanelashTurret.h"
#include "game/plants/FretcapScript.h"
#include "game/plants/PlantAttackController.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/SmokeDamage.h"
#include "game/plants/SpawnPots.h"
#include "game/plants/ThwackleafScript.h"
#include "game/zombies/effects/FireDebuffEffect.h"
#include "game/zombies/effects/FlagZombieBuff.h"
#include "game/zombies/effects/FrozenDebuffEffect.h"
#include "game/zombies/effects/GoopDebuffScript.h"
#include "game/zombies/effects/SpeedBuffEffect.h"
#include "net/views/NetworkView.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Follows plant settings from JSON text to live objects. Text is parsed into PlantTunables, the
// tunables are registered as templates, and instances or a loaded scene are then inspected for the
// components and values they should carry. Registration has to come before Instantiate or
// LoadSceneNow, because both look things up by name. The tests reach the world and its log through
// the fixture, so a parser complaint can be checked beside the values it left behind.
class PlantContentTest : public WorldFixture {};

TEST_F(PlantContentTest, TheShippedFileReadsCleanlyAndEveryKindIsAFightingPlant) {
  const PlantTunables t = LoadPlantTunables(DefaultPlantDataPath(), world().log());
  EXPECT_FALSE(log().Contains(LogLevel::Error, "")) << "every value has its reason";
  ASSERT_GE(t.kinds.size(), 9u) << "the seed packs need at least nine plant kinds";
  EXPECT_FLOAT_EQ(t.interactionDistance, 2.0f);
  // The templates are built from the same tunables the loop walks, so each instance is compared
  // with the entry that produced it.
  RegisterPlantTemplates(world(), t);
  for (const PlantKindData& k : t.kinds) {
    GameObject* plant = world().Instantiate(k.templateName, Vector3::zero(), Quaternion::identity());
    ASSERT_NE(plant, nullptr) << k.templateName;
    EXPECT_EQ(plant->tag(), "Plant") << k.templateName;
    EXPECT_NE(plant->GetComponent<NetworkView>(), nullptr) << k.templateName;
    auto* health = plant->GetComponent<PlantHealth>();
    ASSERT_NE(health, nullptr) << k.templateName;
    // Value returns its second argument when the kind has no such setting. With -1 as that
    // fallback, a kind that lost its health setting does not match a plant with ordinary positive
    // health.
    EXPECT_FLOAT_EQ(health->health, k.Value("health", -1.0f)) << k.templateName;
    EXPECT_EQ(health->potPrefab, kPotTemplate);
    auto* controller = plant->GetComponent<PlantAttackController>();
    // These kinds may attack without a PlantAttackController. SmokeDamage is searched for in the
    // children too, so it need not sit on the plant's root object.
    const bool standalone = plant->GetComponent<FretcapScript>() || plant->GetComponent<CanelashTurret>() ||
                            plant->GetComponent<ThwackleafScript>() || plant->GetComponentInChildren<SmokeDamage>();
    // A plant passes in one of two ways: its controller has a current attack, or it has no
    // controller but one of the standalone scripts. A new kind that attacks by a script of its own
    // must be added to the standalone test above.
    if (controller) {
      EXPECT_NE(controller->CurrentAttack(), nullptr) << k.templateName << " has the attack its controller runs";
    } else {
      EXPECT_TRUE(standalone) << k.templateName;
    }
    world().Destroy(plant);
  }
  const auto network = PlantNetworkTemplates(t);
  // The pot comes first in the network list, followed by one entry for each kind, so nine kinds
  // give ten names.
  EXPECT_EQ(network.front(), kPotTemplate);
  EXPECT_EQ(network.size(), t.kinds.size() + 1);
}

TEST_F(PlantContentTest, ABadValueOrOneWithoutAReasonKeepsTheBuiltInSetting) {
  // Of the three entries one survives. The first "A" is kept, "B" is dropped for its unknown
  // attack, and the second "A" is dropped as a duplicate of the first.
  const PlantTunables t = ParsePlantTunables(R"({"plants": [
      {"template": "A", "attack": "Pea", "values": {"health": -5, "fireRate": 2, "minDamage": 9},
       "why": {"health": "x", "fireRate": "y"}},
      {"template": "B", "attack": "Nonsense"},
      {"template": "A", "attack": "Pea"}]})", "test", world().log());
  ASSERT_EQ(t.kinds.size(), 1u);
  // The fallbacks differ from the numbers in the text, so the result shows which one was used.
  // Health -5 is refused although it has a reason, giving 100, while fireRate 2 is accepted over
  // 1.5.
  EXPECT_FLOAT_EQ(t.kinds[0].Value("health", 100.0f), 100.0f);
  EXPECT_FLOAT_EQ(t.kinds[0].Value("fireRate", 1.5f), 2.0f);
  EXPECT_FLOAT_EQ(t.kinds[0].Value("minDamage", 20.0f), 20.0f) << "no reason, no value";
  EXPECT_TRUE(log().Contains(LogLevel::Error, "\"health\" must be a finite number"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "\"minDamage\" has no reason"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "known \"attack\""));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "listed twice"));
  // A list at the top level is not a plant file, so the result has as many kinds as the built-in
  // set instead of none.
  EXPECT_EQ(ParsePlantTunables("[]", "test", world().log()).kinds.size(), DefaultPlantTunables().kinds.size());
}

TEST_F(PlantContentTest, EveryZombieCarriesItsEffectsTheFlagItsAuraAndTheSmallOneItsBlast) {
  RegisterPlantTemplates(world());
  const std::vector<std::string> slots = RegisterZombieTemplates(world());
  // The loop uses the names that registration returns, so a newly registered zombie is checked
  // without a change here.
  for (const std::string& name : slots) {
    GameObject* z = world().Instantiate(name, Vector3::zero(), Quaternion::identity());
    ASSERT_NE(z, nullptr);
    EXPECT_NE(z->GetComponent<FireDebuffEffect>(), nullptr) << name;
    EXPECT_EQ(z->GetComponent<FrozenDebuffEffect>()->iceObj, kIceBlockTemplate) << name;
    EXPECT_NE(z->GetComponent<GoopDebuffScript>(), nullptr) << name;
    EXPECT_NE(z->GetComponent<SpeedBuffEffect>(), nullptr) << name;
    // Comparing two booleans checks both directions: the named zombie must have the component and
    // every other one must not. The next line does the same for the blast.
    EXPECT_EQ(z->GetComponent<FlagZombieBuff>() != nullptr, name == "FlagZombie") << name;
    EXPECT_EQ(z->GetComponent<ExplosionScript>() != nullptr, name == "GremletZombie") << name;
    world().Destroy(z);
  }
}

TEST_F(PlantContentTest, TheGardenMapHasItsPotsPanelAndSeedInventory) {
  RegisterGardenContent(world());
  ASSERT_TRUE(world().LoadSceneNow(kGardenSceneName));
  auto* pots = world().FindObjectOfType<SpawnPots>(true);
  ASSERT_NE(pots, nullptr);
  EXPECT_EQ(pots->potsSpawnPositins2.size(), 8u);
  EXPECT_EQ(pots->potPrefab, kPotTemplate);
  GameObject* panel = world().FindIncludingInactive(kPlantingPanelName);
  // The panel starts inactive, so it is looked up with the search that includes inactive objects.
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_NE(world().FindIncludingInactive(kPlantMarkerName), nullptr);
  const PlantData* seeds = PlantData::Instance(world());
  ASSERT_NE(seeds, nullptr);
  // Prefabs and counts are parallel lists: the same index means the same seed in both, so their
  // lengths must agree.
  EXPECT_EQ(seeds->plantPrefabs.size(), seeds->plantCounts.size());
  EXPECT_EQ(seeds->plantCounts[0], 15);
  EXPECT_EQ(seeds->plantCounts[2], 7);
  EXPECT_EQ(seeds->plantCounts[5], 7);
  // Loading the scene a second time must yield the very same object, which is why pointers are
  // compared and not contents.
  ASSERT_TRUE(world().LoadSceneNow(kGardenSceneName));
  EXPECT_EQ(PlantData::Instance(world()), seeds) << "one inventory for the whole run";
}

}  // namespace
}  // namespace hw::test

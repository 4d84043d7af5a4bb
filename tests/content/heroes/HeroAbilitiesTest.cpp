// The heroes with abilities as abilities.json builds them: each new hero and
// Thornack carry their ability and its button, the devouring hero has put its
// weapon away, and a bad value in the file keeps its built-in setting.
#include <gtest/gtest.h>

#include "content/heroes/AbilityData.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "game/heroes/abilities/BulwixsSpawner.h"
#include "game/heroes/abilities/EnableReekbulbAbillity.h"
#include "game/heroes/abilities/SpawnScorchpodScript.h"
#include "game/heroes/abilities/SpawnScorchpodScriptAm.h"
#include "game/heroes/abilities/SpudrikSpawner.h"
#include "game/heroes/devour/GulpetAttack.h"
#include "game/heroes/weapon/ShootController.h"
#include "tests/content/heroes/HeroContentKit.h"

namespace hw::test {
namespace {

class HeroAbilitiesTest : public HeroContentTest {};

TEST_F(HeroAbilitiesTest, EveryHeroWithAnAbilityCarriesItAndItsButton) {
  Floor();
  struct Case {
    const char* hero;
    const char* button;
    // A plain function pointer is enough because the lambdas capture nothing, and it lets checks
    // for different component types share one table.
    bool (*carries)(GameObject&);
  };
  // Bulwark and Mendra carry the same component type, so the button name is what tells their rows
  // apart.
  const Case cases[] = {
      {"Spudwick", "MineButton", [](GameObject& g) { return g.GetComponent<SpudrikSpawner>() != nullptr; }},
      {"Bulwark", "WallButton", [](GameObject& g) { return g.GetComponent<BulwixsSpawner>() != nullptr; }},
      {"Mendra", "FlowerButton", [](GameObject& g) { return g.GetComponent<BulwixsSpawner>() != nullptr; }},
      {"Scorchpea", "BeanButton", [](GameObject& g) { return g.GetComponent<SpawnScorchpodScript>() != nullptr; }},
      {"Frostpea", "BeanButton", [](GameObject& g) { return g.GetComponent<SpawnScorchpodScriptAm>() != nullptr; }},
      {"Thornack", "DroneButton", [](GameObject& g) { return g.GetComponent<EnableReekbulbAbillity>() != nullptr; }},
      {"Gulpet", "BiteButton", [](GameObject& g) { return g.GetComponent<GulpetAttack>() != nullptr; }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(world().HasTemplate(c.hero)) << c.hero;
    GameObject* hero = Spawn(c.hero);
    StepFrames(2);
    EXPECT_TRUE(c.carries(*hero)) << c.hero;
    Transform* button = Find(hero, c.button);
    ASSERT_NE(button, nullptr) << c.hero;
    EXPECT_TRUE(button->gameObject()->activeInHierarchy()) << c.hero << ": shown at every control scheme";
    // The hero is removed, and a frame passes, before the next one spawns at the same place. The
    // search after the loop relies on this to find no mine thrower left over.
    world().Destroy(hero);
    StepFrames(1);
  }
  EXPECT_EQ(world().FindObjectOfType<SpudrikSpawner>(), nullptr);
}

TEST_F(HeroAbilitiesTest, TheMineThrowerTakesItsValuesFromTheFileAndTheDevouringHeroBitesInsteadOfShooting) {
  Floor();
  GameObject* spud = Spawn("Spudwick");
  // Four metres to the side keeps this hero clear of the first, which stands at the default spawn
  // point.
  GameObject* gulpet = Spawn("Gulpet", {4.0f, 0.1f, 0.0f});
  StepFrames(2);
  const SpudrikSpawner* mines = spud->GetComponent<SpudrikSpawner>();
  EXPECT_EQ(mines->maxSpudrikCount, 3);
  EXPECT_EQ(mines->currentSpudrikCount, 3);
  EXPECT_FLOAT_EQ(mines->cooldownDuration, 5.0f);
  // The weapon component has to stay on the hero, merely disabled: this line dereferences it, and
  // so would fail hard if it were removed.
  EXPECT_FALSE(gulpet->GetComponent<ShootController>()->enabled()) << "its weapon is put away";
  EXPECT_FALSE(Find(gulpet, "FireButton")->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(gulpet->GetComponent<GulpetAttack>()->attackDamage, 25.0f);
}

TEST(HeroAbilityDataTest, ABadValueKeepsItsBuiltInSettingAndOtherValuesStillCount) {
  auto w = MakeWorld();
  // Three entries give one hero. The first keeps cooldownDuration 7.5 but trades maxSpudrikCount
  // -2 for the built-in 3. The second repeats "A" and is dropped whole, so its wall is not merged
  // into the first. The third has no template name.
  const auto heroes = ParseHeroAbilities(R"({"heroes": [
      {"template": "A", "mine": {"maxSpudrikCount": -2, "cooldownDuration": 7.5}},
      {"template": "A", "wall": {"bulwixsCount": 2}},
      {"mine": {}}
  ]})", "test", w->log());
  ASSERT_EQ(heroes.size(), 1u) << "a repeated and a nameless entry are skipped";
  ASSERT_TRUE(heroes[0].mine.has_value());
  EXPECT_EQ(heroes[0].mine->maxSpudrikCount, 3);
  EXPECT_FLOAT_EQ(heroes[0].mine->cooldownDuration, 7.5f);
  EXPECT_FALSE(heroes[0].wall.has_value());
  // Text that is not JSON yields no heroes at all, rather than a built-in list.
  EXPECT_TRUE(ParseHeroAbilities("not json", "test", w->log()).empty());
}

}  // namespace
}  // namespace hw::test

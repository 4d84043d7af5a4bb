// The heroes' weapons, health and projectiles as content builds them: what
// every hero carries and its data, the data files' errors, and a whole hero
// shooting a zombie down and reloading, on the desktop and the touch scheme.
#include <gtest/gtest.h>

#include "content/common/DataFile.h"
#include "content/heroes/DeathScreen.h"
#include "content/heroes/HeroCombatData.h"
#include "content/heroes/HeroData.h"
#include "content/heroes/HeroTemplates.h"
#include "content/heroes/ProjectileTemplates.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/heroes/weapon/ShootController.h"
#include "game/projectiles/PeaProjectile.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieHealth.h"
#include "tests/content/heroes/HeroContentKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Reads through a log of its own, so a failed read is reported by the expectation here and not in
// the world's log, which the caller inspects for parser complaints. A missing file marks the test
// as failed but still returns a string, so the caller carries on.
std::string ReadShipped(const std::string& path) {
  Log log;
  const std::optional<std::string> text = ReadDataFile(path, "shipped", "", log);
  EXPECT_TRUE(text) << path;
  return text.value_or("");
}

class HeroCombatTest : public HeroContentTest {
 protected:
  // Declaring this name hides the base class's version and its default position, so tests in this
  // class spawn heroes at the origin, 0.05 above the floor.
  GameObject* Spawn(const std::string& name) { return HeroContentTest::Spawn(name, {0.0f, 0.05f, 0.0f}); }
  /// A wave zombie of `health` points standing at `at`: its body and its health.
  ZombieHealth* Zombie(Vector3 at, float health) {
    // The scope lasts until the function returns, so the collider sizes and maxHealth are set
    // while it is open. Keep further setup of the zombie inside it.
    World::ConstructionScope scope(world());
    GameObject* z = Make("Zombie");
    z->SetTag("Zombie");
    z->transform()->SetPosition(at);
    auto* body = z->AddComponent<CapsuleCollider>();
    body->radius = 0.5f;
    body->height = 2.0f;
    // A capsule 2 high centred at 1 spans 0 to 2 above the object's position, so `at` is where the
    // feet stand.
    body->center = {0.0f, 1.0f, 0.0f};
    // A kinematic body is not moved by gravity or by impacts, so the target stays where it was
    // placed.
    z->AddComponent<Rigidbody>()->isKinematic = true;
    auto* h = z->AddComponent<ZombieHealth>();
    h->maxHealth = health;
    return h;
  }
};

TEST_F(HeroCombatTest, EveryShooterHeroCarriesItsWeaponAndHealthWiredToItsRig) {
  for (const char* projectile : {"PipwickPea", "DawnbellSpark", "ThornackThorn", "ThornackBloom", kPeaSplashTemplate}) {
    EXPECT_TRUE(world().HasTemplate(projectile)) << projectile;
  }
  for (const std::string& name : names_) {
    SCOPED_TRACE(name);
    GameObject* hero = Spawn(name);
    auto* weapon = hero->GetComponent<ShootController>();
    auto* health = hero->GetComponent<PlayerHealth>();
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(health, nullptr);
    EXPECT_TRUE(world().HasTemplate(weapon->bulletPrefab));
    // Heroes from earlier rounds of the loop are still in the world. Comparing pointers with parts
    // found under this hero shows that the weapon is wired to its own rig and not to another
    // hero's.
    EXPECT_EQ(weapon->firePoint.get(), Find(hero, "FirePoint"));
    EXPECT_EQ(weapon->animator.get(), hero->GetComponent<Animator>());
    EXPECT_EQ(weapon->recoilTransform.get(), Find(hero, "RecoilKick"));
    EXPECT_EQ(weapon->playerCamera->transform()->parent(), Find(hero, "RecoilKick")) << "the kick turns the camera";
    EXPECT_NE(weapon->crosshairController.get(), nullptr);
    EXPECT_NE(weapon->cameraController.get(), nullptr);
    EXPECT_NE(weapon->shootEffect.get(), nullptr);
    EXPECT_FALSE(weapon->shotAudioClip.empty());
    EXPECT_EQ(weapon->ammoText.get(), Find(hero, "AmmoText")->gameObject()->GetComponent<Text>());
    EXPECT_EQ(weapon->ammoText->gameObject()->layer(), Layers::UI);
    EXPECT_NE(Find(hero, "FireButton")->gameObject()->GetComponent<EventTrigger>(), nullptr);
    EXPECT_EQ(weapon->reloadButton.get(), Find(hero, "ReloadButton")->gameObject()->GetComponent<Button>());
    EXPECT_EQ(weapon->aimButton.get(), Find(hero, "AimButton")->gameObject()->GetComponent<Button>());
    // Comparing with the name test checks both directions: Thornack must have the charge shot, and
    // any other hero must not. The next line does the same for Dawnbell and burst fire.
    EXPECT_EQ(weapon->isArcshot, name == "Thornack");
    EXPECT_EQ(weapon->isHaveBusrtFire, name == "Dawnbell");
    if (weapon->isArcshot) {
      EXPECT_TRUE(world().HasTemplate(weapon->plasmaBulletPrefab));
      EXPECT_EQ(weapon->chargePlasmaEffect.get(), Find(hero, "ChargeGlow"));
    }
    EXPECT_EQ(health->shootController.get(), weapon);
    EXPECT_NE(health->playerController.get(), nullptr);
    EXPECT_NE(health->characterController.get(), nullptr);
    EXPECT_EQ(health->characterName, name);
    EXPECT_EQ(health->teamName, "Plants");
    EXPECT_EQ(health->healthText.get(), Find(hero, "HealthText")->gameObject()->GetComponent<Text>());
    EXPECT_EQ(health->heartSprites.size(), 3u);
    EXPECT_NE(health->vignetteAnimator.get(), nullptr);
    EXPECT_FALSE(health->hpCanvasObj->activeSelf());
  }
}

TEST_F(HeroCombatTest, TheShippedFilesReadWithoutComplaintAndEveryWeaponFindsItsProjectiles) {
  const auto projectiles = ParseProjectiles(ReadShipped(DefaultProjectileDataPath()), "projectiles.json", world().log());
  // Captures the parsed list by reference and searches it by template name, so the loop below can
  // match the weapons in one file against the projectiles in the other.
  auto listed = [&](const std::string& name) {
    for (const ProjectileDefinition& p : projectiles) {
      if (p.templateName == name) return true;
    }
    return false;
  };
  for (const HeroDefinition& hero : LoadHeroes(DefaultHeroDataPath(), world().log())) {
    const HeroCombatData combat = ReadHeroCombat(hero, world().log());
    EXPECT_TRUE(listed(combat.weapon.projectile)) << hero.templateName;
    if (combat.weapon.isArcshot) {
      EXPECT_TRUE(listed(combat.weapon.plasmaProjectile)) << hero.templateName;
    }
  }
  // This has to follow the parsing above, which writes its complaints to the world's log.
  EXPECT_FALSE(log().Contains(LogLevel::Error, "")) << "no complaint about the shipped files";
  GameObject* pipwick = Spawn("Pipwick");
  StepFrames(1);
  const auto* weapon = pipwick->GetComponent<ShootController>();
  EXPECT_EQ(weapon->fireRate, 0.25f);
  EXPECT_EQ(weapon->currentAmmo, 24);
  EXPECT_EQ(weapon->bulletSpread, weapon->spreadNoAim) << "heroes start unaimed";
  EXPECT_EQ(pipwick->GetComponent<PlayerHealth>()->playerHealth, 150.0f);
}

TEST_F(HeroCombatTest, BadWeaponAndProjectileValuesAreLoggedAndKeepTheirBuiltInSettings) {
  // Most of these values are out of range on their own, but two are wrong only in relation to
  // others: maxDamage 2 lies below the built-in minDamage, and isArcshot is set without a
  // plasmaProjectile to fire. Thornack's weapon is a string where an object belongs.
  const std::string heroes = R"({"heroes": [{"template": "Pipwick",
      "weapon": {"fireRate": -1, "magazineSize": 0, "maxDamage": 2, "projectile": "", "isArcshot": true, "spreadAim": 3},
      "health": {"maxPlayerHealth": 0}},
    {"template": "Thornack", "weapon": "fast"}]})";
  const std::vector<HeroDefinition> parsed = ParseHeroes(heroes, "heroes.json", world().log());
  // Both entries survive this first stage despite their bad sections, because weapon and health
  // values are judged later, by ReadHeroCombat.
  ASSERT_EQ(parsed.size(), 2u);
  const HeroCombatData pipwick = ReadHeroCombat(parsed[0], world().log());
  const HeroCombatData builtIn;  // the type defaults
  EXPECT_EQ(pipwick.weapon.fireRate, builtIn.weapon.fireRate);
  EXPECT_EQ(pipwick.weapon.magazineSize, builtIn.weapon.magazineSize);
  EXPECT_EQ(pipwick.weapon.maxDamage, builtIn.weapon.maxDamage) << "below minDamage";
  EXPECT_EQ(pipwick.weapon.projectile, builtIn.weapon.projectile);
  EXPECT_FALSE(pipwick.weapon.isArcshot) << "a charge shot needs its projectile";
  EXPECT_EQ(pipwick.weapon.spreadAim, builtIn.weapon.spreadAim);
  EXPECT_EQ(pipwick.health.maxPlayerHealth, builtIn.health.maxPlayerHealth);
  // The whole struct is compared, so a field changed by the unreadable section would show here,
  // health included.
  EXPECT_EQ(ReadHeroCombat(parsed[1], world().log()), HeroCombatData{}) << "an unreadable section leaves the type defaults";
  // The complaint about "plasmaProjectile" comes from the charge shot that lacks one, and the one
  // about "weapon" from Thornack's string. The quotes around the key keep a longer key from
  // matching by accident.
  for (const char* key : {"fireRate", "magazineSize", "maxDamage", "projectile", "plasmaProjectile", "spreadAim",
                          "maxPlayerHealth", "weapon"}) {
    EXPECT_TRUE(log().Contains(LogLevel::Error, std::string("\"") + key + "\" must be")) << key;
  }

  // Cleared so that the projectile complaints checked below cannot be met by messages from the
  // hero half of the test.
  world().log().Clear();
  EXPECT_TRUE(ParseProjectiles("{oops", "p.json", world().log()).empty());
  // Three entries give two projectiles: the first loses its radius and colour but stays, the
  // second is good, and the third is dropped for want of a template name.
  const auto projectiles = ParseProjectiles(
      R"({"projectiles": [{"template": "PipwickPea", "radius": -1, "color": [2, 0, 0]}, {"template": "Acorn", "useGravity": true}, {"radius": 1}]})",
      "p.json", world().log());
  ASSERT_EQ(projectiles.size(), 2u) << "the file is the truth: its two usable entries";
  ProjectileDefinition typeDefaults;
  // The comparison covers the name too, so it is set here to leave the bad values as the only
  // possible difference.
  typeDefaults.templateName = "PipwickPea";
  EXPECT_EQ(projectiles[0], typeDefaults) << "bad values keep their type defaults";
  EXPECT_EQ(projectiles[1].templateName, "Acorn");
  EXPECT_TRUE(projectiles[1].useGravity);
  for (const char* complaint : {"not valid JSON", "\"radius\" must be", "\"color\" must be", "needs an object with a \"template\""}) {
    EXPECT_TRUE(log().Contains(LogLevel::Error, complaint)) << complaint;
  }
}

TEST_F(HeroCombatTest, AHeroAtTheDesktopShootsAZombieDownAndReloadsItsMagazine) {
  EnsureControlScheme(world(), true);
  Floor();
  GameObject* hero = Spawn("Pipwick");
  auto* weapon = hero->GetComponent<ShootController>();
  // Straight ahead of the camera, which looks over the hero's right shoulder.
  ZombieHealth* zombie = Zombie({0.6f, 0.0f, 12.0f}, 40.0f);
  StepFrames(5);
  world().input().SetMouseButton(0, true);
  // The button is held throughout, so the weapon goes on firing as its rate allows. The limit of
  // 600 frames turns a hero that cannot hit into a failed assertion instead of an endless loop.
  for (int i = 0; i < 600 && zombie->isAlive; ++i) StepFrames(1);
  ASSERT_FALSE(zombie->isAlive) << "the zombie fell to the hero's peas";
  world().input().SetMouseButton(0, false);
  // The release gets a frame to take effect before the shots are counted, so the count and the
  // magazine are compared at rest.
  StepFrames(1);
  MatchTrace& trace = world().Local<MatchTrace>();
  EXPECT_GE(trace.Count("hit"), 2);
  EXPECT_EQ(trace.Count("death"), 1);
  // The number of shots is read from the trace, not fixed, because shots may miss. With 5 fired,
  // for example, both the magazine and its text must say 19. This holds only while the zombie
  // falls within one magazine, before a reload refills it.
  const int fired = trace.Count("shot");
  EXPECT_EQ(weapon->currentAmmo, 24 - fired);
  EXPECT_EQ(weapon->ammoText->text, std::to_string(24 - fired));
  world().input().SetKey(KeyCode::R, true);
  // The key is down for exactly one stepped frame, which is when the weapon has to notice it.
  StepFrames(1);
  world().input().SetKey(KeyCode::R, false);
  EXPECT_EQ(weapon->ammoStateText->text, "RELOADING");
  // The step is long enough to outlast the reload, after which the state text clears and the
  // magazine is full again.
  StepSeconds(2.1f);
  EXPECT_EQ(weapon->ammoStateText->text, "");
  EXPECT_EQ(weapon->ammoText->text, "24");
}

TEST_F(HeroCombatTest, OnTheTouchSchemeTheFireButtonShootsWhileHeldAndTheAimAndReloadButtonsWork) {
  EnsureControlScheme(world(), false);
  Floor();
  GameObject* hero = Spawn("Pipwick");
  auto* weapon = hero->GetComponent<ShootController>();
  StepFrames(2);
  EventTrigger* fire = Find(hero, "FireButton")->gameObject()->GetComponent<EventTrigger>();
  PointerEventData finger;
  // The trigger is called directly with a default pointer event, so this tests the button's wiring
  // and not whether a touch on the screen would reach it.
  fire->OnPointerDown(finger);
  StepSeconds(1.0f);
  fire->OnPointerUp(finger);
  StepSeconds(0.5f);
  // One second at 0.25 s a shot gives 4. The half second after the release would add about two
  // more if the weapon kept firing, so the exact count also proves that letting go stops it.
  EXPECT_EQ(world().Local<MatchTrace>().Count("shot"), 4) << "one every 0.25 s while held";
  weapon->aimButton->onClick.Invoke();
  // No frame is stepped after the click, so aiming and its spread must change within the button's
  // callback. The reload flag below is held to the same.
  EXPECT_TRUE(weapon->aim);
  EXPECT_EQ(weapon->bulletSpread, weapon->spreadAim);
  weapon->reloadButton->onClick.Invoke();
  EXPECT_TRUE(weapon->isRecharging);
}

TEST_F(HeroCombatTest, TheDeathScreenShowsWhenTheHeroDiesAndClosingItLeadsBackToANewHero) {
  Floor();
  int heroes = 0;
  // The callback captures the local counter by reference, so it must not run after this test body
  // ends. The counter later shows that closing the screen called it exactly once.
  AddDeathScreen(world(), [&] {
    Spawn("Pipwick");
    ++heroes;
  });
  GameObject* panel = world().FindIncludingInactive(kDeathPanelName);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  // Held through a Ref because the hero is destroyed below: the Ref then tests false, where a raw
  // pointer would dangle.
  Ref<GameObject> hero(Spawn("Pipwick"));
  StepFrames(2);
  // Far more than the hero's 150 points, so one hit kills.
  hero->GetComponent<PlayerHealth>()->TakeDamage(1000.0f, -1);
  StepFrames(1);
  EXPECT_FALSE(hero) << "a dead hero is removed, not revived";
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(panel->transform()->Find("DeathText")->gameObject()->GetComponent<Text>()->text, kDeathScreenText);
  panel->transform()->Find("DeathCloseButton")->gameObject()->GetComponent<Button>()->onClick.Invoke();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(heroes, 1);
  StepFrames(2);
  // The dead hero is already gone, so the one found here is the hero spawned by the callback, with
  // full health and no death flag carried over.
  auto* fresh = world().FindObjectOfType<PlayerHealth>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->playerHealth, 150.0f);
  EXPECT_FALSE(fresh->isDie);
}

}  // namespace
}  // namespace hw::test

/*
 * Builds armed heroes, zombies, shields and target boxes in code out of engine components. The
 * same assembly functions serve two routes: called directly inside a construction scope for an
 * object made on the spot, or wrapped in templates that a networked world instantiates by name. A
 * hero's shot starts with an animator trigger, and the shooting clip's event then asks the weapon
 * to fire. Tests get the finished parts by searching from the root, so child names and component
 * types tie building to lookup.
 */
#include "tests/game/heroes/weapon/CombatTestKit.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Text.h"
#include "game/heroes/camera/CameraController.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "game/heroes/camera/PlayerSetup.h"
#include "game/heroes/movement/IsPCControls.h"
#include "net/views/NetworkView.h"

namespace hw::test {

void RegisterTestPea(World& w) {
  if (w.HasTemplate(kTestPea)) return;
  w.RegisterTemplate(kTestPea, [](GameObject& root) {
    root.AddComponent<SphereCollider>()->radius = 0.1f;
    auto* body = root.AddComponent<Rigidbody>();
    body->useGravity = false;
    // At kPeaSpeed a pea covers 0.4 units in a 0.02 s step, four times the depth of AddShield's
    // door, so checking end positions alone could miss it.
    body->collisionDetectionMode = CollisionDetectionMode::Continuous;
    root.AddComponent<PeaProjectile>();
  });
}

std::shared_ptr<AnimatorController> ShooterController() {
  auto c = AnimatorController::Create("TestShooter");
  c->AddTrigger("Shoot");
  c->AddTrigger("Recharge");
  c->AddBool("IsAim");
  c->AddInt("Idle");
  c->AddState("Ready", nullptr);
  auto shot = AnimationClip::Create("Shoot", 0.3f);
  shot->AddEvent(kFireEvent, "CanShoot");
  c->AddState("Shoot", shot);
  c->AddState("Recharge", AnimationClip::Create("Recharge", 2.0f));
  // A new Shoot trigger may restart the running clip, which a fire interval shorter than the 0.3 s
  // clip relies on; Recharge refuses itself, so a repeated trigger does not rewind the reload.
  c->AddAnyStateTransition("Shoot").If("Shoot");
  c->AddAnyStateTransition("Recharge").If("Recharge").canTransitionToSelf = false;
  c->AddTransition("Shoot", "Ready").ExitTime(1.0f);
  c->AddTransition("Recharge", "Ready").ExitTime(1.0f);
  return c;
}

namespace {

Text* Label(World& w, const std::string& name, Transform* parent) {
  return w.CreateGameObject(name, parent)->AddComponent<Text>();
}

}  // namespace

void AssembleHero(GameObject& root) {
  World& w = root.world();
  w.Local<AnimationSystem>();
  w.Local<PhysicsWorld>();
  RegisterTestPea(w);
  root.SetTag("Player");
  root.SetLayer(8);
  root.AddComponent<PlayerSetup>();
  root.AddComponent<NetworkView>();
  auto* mover = root.AddComponent<CharacterController>();
  mover->height = 2.0f;
  mover->radius = 0.4f;
  mover->center = {0.0f, 1.0f, 0.0f};
  auto* animator = root.AddComponent<Animator>(ShooterController());

  GameObject* muzzle = w.CreateGameObject("FirePoint", root.transform());
  // The muzzle is 0.6 ahead and the body's radius is 0.4, so a pea of radius 0.1 starts 0.1 clear
  // of its own shooter.
  muzzle->transform()->SetLocalPosition(kMuzzle);
  GameObject* eye = w.CreateGameObject("HeroCamera", root.transform());
  eye->transform()->SetLocalPosition({0.0f, kMuzzle.y, -2.0f});
  auto* camera = eye->AddComponent<Camera>();
  GameObject* crosshair = w.CreateGameObject("Crosshair", root.transform());

  auto* look = root.AddComponent<CameraController>();
  auto* weapon = root.AddComponent<ShootController>();
  weapon->bulletPrefab = kTestPea;
  weapon->firePoint = muzzle->transform();
  weapon->playerCamera = camera;
  weapon->animator = animator;
  weapon->bulletForce = kPeaSpeed;
  weapon->minDamage = 4.0f;
  weapon->maxDamage = 10.0f;
  weapon->maxEffectiveDistance = 30.0f;
  weapon->projectileLifetime = 3.0f;
  weapon->cameraController = look;
  weapon->crosshairController = crosshair->AddComponent<MultiplierCrosshairController>();
  weapon->recoilTransform = eye->transform();
  weapon->ammoText = Label(w, "AmmoText", root.transform());
  weapon->ammoStateText = Label(w, "AmmoStateText", root.transform());
  weapon->ammoStateString = "AMMO";

  auto* health = root.AddComponent<PlayerHealth>();
  health->maxPlayerHealth = 100.0f;
  health->healthText = Label(w, "HealthText", root.transform());
  health->shootController = weapon;
  health->characterController = mover;
  health->playerAnimator = animator;
}

// Works on a networked copy as well as on BuildHero's result, since it needs nothing but the root.
// The three labels are found by the names AssembleHero gives them and must be there; the camera
// and crosshair are found even on inactive children.
HeroRigParts HeroOf(GameObject* root) {
  HeroRigParts r;
  r.root = root;
  r.weapon = root->GetComponent<ShootController>();
  r.health = root->GetComponent<PlayerHealth>();
  r.animator = root->GetComponent<Animator>();
  r.camera = root->GetComponentInChildren<Camera>(true);
  r.look = root->GetComponent<CameraController>();
  r.crosshair = root->GetComponentInChildren<MultiplierCrosshairController>(true);
  r.ammo = root->transform()->Find("AmmoText")->gameObject()->GetComponent<Text>();
  r.ammoState = root->transform()->Find("AmmoStateText")->gameObject()->GetComponent<Text>();
  r.healthText = root->transform()->Find("HealthText")->gameObject()->GetComponent<Text>();
  return r;
}

HeroRigParts BuildHero(World& w, Vector3 at) {
  GameObject* root = nullptr;
  {
    // AssembleHero adds components first and wires their fields afterwards, so the scope spans
    // creation, placing and the whole assembly, and closes before the parts are handed out.
    World::ConstructionScope scope(w);
    root = w.CreateGameObject(kTestHero);
    root->transform()->SetPosition(at);
    AssembleHero(*root);
  }
  return HeroOf(root);
}

void PrepareForCombat(World& w) {
  w.Local<PhysicsWorld>();
  w.Local<AnimationSystem>();
  RegisterTestPea(w);
  // The hero template stands for the three registered below: they are added together, so a new one
  // belongs after this check.
  if (w.HasTemplate(kTestHero)) return;
  w.RegisterTemplate(kTestHero, [](GameObject& root) { AssembleHero(root); });
  w.RegisterTemplate(kTestZombie, [](GameObject& root) { AssembleZombie(root); });
  w.RegisterTemplate(kShieldedZombie, [](GameObject& root) {
    // The zombie comes first because AddShield copies its layer, which is 9 only after
    // AssembleZombie.
    AssembleZombie(root);
    AddShield(root);
  });
}

void AssembleZombie(GameObject& root) {
  root.world().Local<PhysicsWorld>();
  root.SetTag("Zombie");
  root.SetLayer(9);
  root.AddComponent<NetworkView>();
  auto* capsule = root.AddComponent<CapsuleCollider>();
  capsule->radius = 0.4f;
  capsule->height = 2.0f;
  capsule->center = {0.0f, 1.0f, 0.0f};
  root.AddComponent<Rigidbody>()->isKinematic = true;
  root.AddComponent<ZombieHealth>()->maxHealth = 500.0f;
}

ZombieHealth* ZombieAt(World& w, Vector3 at) {
  World::ConstructionScope scope(w);
  GameObject* z = w.CreateGameObject("Zombie");
  z->transform()->SetPosition(at);
  AssembleZombie(*z);
  return z->GetComponent<ZombieHealth>();
}

ScreenDoorScript* AddShield(GameObject& zombie) {
  GameObject* door = zombie.world().CreateGameObject("Door", zombie.transform());
  door->SetTag("Armour");
  door->SetLayer(zombie.layer());
  // The door's front face is at -0.65 and its back at -0.55, while the capsule begins at -0.4, so
  // a shot along +z meets the door first as long as the zombie is not turned.
  door->transform()->SetLocalPosition({0.0f, 1.0f, -0.6f});
  door->AddComponent<BoxCollider>()->size = {1.0f, 2.0f, 0.1f};
  auto* shield = door->AddComponent<ScreenDoorScript>();
  shield->armourStatsHP = {90.0f, 40.0f, 100.0f};
  return shield;
}



GameObject* TargetBox(World& w, const std::string& tag, Vector3 at, Vector3 size) {
  w.Local<PhysicsWorld>();
  GameObject* g = w.CreateGameObject(tag + "Box");
  g->SetTag(tag);
  g->transform()->SetPosition(at);
  g->AddComponent<BoxCollider>()->size = size;
  return g;
}

// The aim and no-aim values are cleared too, because toggling aim copies one set over the live
// spread and recoil; clearing the live ones alone would last until the first toggle.
void SteadyAim(ShootController& weapon) {
  weapon.bulletSpread = weapon.spreadAim = weapon.spreadNoAim = 0.0f;
  weapon.recoilAngle = weapon.recoilAngleY = 0.0f;
  weapon.recoilAngleAim = weapon.recoilAngleYAim = weapon.recoilAngleNoAim = weapon.recoilAngleNoYAim = 0.0f;
}

void DesktopScheme(World& w) { w.CreateGameObject("Scheme")->AddComponent<IsPCControls>()->isPcControls = true; }

// Changes the button alone: the cursor lock stays as it is, and the button stays down across
// frames until a call with false.
void HoldFire(World& w, bool held) { w.input().SetMouseButton(0, held); }

}  // namespace hw::test

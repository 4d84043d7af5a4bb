#pragma once
// Heroes that shoot and can be hurt, built in code for the weapon, projectile
// and health tests: a body with its mover, animator (the shooting clip raises
// CanShoot), weapon, health, camera, labels and crosshair; a plain projectile
// template; zombie and prop targets; doubles for the damage entries of kinds
// that are not in this build.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/heroes/weapon/ShootController.h"
#include "game/projectiles/PeaProjectile.h"
#include "game/projectiles/ProjectileTargets.h"
#include "game/zombies/ScreenDoorScript.h"
#include "game/zombies/ZombieHealth.h"

namespace hw {
class Animator;
class Camera;
class CameraController;
class MultiplierCrosshairController;
class Text;
}  // namespace hw

namespace hw::test {

inline constexpr const char* kTestPea = "TestPea";
inline constexpr const char* kTestHero = "TestHero";
/// Seconds into the shooting clip at which it raises CanShoot.
inline constexpr float kFireEvent = 0.1f;
inline constexpr float kPeaSpeed = 20.0f;
/// Where the muzzle sits on a hero standing at the origin facing +z.
inline const Vector3 kMuzzle{0.0f, 1.5f, 0.6f};

/// A pea: a small sphere on a body without gravity.
void RegisterTestPea(World& w);
/// The shooting clip (CanShoot at kFireEvent of 0.3 s) on "Shoot", reload on "Recharge", "IsAim", "Idle".
std::shared_ptr<AnimatorController> ShooterController();

struct HeroRigParts {
  GameObject* root = nullptr;
  ShootController* weapon = nullptr;
  PlayerHealth* health = nullptr;
  Animator* animator = nullptr;
  Camera* camera = nullptr;
  CameraController* look = nullptr;
  MultiplierCrosshairController* crosshair = nullptr;
  Text* ammo = nullptr;
  Text* ammoState = nullptr;
  Text* healthText = nullptr;
};

/// Builds a hero under `root` (tag "Player", network view first after its setup).
void AssembleHero(GameObject& root);
HeroRigParts HeroOf(GameObject* root);
/// A hero at `at` facing +z, made alone; fields can be changed before the first step starts it.
HeroRigParts BuildHero(World& w, Vector3 at = Vector3::zero());
/// Readies `w` for networked heroes and zombies: the physics and animation
/// systems (they must exist before objects arrive in a frame's first phase)
/// and the pea, hero and zombie templates.
void PrepareForCombat(World& w);

/// A wave zombie with only its health (500 points) and a body capsule that takes hits.
void AssembleZombie(GameObject& root);
ZombieHealth* ZombieAt(World& w, Vector3 at);
/// A 100-point shield tagged "Armour" on its own collider, between the zombie and a shot along +z.
ScreenDoorScript* AddShield(GameObject& zombie);
inline constexpr const char* kTestZombie = "TestZombie";
inline constexpr const char* kShieldedZombie = "TestShieldedZombie";
/// A static box tagged `tag` at `at`.
GameObject* TargetBox(World& w, const std::string& tag, Vector3 at, Vector3 size = {2.0f, 3.0f, 0.4f});

/// A prop or potted plant that records the damage it is asked to take.
class DamageRecorder : public Component, public DamageReceiver {
 public:
  std::vector<float> hits;
  std::vector<int> dealers;
  void ReceiveDamage(const DamageHit& hit) override {
    hits.push_back(hit.amount);
    dealers.push_back(hit.dealerId);
  }
  const char* DamageKind() const override { return "prop"; }
};

/// Aims `hero`'s weapon at nothing: no spread, no recoil, so shots fly straight along +z.
void SteadyAim(ShootController& weapon);
/// The scene's control scheme: keyboard and mouse.
void DesktopScheme(World& w);
/// Holds the left mouse button with the cursor locked, on the desktop scheme.
void HoldFire(World& w, bool held);

}  // namespace hw::test

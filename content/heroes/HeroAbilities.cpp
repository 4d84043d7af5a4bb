/*
 * Gives heroes their special abilities from the data in the world's HeroAbilityCatalog.
 * RegisterAbilityHeroTemplates drives it: it registers the templates of the thrown and placed
 * objects, derives new heroes from base ones, and registers for each hero a template that builds
 * the plain hero and lays AddHeroAbilities on top. The Add functions put components on the hero
 * root, fill them from that hero's data and wire their buttons. The Build functions make the
 * objects which those components refer to by template name, with values taken from the first hero
 * that has the matching section.
 */
#include "content/heroes/HeroAbilities.h"

#include <algorithm>
#include <memory>

#include "content/common/ContentParts.h"
#include "content/common/DataFile.h"
#include "content/common/InterfaceParts.h"
#include "content/heroes/AbilityData.h"
#include "content/heroes/ProjectileTemplates.h"
#include "content/sounds/WorldSound.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/HitAllowance.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/damage/ExplosionScript.h"
#include "game/damage/IceExplosionScript.h"
#include "game/heroes/abilities/BulwixDrop.h"
#include "game/heroes/abilities/BulwixHealth.h"
#include "game/heroes/abilities/BulwixsSpawner.h"
#include "game/heroes/abilities/EnableReekbulbAbillity.h"
#include "game/heroes/abilities/HealProjectile.h"
#include "game/heroes/abilities/Mendbloom.h"
#include "game/heroes/abilities/RandomExplodeSound.h"
#include "game/heroes/abilities/ReekbulbController.h"
#include "game/heroes/abilities/ScorchpodScript.h"
#include "game/heroes/abilities/SpawnScorchpodScript.h"
#include "game/heroes/abilities/SpawnScorchpodScriptAm.h"
#include "game/heroes/abilities/Spudrik.h"
#include "game/heroes/abilities/SpudrikSpawner.h"
#include "game/heroes/devour/GulpetAttack.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/heroes/movement/JoystickController.h"
#include "game/heroes/movement/PlayerController.h"
#include "game/heroes/weapon/ShootController.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

// ---------------------------------------------------------------- names

constexpr const char* kMineTemplate = "Spudrik";
// These names are used twice: RegisterAbilityObjectTemplates registers a builder under each, and
// the components get the same constant as their prefab or effect name. A new object needs both, or
// the name leads to nothing.
constexpr const char* kWallTemplate = "Bulwix";
constexpr const char* kBeanTemplate = "Scorchpod";
constexpr const char* kIceBeanTemplate = "Frostpod";
constexpr const char* kFlowerTemplate = "Mendbloom";
constexpr const char* kSunTemplate = "HealSun";
constexpr const char* kMarkerTemplate = "GulpetBackMarker";
constexpr const char* kBlastTemplate = "AbilityBlast";
constexpr const char* kFrostBlastTemplate = "AbilityFrostBlast";
constexpr float kBlastLifetime = 2.0f;

const Color kButtonTint{1.0f, 1.0f, 1.0f, 0.35f};
const Color kCooldownTint{0.0f, 0.0f, 0.0f, 0.55f};
// An offset from the lower right corner of the canvas, so negative x goes left and positive y goes
// up. Mine, wall, flower and both beans use this one slot; the drone button goes 150 higher, at
// (-500, 300).
const Vector2 kAbilitySlot{-500.0f, 150.0f};
constexpr float kAbilityButtonSize = 120.0f;

// Layers::Mask turns a layer index into a mask that can be joined with |. An index such as
// kWallLayer has to pass through it first, while SetLayer takes the bare index.
constexpr unsigned kGroundLayers = Layers::Mask(Layers::Default);

GameObject* Child(GameObject& parent, const std::string& name, Vector3 localPosition = {}) {
  // The parent is set at creation, so the position that follows is an offset from the parent and
  // moves with it.
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  g->transform()->SetLocalPosition(localPosition);
  return g;
}

// ---------------------------------------------------------------- the ability button

struct AbilityControls {
  Button* button = nullptr;
  Text* count = nullptr;
  Image* cooldown = nullptr;
};

/// A round button with its caption, the charge count in its corner and a
/// radial cooldown fill over it (hidden until the charges run out).
AbilityControls BuildAbilityButton(GameObject& canvas, const std::string& name, const std::string& caption, Vector2 at) {
  Image* image = UiImage(canvas, name, {1.0f, 0.0f}, at, {kAbilityButtonSize, kAbilityButtonSize}, kButtonTint);
  GameObject& g = *image->gameObject();
  UiLabel(g, name + "Label", {0.5f, 0.5f}, {}, {kAbilityButtonSize, 36.0f}, caption, 24.0f);
  AbilityControls c;
  c.button = g.AddComponent<Button>();
  c.count = UiLabel(g, name + "Count", {1.0f, 1.0f}, {-14.0f, -14.0f}, {40.0f, 32.0f}, "", 26.0f);
  c.cooldown = UiImage(g, name + "Cooldown", {0.5f, 0.5f}, {}, {kAbilityButtonSize, kAbilityButtonSize}, kCooldownTint);
  c.cooldown->type = Image::Type::Filled;
  c.cooldown->fillMethod = Image::FillMethod::Radial360;
  // The fill is as large as the button and lies over it, so it must not catch the presses meant
  // for the button beneath.
  c.cooldown->raycastTarget = false;
  c.cooldown->gameObject()->SetActive(false);
  return c;
}

// The clip comes from the world's own library, so callers keep the pointer and do not free it.
const AudioClip* Clip(World& w, const std::string& name, float seconds) { return w.Local<AudioClipLibrary>().Add(name, seconds); }

// ---------------------------------------------------------------- abilities on a hero

void AddMineThrower(HeroRig& rig, GameObject& canvas, const MineAbilityData& d) {
  // Sets what belongs to the throw, from this hero's own data: the count, the wait, the flight and
  // the slope. What the mine does once it lies there is set in BuildMine from the shared template
  // data, so a different blast for one hero takes a template of its own.
  auto* s = rig.root->AddComponent<SpudrikSpawner>();
  s->spudrikPrefab = {kMineTemplate};
  s->playerCamera = rig.camera;
  s->spawnPos = rig.firePoint;
  s->audioSource = rig.audioSource;
  s->deployAudioBulwix = Clip(rig.root->world(), "MineThrow", 0.5f);
  s->animator = rig.animator;
  s->maxSpudrikCount = d.maxSpudrikCount;
  s->cooldownDuration = d.cooldownDuration;
  s->flightDuration = d.flightDuration;
  s->arcHeight = d.arcHeight;
  s->spawnDistanceForward = d.spawnDistanceForward;
  s->maxSlopeAngle = d.maxSlopeAngle;
  s->groundLayerMask = kGroundLayers;
  // A placed wall is in the obstacle mask but not in the ground mask above.
  s->obstacleLayerMask = kGroundLayers | Layers::Mask(kWallLayer);
  const AbilityControls c = BuildAbilityButton(canvas, kMineButtonName, "MINE", kAbilitySlot);
  s->spawnButton = c.button;
  s->spudrikCountText = c.count;
  s->cooldownImage = c.cooldown;
}

// Serves both walls and flowers. Their data types differ and name the count differently
// (bulwixsCount and count), so the values come in as plain arguments. The template name decides
// what is placed; the fall speed here is the hero's own, while the placed object's BulwixDrop gets
// the one from the template data.
void AddWallPlacer(HeroRig& rig, GameObject& canvas, const std::string& wallTemplate, int count, float fallSpeed,
                   const char* buttonName, const char* caption, const char* abilityName) {
  auto* s = rig.root->AddComponent<BulwixsSpawner>();
  s->bulwixPrefab = wallTemplate;
  s->fallSpeed = fallSpeed;
  s->camera = rig.camera;
  s->spawnPos = rig.firePoint;
  s->bulwixsCount = count;
  s->audioSource = rig.audioSource;
  s->deployAudioBulwix = Clip(rig.root->world(), "WallDeploy", 0.6f);
  s->abilityName = abilityName;
  const AbilityControls c = BuildAbilityButton(canvas, buttonName, caption, kAbilitySlot);
  s->spawnButton = c.button;
  s->bulwixsCountText = c.count;
  // This spawner is given no cooldown image, so the fill stays hidden for good.
  c.cooldown->gameObject()->SetActive(false);
}

/// A bean thrower of either kind: the bean, the hand, the throw and the wait between throws.
template <class Thrower>
Thrower* AddThrower(HeroRig& rig, GameObject& canvas, const BeanAbilityData& d, const char* bean, const char* caption) {
  // Works for any Thrower with these field names, which is how the two bean scripts share it. The
  // component is returned so that AddBeanThrower can add the torque; the frost thrower is not
  // given one. Both kinds also share kBeanButtonName, so looking a button up by that name does not
  // tell them apart.
  auto* s = rig.root->AddComponent<Thrower>();
  s->scorchpodPrefab = bean;
  s->spawnPos = rig.firePoint;
  s->forceMagnitude = d.forceMagnitude;
  s->maxCount = d.maxCount;
  s->cooldownDuration = d.cooldownDuration;
  const AbilityControls c = BuildAbilityButton(canvas, kBeanButtonName, caption, kAbilitySlot);
  s->spawnButton = c.button;
  s->countText = c.count;
  s->cooldownImage = c.cooldown;
  return s;
}

void AddBeanThrower(HeroRig& rig, GameObject& canvas, const BeanAbilityData& d) {
  AddThrower<SpawnScorchpodScript>(rig, canvas, d, kBeanTemplate, "BEAN")->torqueMagnitude = d.torqueMagnitude;
}

void AddIceBeanThrower(HeroRig& rig, GameObject& canvas, const BeanAbilityData& d) {
  AddThrower<SpawnScorchpodScriptAm>(rig, canvas, d, kIceBeanTemplate, "FROST");
}

// Unlike an ability button, which reacts to a click, this one reports the press and the release
// separately, for actions that last as long as the finger stays down. Both callbacks are called
// without a check, so neither may be empty.
void HoldButton(GameObject& canvas, const std::string& name, const std::string& caption, Vector2 at,
                std::function<void()> down, std::function<void()> up) {
  Image* image = UiImage(canvas, name, {1.0f, 0.0f}, at, {110.0f, 110.0f}, kButtonTint);
  UiLabel(*image->gameObject(), name + "Label", {0.5f, 0.5f}, {}, {110.0f, 36.0f}, caption, 24.0f);
  auto* trigger = image->gameObject()->AddComponent<EventTrigger>();
  trigger->AddListener(EventTriggerType::PointerDown, [down](PointerEventData&) { down(); });
  trigger->AddListener(EventTriggerType::PointerUp, [up](PointerEventData&) { up(); });
}

void AddDrone(HeroRig& rig, GameObject& canvas, const DroneAbilityData& d) {
  World& w = rig.root->world();
  GameObject* drone = Child(*rig.root, "Reekbulb");
  PrimitivePart(*drone, "ReekbulbBody", PrimitiveType::Sphere, {0.0f, 0.3f, 0.0f}, Vector3{0.6f, 0.35f, 0.6f}, Color(0.55f, 0.7f, 0.3f));
  auto* mover = drone->AddComponent<CharacterController>();
  mover->height = 0.7f;
  mover->radius = 0.3f;
  mover->center = {0.0f, 0.35f, 0.0f};
  GameObject* eye = Child(*drone, "ReekbulbCamera", {0.0f, 1.4f, -3.2f});
  eye->transform()->SetLocalRotation(Quaternion::Euler(20.0f, 0.0f, 0.0f));
  auto* camera = eye->AddComponent<Camera>();
  camera->depth = 2.0f;
  // The hero's camera keeps the view at the start; the drone's is handed to the swap component
  // below, together with the hero's.
  camera->SetEnabled(false);
  drone->SetLayerRecursively(rig.root->layer());

  // The drone has a canvas of its own under the hero root rather than under the hero's canvas, so
  // that either interface can be shown while the other is hidden.
  GameObject* droneUi = Child(*rig.root, "ReekbulbInterface");
  droneUi->AddComponent<RectTransform>();
  droneUi->AddComponent<Canvas>()->sortingOrder = 16;
  droneUi->AddComponent<CanvasScaler>()->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;

  auto* fly = drone->AddComponent<ReekbulbController>();
  fly->controller = mover;
  fly->playerCamera = camera;
  fly->joystick = BuildJoystick(*droneUi, "ReekbulbStick", "ReekbulbStickHandle");
  fly->moveSpeed = d.moveSpeed;
  fly->verticalSpeed = d.verticalSpeed;
  fly->acceleration = d.acceleration;
  fly->deceleration = d.deceleration;
  fly->maxHeight = d.maxHeight;
  fly->softLimitDistance = d.softLimitDistance;
  // The buttons can outlive the drone, so they hold a Ref and test it on each press instead of
  // keeping the bare pointer. Both release handlers call StopVertical, which ends a climb as well
  // as a descent.
  Ref<ReekbulbController> flying(fly);
  HoldButton(*droneUi, "ReekbulbUp", "UP", {-170.0f, 300.0f}, [flying] { if (flying) flying->UpReekbulb(); },
             [flying] { if (flying) flying->StopVertical(); });
  HoldButton(*droneUi, "ReekbulbDown", "DOWN", {-170.0f, 150.0f}, [flying] { if (flying) flying->DownReekbulb(); },
             [flying] { if (flying) flying->StopVertical(); });
  Image* back = UiImage(*droneUi, kDroneBackButtonName, {1.0f, 1.0f}, {-90.0f, -80.0f}, {120.0f, 80.0f}, kButtonTint);
  UiLabel(*back->gameObject(), std::string(kDroneBackButtonName) + "Label", {0.5f, 0.5f}, {}, {120.0f, 36.0f}, "BACK", 24.0f);
  // AddHeroAbilities puts the hero's canvas on the UI layer, but this canvas is not part of it and
  // needs its own call, after the last button is added.
  droneUi->SetLayerRecursively(Layers::UI);

  auto* swap = rig.root->AddComponent<EnableReekbulbAbillity>();
  // Each interface carries the button that leads out of it: the one that starts the drone is on
  // the hero's canvas, the one that goes back is on the drone's. Swapped round, they would be out
  // of reach just when needed.
  swap->enableButton = BuildAbilityButton(canvas, kDroneButtonName, "DRONE", kAbilitySlot + Vector2{0.0f, 150.0f}).button;
  swap->disableButton = back->gameObject()->AddComponent<Button>();
  swap->playerCamera = rig.camera;
  swap->reekbulbCamera = camera;
  swap->thornackCanvas = &canvas;
  swap->reekbulbCanvas = droneUi;
  swap->playerController = rig.movement;
  swap->reekbulbController = fly;
  // Everything is built and wired first and switched off last, so the hero starts on its own
  // controls with the drone and its interface hidden.
  drone->SetActive(false);
  droneUi->SetActive(false);
  (void)w;
}

/// The devouring hero bites instead of shooting: its weapon is put away.
void PutWeaponAway(HeroRig& rig, GameObject& canvas) {
  // The weapon is disabled, not removed, so code that looks for a ShootController still finds one.
  // PlayerHealth's link to it is cleared as well.
  if (auto* weapon = rig.root->GetComponent<ShootController>()) weapon->SetEnabled(false);
  if (auto* health = rig.root->GetComponent<PlayerHealth>()) health->shootController.reset();
  // The controls are found by name directly on the hero's canvas. The names must match those the
  // hero's interface uses; one that is not found is passed over silently and stays visible if it
  // goes by another name.
  for (const char* part : {"FireButton", "AimButton", "ReloadButton", "AmmoText", "AmmoStateText"}) {
    if (Transform* t = canvas.transform()->Find(part)) t->gameObject()->SetActive(false);
  }
}

void AddDevour(HeroRig& rig, GameObject& canvas, const DevourAbilityData& d) {
  PutWeaponAway(rig, canvas);
  World& w = rig.root->world();
  auto* bite = rig.root->AddComponent<GulpetAttack>();
  // AllowAbilityHits takes attackDamage and attackRate from the same data to set what hits are
  // allowed. If the bite were given other values here, the allowance would no longer match it.
  bite->attackDamage = d.attackDamage;
  bite->attackRange = d.attackRange;
  bite->attackRate = d.attackRate;
  bite->eatRange = d.eatRange;
  bite->durationChew = d.durationChew;
  bite->moveSpeedMultipiller = d.moveSpeedMultipiller;
  // The bite is centred on a child 1.2 ahead of the hero's root and 1.0 above it, so it turns with
  // the hero.
  bite->attackPoint = Child(*rig.root, "AttackPoint", {0.0f, 1.0f, 1.2f})->transform();
  bite->enemyLayer = Layers::Mask(kZombieLayer) | kGroundLayers;  // zombies, and the props and tombstones it can break
  bite->animator = rig.animator;
  bite->playerController = rig.movement;
  bite->backMarkerPrefab = kMarkerTemplate;
  bite->hitPoint = {0.0f, 1.0f, 0.0f};
  bite->meleeAttackAudioSource = rig.audioSource;
  bite->meleeAttackAudioClips = {Clip(w, "GulpetBite1", 0.4f), Clip(w, "GulpetBite2", 0.4f)};
  GameObject* jaw = PrimitivePart(*rig.root, "GulpetJaw", PrimitiveType::Sphere, {0.0f, 1.3f, 0.5f},
                                  Vector3{0.55f, 0.3f, 0.45f}, Color(0.85f, 0.2f, 0.3f));
  // The jaw is made after the hero, so it has to be given the hero's layer by hand.
  jaw->SetLayer(rig.root->layer());
  bite->armTransform = jaw->transform();
  Image* image = UiImage(canvas, kBiteButtonName, {1.0f, 0.0f}, {-340.0f, 210.0f}, {160.0f, 160.0f}, kButtonTint);
  UiLabel(*image->gameObject(), std::string(kBiteButtonName) + "Label", {0.5f, 0.5f}, {}, {160.0f, 40.0f}, "BITE", 28.0f);
  auto* press = image->gameObject()->AddComponent<EventTrigger>();
  // As with the drone's buttons, the Ref lets a press do nothing once the component is gone. Down
  // and Up come as a pair, so holding the button differs from tapping it.
  Ref<GulpetAttack> attack(bite);
  press->AddListener(EventTriggerType::PointerDown, [attack](PointerEventData&) { if (attack) attack->Down(); });
  press->AddListener(EventTriggerType::PointerUp, [attack](PointerEventData&) { if (attack) attack->Up(); });
}

// ---------------------------------------------------------------- templates the abilities make

void BuildMine(GameObject& root, const MineAbilityData& d) {
  // Fills the mine from the shared template data: the radii, the ranges of damage and force, and
  // the shake. The visible body is a separate child handed to the script, so the look can be
  // treated apart from the root that carries the logic.
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Off;
  GameObject* body = PrimitivePart(root, "SpudrikBody", PrimitiveType::Sphere, {0.0f, 0.12f, 0.0f},
                                   Vector3{0.45f, 0.25f, 0.45f}, Color(0.55f, 0.4f, 0.22f));
  auto* mine = root.AddComponent<Spudrik>();
  mine->activationRadius = d.activationRadius;
  mine->explosionRadius = d.explosionRadius;
  mine->minDamage = d.minDamage;
  mine->maxDamage = d.maxDamage;
  mine->minForce = d.minForce;
  mine->maxForce = d.maxForce;
  mine->maxShakePower = d.maxShakePower;
  mine->shakeDuration = d.shakeDuration;
  mine->zombieLayer = Layers::Mask(kZombieLayer);
  mine->explosionEffect = kBlastTemplate;
  mine->spudrik = body;
}

/// A placed plant that zombies go for: a wall, or a healing flower.
BulwixHealth* BuildPlacedPlant(GameObject& root, float maxHealth, Vector3 size, Color color) {
  // The common part of walls and flowers: look, collider, health, sounds and drop. It returns the
  // health component for the caller to finish, and always adds a BulwixDrop, which BuildWall and
  // BuildFlower rely on when they fetch it and set fallSpeed without a null check.
  World& w = root.world();
  root.SetTag("Bulwix");
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Off;
  GameObject* look = PrimitivePart(root, "PlantLook", PrimitiveType::Box, {0.0f, size.y * 0.5f, 0.0f}, size, color);
  (void)look;
  auto* box = root.AddComponent<BoxCollider>();
  box->size = size;
  // Raising look and collider by half the height puts the root at the plant's foot. A wall 1.8
  // high is centred at 0.9 and so reaches from 0 to 1.8; placing the root on the ground leaves
  // nothing sunk into it.
  box->center = {0.0f, size.y * 0.5f, 0.0f};
  auto* health = root.AddComponent<BulwixHealth>();
  health->maxHealth = maxHealth;
  health->plantCollider = box;
  health->isMinePottedPlantReward = root.AddComponent<IsMinePottedPlantReward>();
  health->isMinePottedPlantReward->isMyNPC = true;
  auto* voice = AddWorldSound(root);
  // One source plays both the voice and the crumbling; BuildFlower takes the same one for its own
  // sounds.
  health->audioSourceVO = voice;
  health->destroyAudioSource = voice;
  health->spawnSounds = {Clip(w, "WallSpawn", 0.8f)};
  health->TakeDamageSounds = {Clip(w, "WallHit1", 0.3f), Clip(w, "WallHit2", 0.3f)};
  health->deathSounds = {Clip(w, "WallDeath", 0.9f)};
  health->destroySounds = {Clip(w, "WallCrumble", 1.0f)};
  root.AddComponent<BulwixDrop>();
  // Comes after the look is added, so that the child gets the wall layer too, the one the mine
  // thrower's obstacle mask includes.
  root.SetLayerRecursively(kWallLayer);
  return health;
}

void BuildWall(GameObject& root, const WallAbilityData& d) {
  BuildPlacedPlant(root, d.maxHealth, {2.6f, 1.8f, 0.7f}, Color(0.3f, 0.55f, 0.2f))->soundEffectPrefab = kBlastTemplate;
  root.GetComponent<BulwixDrop>()->fallSpeed = d.fallSpeed;
}

void BuildFlower(GameObject& root, const FlowerAbilityData& d) {
  BulwixHealth* health = BuildPlacedPlant(root, d.maxHealth, {0.8f, 1.1f, 0.8f}, Color(0.95f, 0.55f, 0.7f));
  root.GetComponent<BulwixDrop>()->fallSpeed = d.fallSpeed;
  auto* flower = root.AddComponent<Mendbloom>();
  flower->plantHealth = health;
  flower->healProjectilePrefab = kSunTemplate;
  // The suns start 1.4 above the foot, which is clear of the flower's own collider of height 1.1.
  flower->throwOrigin = Child(root, "ThrowOrigin", {0.0f, 1.4f, 0.0f})->transform();
  flower->maxTime = d.maxTime;
  // The timer starts at the full maxTime, so both fields follow the one value in the data.
  flower->timer = d.maxTime;
  flower->sunCount = d.sunCount;
  flower->throwForce = d.throwForce;
  flower->healRadius = d.healRadius;
  flower->audioSource = health->audioSourceVO;
  flower->effectsAudioSource = health->audioSourceVO;
  flower->effectSound = Clip(root.world(), "MendbloomVolley", 0.6f);
}

void BuildSun(GameObject& root, const FlowerAbilityData& d) {
  // Built from the same flower data as the plant that throws it: BuildFlower takes the count,
  // force and radius, and this takes the healing value and the lifetime. It lies on the projectile
  // layer, unlike the flower.
  root.transform()->SetLocalScale(Vector3::one() * 0.35f);
  root.AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Sphere);
  root.AddComponent<MeshRenderer>()->color = Color(1.0f, 0.9f, 0.3f);
  root.AddComponent<SphereCollider>()->radius = 0.5f;
  auto* body = root.AddComponent<Rigidbody>();
  body->mass = 0.2f;
  root.SetLayer(kProjectileLayer);
  auto* sun = root.AddComponent<HealProjectile>();
  sun->rb = body;
  sun->healValue = d.healValue;
  sun->timeToDestroy = d.timeToDestroy;
}

void BuildBean(GameObject& root, const BeanAbilityData& d, bool freezing) {
  // Both beans share body, collider, sound and fuse times (minTime to maxTime) and differ in the
  // blast script. Exactly one of explosionScript and iceExplosionScript is set on the bean,
  // depending on `freezing`.
  World& w = root.world();
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Off;
  root.transform()->SetLocalScale(Vector3::one() * 0.45f);
  root.AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Capsule);
  root.AddComponent<MeshRenderer>()->color = freezing ? Color(0.6f, 0.85f, 1.0f) : Color(0.8f, 0.25f, 0.1f);
  root.AddComponent<SphereCollider>()->radius = 0.5f;
  auto* body = root.AddComponent<Rigidbody>();
  body->mass = 1.0f;
  root.SetLayer(kProjectileLayer);
  // The bean and its blast point to this same reward component, so whatever is set on it for the
  // thrown bean also holds for the explosion.
  auto* reward = root.AddComponent<IsMinePottedPlantReward>();
  auto* voice = AddWorldSound(root);
  auto* bean = root.AddComponent<ScorchpodScript>();
  bean->audioSource = voice;
  bean->attackSounds = {Clip(w, "BeanFizz", 1.0f)};
  bean->isMinePottedPlantReward = reward;
  bean->minTime = d.minTime;
  bean->maxTime = d.maxTime;
  if (freezing) {
    auto* blast = root.AddComponent<IceExplosionScript>();
    blast->_explosionRadius = d.explosionRadius;
    blast->explosionEffect = kFrostBlastTemplate;
    blast->layersForDamage = Layers::Mask(kZombieLayer);
    blast->minDamageIce = d.minDamageIce;
    blast->maxDamageIce = d.maxDamageIce;
    blast->minDamage = d.minDamage;
    blast->maxDamage = d.maxDamage;
    blast->audioSource = voice;
    blast->explosionSounds = {Clip(w, "FrostBlast", 1.2f)};
    blast->damageForZombies = true;
    blast->isMinePottedPlantReward = reward;
    bean->iceExplosionScript = blast;
    // Leaves before the ordinary blast is added, so a frost bean has no ExplosionScript, no push
    // force and no shake.
    return;
  }
  auto* blast = root.AddComponent<ExplosionScript>();
  blast->_explosionRadius = d.explosionRadius;
  blast->_explosionForce = d.explosionForce;
  blast->_upwardModifier = d.upwardModifier;
  blast->explosionEffect = kBlastTemplate;
  // This blast also reaches the default layer, which goes with damageForProps below; the frost
  // blast is limited to zombies. Heroes are in the shake mask but not in the damage mask.
  blast->layersForDamage = Layers::Mask(kZombieLayer) | Layers::Mask(Layers::Default);
  blast->layersForShake = Layers::Mask(kHeroLayer);
  blast->minDamage = d.minDamage;
  blast->maxDamage = d.maxDamage;
  blast->audioSource = voice;
  blast->explosionSounds = {Clip(w, "BeanBlast1", 1.2f), Clip(w, "BeanBlast2", 1.2f)};
  blast->damageForZombies = true;
  blast->damageForProps = true;
  blast->isMinePottedPlantReward = reward;
  blast->shakePower = d.shakePower;
  bean->explosionScript = blast;
}

void BuildBlastEffect(GameObject& root, Color color, const std::string& sound) {
  World& w = root.world();
  ParticleBurst(root, color, 0.6f, 30, 6.0f, 0.5f);
  auto* source = AddWorldSound(root);
  auto* sounds = root.AddComponent<RandomExplodeSound>();
  sounds->far = source;
  sounds->explosionSoundsFar = {Clip(w, sound, 1.5f)};
  // The effect removes itself. Its 2 second lifetime must stay longer than the 1.5 second clip, or
  // the sound would be cut off with the object.
  w.Destroy(&root, kBlastLifetime);
}

void BuildMarker(GameObject& root) {
  PrimitivePart(root, "MarkerLook", PrimitiveType::Sphere, {}, Vector3::one() * 0.3f, Color(1.0f, 0.85f, 0.1f));
}

const HeroAbilityData* AbilitiesOf(World& w, const std::string& templateName) {
  // Gives null for a hero without abilities; both callers rely on that to tell such heroes apart.
  return w.Local<HeroAbilityCatalog>().Of(templateName, w.log());
}

/// The values of the first hero whose data has `section`, else the built-in ones.
template <class T>
T FirstOf(World& w, std::optional<T> HeroAbilityData::*section) {
  // `section` is a pointer to one of the optional members, so a single function searches for
  // mines, walls, beans or flowers. The order of the catalog decides: if two heroes have a mine
  // section, the first one's values are used for the mine template. The result is a copy.
  for (const HeroAbilityData& h : w.Local<HeroAbilityCatalog>().All(w.log())) {
    if (h.*section) return *(h.*section);
  }
  return T{};
}

void ReadLook(const nlohmann::json& entry, const std::string& where, HeroLookData& look, Log& log) {
  // `look` already holds the base hero's values when this runs. A missing section or a refused
  // value therefore keeps the base hero's look, and a data entry needs to name just what differs.
  ReadSection(entry, "look", where, look, [](DataSectionReader& r, HeroLookData& l) {
    r.Colour("bodyColor", l.bodyColor);
    r.Colour("headColor", l.headColor);
    r.Colour("accentColor", l.accentColor);
    r.Number("scale", l.scale, kPositive);
  }, log);
}

}  // namespace

void AllowAbilityHits(GameObject& hero, const HeroAbilityData& a) {
  // A hero that already has an allowance keeps it and gets the ability hits in addition to what it
  // holds.
  auto* allowance = hero.GetComponent<HitAllowance>();
  if (!allowance) allowance = hero.AddComponent<HitAllowance>();
  // A throw's blast reaches a target once per thing thrown; a whole set may go off together.
  const auto blasts = [&](float largest, int count, float cooldown) {
    // The arguments are the largest hit, the hits per second and the burst. Three mines with a
    // cooldown of 10 give 0.3 a second and a burst of 3. The floor of 0.1 keeps a cooldown of 0
    // from dividing by zero: the same three mines then give 30 a second.
    allowance->Allow(largest, static_cast<float>(count) / std::max(cooldown, 0.1f), static_cast<float>(count));
  };
  // The larger of the two ends is taken, so data with the minimum above the maximum still yields
  // the true largest value.
  if (a.mine) blasts(std::max(a.mine->minDamage, a.mine->maxDamage), a.mine->maxSpudrikCount, a.mine->cooldownDuration);
  if (a.bean) {
    blasts(static_cast<float>(std::max(a.bean->minDamage, a.bean->maxDamage)), a.bean->maxCount, a.bean->cooldownDuration);
  }
  if (a.iceBean) {
    // A frost bean has two damage ranges, and the highest of the four values counts: 5 to 20 for
    // damage and 10 to 30 for ice gives 30.
    const int largest = std::max({a.iceBean->minDamage, a.iceBean->maxDamage, a.iceBean->minDamageIce, a.iceBean->maxDamageIce});
    blasts(static_cast<float>(largest), a.iceBean->maxCount, a.iceBean->cooldownDuration);
  }
  // attackRate bites a second; two may arrive together.
  if (a.devour) allowance->Allow(a.devour->attackDamage, a.devour->attackRate, 2.0f);
}

void AddHeroAbilities(HeroRig& rig, const HeroDefinition& hero) {
  // Needs a rig that BuildHero has filled, since the buttons go on its interface. Without a root
  // or an interface nothing is added at all, not even the hit allowance.
  if (!rig.root || !rig.interfaceRoot) return;
  World& w = rig.root->world();
  // The lookup goes by the hero's own template name, so a hero derived from a base gets the
  // abilities listed under its new name.
  const HeroAbilityData* a = AbilitiesOf(w, hero.templateName);
  if (!a) return;
  GameObject& canvas = *rig.interfaceRoot->gameObject();
  if (a->mine) AddMineThrower(rig, canvas, *a->mine);
  if (a->wall) AddWallPlacer(rig, canvas, kWallTemplate, a->wall->bulwixsCount, a->wall->fallSpeed, kWallButtonName, "WALL", "wall");
  if (a->flower) AddWallPlacer(rig, canvas, kFlowerTemplate, a->flower->count, a->flower->fallSpeed, kFlowerButtonName, "HEAL", "flower");
  if (a->bean) AddBeanThrower(rig, canvas, *a->bean);
  if (a->iceBean) AddIceBeanThrower(rig, canvas, *a->iceBean);
  if (a->drone) AddDrone(rig, canvas, *a->drone);
  if (a->devour) AddDevour(rig, canvas, *a->devour);
  // Runs after the last ability, because the buttons are created on the way and would otherwise
  // miss the UI layer.
  canvas.SetLayerRecursively(Layers::UI);
  AllowAbilityHits(*rig.root, *a);
}

void RegisterAbilityObjectTemplates(World& world) {
  // The values are read once, here, and kept in shared pointers, because the builders run later,
  // whenever an object is made. Copies of a builder then share one set. The flower and its sun use
  // the same pointer, so both always come from the same hero's data.
  const auto mine = std::make_shared<MineAbilityData>(FirstOf(world, &HeroAbilityData::mine));
  const auto wall = std::make_shared<WallAbilityData>(FirstOf(world, &HeroAbilityData::wall));
  const auto bean = std::make_shared<BeanAbilityData>(FirstOf(world, &HeroAbilityData::bean));
  const auto iceBean = std::make_shared<BeanAbilityData>(FirstOf(world, &HeroAbilityData::iceBean));
  const auto flower = std::make_shared<FlowerAbilityData>(FirstOf(world, &HeroAbilityData::flower));
  world.RegisterTemplate(kMineTemplate, [mine](GameObject& g) { BuildMine(g, *mine); });
  world.RegisterTemplate(kWallTemplate, [wall](GameObject& g) { BuildWall(g, *wall); });
  world.RegisterTemplate(kBeanTemplate, [bean](GameObject& g) { BuildBean(g, *bean, false); });
  world.RegisterTemplate(kIceBeanTemplate, [iceBean](GameObject& g) { BuildBean(g, *iceBean, true); });
  world.RegisterTemplate(kFlowerTemplate, [flower](GameObject& g) { BuildFlower(g, *flower); });
  world.RegisterTemplate(kSunTemplate, [flower](GameObject& g) { BuildSun(g, *flower); });
  world.RegisterTemplate(kMarkerTemplate, BuildMarker);
  world.RegisterTemplate(kBlastTemplate, [](GameObject& g) { BuildBlastEffect(g, Color(1.0f, 0.55f, 0.15f), "AbilityBlastBoom"); });
  world.RegisterTemplate(kFrostBlastTemplate, [](GameObject& g) { BuildBlastEffect(g, Color(0.6f, 0.85f, 1.0f), "AbilityFrostBoom"); });
}

std::vector<HeroDefinition> AbilityHeroDefinitions(World& world, const std::vector<HeroDefinition>& heroes) {
  std::vector<HeroDefinition> made;
  for (const HeroAbilityData& a : world.Local<HeroAbilityCatalog>().All(world.log())) {
    // An entry without a base adds abilities to a hero that exists already;
    // RegisterAbilityHeroTemplates handles those, and no new definition is made.
    if (a.base.empty()) continue;
    const HeroDefinition* base = nullptr;
    for (const HeroDefinition& h : heroes) {
      if (h.templateName == a.base) base = &h;
      if (h.templateName == a.templateName) base = nullptr;
    }
    if (!base) {
      world.log().Error("abilities.json \"" + a.templateName + "\": the base hero \"" + a.base +
                        "\" is not among the heroes (or the name is taken); skipped");
      continue;
    }
    // Starts as a full copy, so everything the entry does not mention, such as weapon and
    // movement, stays as in the base hero.
    HeroDefinition hero = *base;
    hero.templateName = a.templateName;
    hero.characterName = a.entry.value("character", a.templateName);
    ReadLook(a.entry, "abilities.json \"" + a.templateName + "\"", hero.look, world.log());
    // Replaces the base hero's whole health section and does not merge the two: a field left out
    // here does not fall back to the base hero's value.
    if (a.entry.contains("health")) hero.entry["health"] = a.entry["health"];
    made.push_back(std::move(hero));
  }
  return made;
}

std::vector<std::string> RegisterAbilityHeroTemplates(World& world, const std::string& heroDataPath) {
  RegisterAbilityObjectTemplates(world);
  const std::vector<HeroDefinition> heroes = LoadHeroes(heroDataPath, world.log());
  std::vector<HeroDefinition> built = AbilityHeroDefinitions(world, heroes);
  std::vector<std::string> names;
  // Taken now for two reasons: `built` still holds just the derived heroes, which are the ones
  // reported to the caller, and the definitions are moved away in the last loop.
  for (const HeroDefinition& h : built) names.push_back(h.templateName);
  // A hero of heroes.json that the abilities file names gets them on top of its own build.
  for (const HeroDefinition& h : heroes) {
    if (AbilitiesOf(world, h.templateName)) built.push_back(h);
  }
  for (HeroDefinition& hero : built) {
    // The builder outlives this function and may run many times, so it owns its definition through
    // a shared pointer. The definition is const, so one spawned hero cannot change the next.
    auto shared = std::make_shared<const HeroDefinition>(std::move(hero));
    world.RegisterTemplate(shared->templateName, [shared](GameObject& root) {
      // BuildHero has to come first: it fills the rig whose root, camera, fire point and interface
      // the abilities are attached to.
      HeroRig rig = BuildHero(root, *shared);
      AddHeroAbilities(rig, *shared);
    });
  }
  return names;
}

std::vector<std::string> RegisterAbilityHeroTemplates(World& world) {
  return RegisterAbilityHeroTemplates(world, DefaultHeroDataPath());
}

}  // namespace hw

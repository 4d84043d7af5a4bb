/*
 * Gives a built hero rig its weapon, health and on-screen combat controls, and declares how much
 * damage it may ask for. The tuned values come from the hero's catalog entry; the projectile file
 * is consulted only for blast damage. The weapon is made first because the hit allowance, the
 * health and the buttons all refer to it. The interface comes last and is left out for a rig
 * without one, while the weapon, health and overhead bar are still built.
 */
#include "content/heroes/HeroCombat.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "content/heroes/HeroCombatData.h"
#include "content/heroes/ProjectileTemplates.h"
#include "content/common/InterfaceParts.h"
#include "content/models/EffectModels.h"
#include "content/models/Icons.h"
#include "content/sounds/WorldSound.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/physics/CharacterController.h"
#include "game/common/HitAllowance.h"
#include "game/heroes/camera/CameraController.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/heroes/movement/PlayerController.h"
#include "game/heroes/weapon/ShootController.h"

namespace hw {

namespace {

// The weapon (ShootController) and the health (PlayerHealth) join the rig
// here, from the "weapon" and "health" sections of each hero's entry in
// heroes.json; the projectiles come from projectiles.json.
//
//   root: ShootController, PlayerHealth
//   ├ .../FirePoint/MuzzleFlash         ParticleSystem, AudioSource (the shot's)
//   ├ .../FirePoint/MuzzleFlash/Glare   the flash's flame, shown for a moment after each shot
//   ├ .../FirePoint/ChargeGlow          the charge shot's growing glow (inactive)
//   ├ CameraHolder/RecoilKick           turned by the recoil; the hero camera sits under it
//   ├ OverheadHealth                    world-space bar the master sees over other heroes
//   └ HeroInterface: FireButton, AimButton, ReloadButton, AmmoText, AmmoStateText,
//                    Heart, HealthText, LowHealthVignette

constexpr float kOverheadHeight = 2.5f;
const Color kButtonTint{1.0f, 1.0f, 1.0f, 0.35f};

GameObject* Child(GameObject& parent, const std::string& name) {
  return parent.world().CreateGameObject(name, parent.transform());
}

// Labels ignore raycasts, so a caption lying over a button does not take the press meant for it.
Text* Label(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, float fontSize) {
  Text* label = UiRect(parent, name, anchor, position, size)->gameObject()->AddComponent<Text>();
  label->fontSize = fontSize;
  label->alignment = TextAlignment::Center;
  label->raycastTarget = false;
  return label;
}

// The anchor is the canvas's bottom right corner, so a negative x moves the button inwards from
// the right edge.
Button* RoundButton(GameObject& canvas, const std::string& name, Vector2 position, float size, const std::string& caption) {
  Image* image = UiImage(canvas, name, {1.0f, 0.0f}, position, {size, size}, kButtonTint);
  Label(*image->gameObject(), name + "Label", {0.5f, 0.5f}, {}, {size, 40.0f}, 26.0f)->SetText(caption);
  return image->gameObject()->AddComponent<Button>();
}

// ---------------------------------------------------------------- weapon

void ApplyWeaponValues(ShootController& s, const HeroWeaponData& w) {
  // A value added to HeroWeaponData reaches the shooting component only if it is copied here as
  // well.
  s.bulletPrefab = w.projectile;
  s.bulletForce = w.bulletForce;
  s.projectileLifetime = w.projectileLifetime;
  s.maxEffectiveDistance = w.maxEffectiveDistance;
  s.minDamage = w.minDamage;
  s.maxDamage = w.maxDamage;
  s.fireRate = w.fireRate;
  s.isHaveBusrtFire = w.isHaveBusrtFire;
  s.burstsCount = w.burstsCount;
  s.timeToBurst = w.timeToBurst;
  s.magazineSize = w.magazineSize;
  s.timeToReload = w.timeToReload;
  s.ammoStateString = w.ammoStateString;
  s.spreadAim = w.spreadAim;
  s.spreadNoAim = w.spreadNoAim;
  s.bulletSpread = w.spreadNoAim;
  s.recoilAngleAim = w.recoilAngleAim;
  s.recoilAngleYAim = w.recoilAngleYAim;
  s.recoilAngleNoAim = w.recoilAngleNoAim;
  s.recoilAngleNoYAim = w.recoilAngleNoYAim;
  s.recoilAngle = w.recoilAngleNoAim;
  s.recoilAngleY = w.recoilAngleNoYAim;
  s.returnSpeed = w.returnSpeed;
  s.recoilSpeed = w.recoilSpeed;
  s.smoothReturn = w.smoothReturn;
  s.recoilCrosshairMultipiller = w.recoilCrosshairMultipiller;
  s.isArcshot = w.isArcshot;
  s.plasmaBulletPrefab = w.plasmaProjectile;
  s.maxPlasmaTime = w.maxPlasmaTime;
  s.minDamagePlasma = w.minDamagePlasma;
  s.maxDamagePlasma = w.maxDamagePlasma;
}

/// The recoil turns its own frame between the camera holder (placed by the
/// look) and the camera (shaken by blasts), so the three never undo each other.
Transform* InsertRecoilFrame(Camera& camera) {
  Transform* eye = camera.transform();
  // The new frame takes the camera's place under the same parent before the camera moves beneath
  // it. Passing false to SetParent keeps the camera's local pose instead of recomputing it from
  // its world pose.
  GameObject* kick = camera.world().CreateGameObject("RecoilKick", eye->parent());
  kick->SetLayer(eye->gameObject()->layer());
  eye->SetParent(kick->transform(), false);
  return kick->transform();
}

// Shot and reload clips carry the hero's template name, so each hero has its own, while the aim
// clips are shared by all heroes. Shots play from the source at the muzzle; the reload voice uses
// the rig's own source, which AddHealth also hands to PlayerHealth.
void AddWeaponSounds(World& w, const std::string& hero, ShootController& s, AudioSource& shot, AudioSource& voice) {
  auto& clips = w.Local<AudioClipLibrary>();
  s.shotAudioSource = &shot;
  s.shotAudioClip = {clips.Add(hero + "Shot1", 0.3f), clips.Add(hero + "Shot2", 0.3f)};
  s.isHaveAimSource = true;
  s.aimAudioClip = {clips.Add("HeroAim", 0.2f)};
  s.unAimAudioClip = {clips.Add("HeroUnAim", 0.2f)};
  s.reloadAudioClip = {clips.Add(hero + "Reload", 1.0f)};
  s.audioSource_VO = &voice;
  s.reloadAudioClipVO = {clips.Add(hero + "ReloadVoice1", 0.8f), clips.Add(hero + "ReloadVoice2", 0.8f)};
}

// The parent passed in is the fire point itself, not the MuzzleFlash object, so the glow and its
// hum do not depend on the flash. The accent's own alpha is replaced by 0.7 to keep the sphere
// partly see-through.
void AddChargeGlow(GameObject& muzzle, ShootController& s, const HeroDefinition& hero) {
  GameObject* glow = Child(muzzle, "ChargeGlow");
  glow->SetLayer(muzzle.layer());
  glow->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Sphere);
  glow->AddComponent<MeshRenderer>()->color = Color(hero.look.accentColor.r, hero.look.accentColor.g, hero.look.accentColor.b, 0.7f);
  s.chargePlasmaEffect = glow->transform();
  auto* hum = AddWorldSound(*glow);
  s.plasmaShootAudioSource = hum;
  s.plasmaEffectAudioClip = muzzle.world().Local<AudioClipLibrary>().Add(hero.templateName + "ChargeHum", 1.0f);
}

/// A burst of flame at the muzzle for the first moments of every shot, in the
/// weapon's hue bleached towards white heat, turned a little each time.
void AddMuzzleGlare(GameObject& flash, ShootController& s, Color accent) {
  // The large offsets push any hue towards white, and the smaller one on blue keeps it warm. An
  // accent of (1, 0.5, 0) gives (1.25, 1.075, 0.8); channels may pass 1 and are not clamped here.
  const Color hot{0.35f * accent.r + 0.9f, 0.35f * accent.g + 0.9f, 0.35f * accent.b + 0.8f};
  GameObject* glare = ModelPart(flash, "Glare", MuzzleFlashMesh(flash.world()), {}, hot);
  // Unlit, so the flame keeps its brightness in shadow.
  glare->GetComponent<MeshRenderer>()->unlit = true;
  auto* look = glare->AddComponent<LookEffect>();
  // Within 0.07 s the flame grows from 0.75 to 1.3 of its size while its alpha falls towards 0.35.
  look->pulseSeconds = 0.07f;
  look->pulseScaleFrom = 0.75f;
  look->pulseScaleTo = 1.3f;
  look->pulseAlphaTo = 0.35f;
  look->pulseRollDegrees = 67.0f;
  s.muzzleFlash = look;
}

// Needs root, firePoint and audioSource set in the rig. Without a camera only the recoil frame is
// left out. The values are applied before the references, and the finished component is returned
// for the allowance, the health and the controls to use.
ShootController* AddWeapon(HeroRig& rig, const HeroDefinition& hero, const HeroWeaponData& data) {
  World& w = rig.root->world();
  auto* s = rig.root->AddComponent<ShootController>();
  ApplyWeaponValues(*s, data);
  s->firePoint = rig.firePoint;
  s->playerCamera = rig.camera;
  s->animator = rig.animator;
  s->cameraController = rig.look;
  s->crosshairController = rig.crosshair;
  if (rig.camera) s->recoilTransform = InsertRecoilFrame(*rig.camera);

  GameObject* flash = Child(*rig.firePoint->gameObject(), "MuzzleFlash");
  flash->SetLayer(rig.root->layer());
  auto* particles = flash->AddComponent<ParticleSystem>();
  // The system stays silent until it is played. With no steady rate and one burst at time zero,
  // each play gives four particles that are gone after 0.1 s.
  particles->main.loop = false;
  particles->main.playOnAwake = false;
  particles->main.duration = 0.1f;
  particles->main.startLifetime = 0.1f;
  particles->main.startSize = 0.15f;
  particles->main.startColor = hero.look.accentColor;
  particles->emission.rateOverTime = 0.0f;
  particles->emission.bursts = {{0.0f, 4}};
  s->shootEffect = particles;
  AddMuzzleGlare(*flash, *s, hero.look.accentColor);
  auto* shot = AddWorldSound(*flash);
  AddWeaponSounds(w, hero.templateName, *s, *shot, *rig.audioSource);
  // Only a hero with the charge shot gets the glow; for the others chargePlasmaEffect and the hum
  // source are not set here.
  if (data.isArcshot) AddChargeGlow(*rig.firePoint->gameObject(), *s, hero);
  return s;
}

void BuildWeaponControls(GameObject& canvas, ShootController& s) {
  Image* fire = UiImage(canvas, "FireButton", {1.0f, 0.0f}, {-340.0f, 210.0f}, {160.0f, 160.0f}, kButtonTint);
  Label(*fire->gameObject(), "FireButtonLabel", {0.5f, 0.5f}, {}, {160.0f, 40.0f}, 28.0f)->SetText("FIRE");
  // An EventTrigger is used here because the weapon needs the press and the release separately,
  // for held fire and for charging; a Button reports only a finished click.
  auto* press = fire->gameObject()->AddComponent<EventTrigger>();
  // The listeners stay on the button after this function returns, so they hold a Ref and test it
  // before each call.
  Ref<ShootController> weapon(&s);
  press->AddListener(EventTriggerType::PointerDown, [weapon](PointerEventData&) {
    if (weapon) weapon->Down();
  });
  press->AddListener(EventTriggerType::PointerUp, [weapon](PointerEventData&) {
    if (weapon) weapon->Up();
  });
  s.aimButton = RoundButton(canvas, "AimButton", {-190.0f, 330.0f}, 100.0f, "AIM");
  s.reloadButton = RoundButton(canvas, "ReloadButton", {-340.0f, 380.0f}, 90.0f, "R");
  // The magazine's count over its state, in the corner below the buttons.
  s.ammoText = Label(canvas, "AmmoText", {1.0f, 0.0f}, {-120.0f, 70.0f}, {160.0f, 56.0f}, 44.0f);
  s.ammoStateText = Label(canvas, "AmmoStateText", {1.0f, 0.0f}, {-120.0f, 25.0f}, {220.0f, 30.0f}, 22.0f);
}

// ---------------------------------------------------------------- health

std::shared_ptr<AnimatorController> VignetteController() {
  // StateHP chooses the pulse: 0 for the slow one of 1.2 s, 1 for the critical one of 0.6 s, twice
  // as fast. Any other value leaves the current state playing.
  auto c = AnimatorController::Create("LowHealthVignette");
  c->AddInt("StateHP");
  c->AddState("Low", AnimationClip::Create("VignetteLow", 1.2f, true));
  c->AddState("Critical", AnimationClip::Create("VignetteCritical", 0.6f, true));
  c->AddTransition("Low", "Critical").Equals("StateHP", 1.0f);
  c->AddTransition("Critical", "Low").Equals("StateHP", 0.0f);
  return c;
}

void BuildHealthDisplay(GameObject& canvas, PlayerHealth& h) {
  Image* heart = UiImage(canvas, "Heart", {0.0f, 1.0f}, {70.0f, -60.0f}, {64.0f, 64.0f}, Color::white());
  heart->raycastTarget = false;
  h.heartImage = heart;
  // The icons run from healthy to critical with fills of 1, 0.6 and 0.25, so front() is the right
  // picture for a hero at full health. Keep that order when changing them.
  h.heartSprites = {HeartIcon("HeartHealthy", 64, Color(0.9f, 0.12f, 0.16f), 1.0f),
                    HeartIcon("HeartHurt", 64, Color(0.95f, 0.45f, 0.12f), 0.6f),
                    HeartIcon("HeartCritical", 64, Color(0.75f, 0.05f, 0.05f), 0.25f)};
  heart->sprite = h.heartSprites.front();
  h.healthText = Label(canvas, "HealthText", {0.0f, 1.0f}, {185.0f, -60.0f}, {140.0f, 56.0f}, 40.0f);
  // Left alignment overrides the centring done by Label, so the number keeps its distance from the
  // heart as its digits change.
  h.healthText->alignment = TextAlignment::Left;
  RectTransform* edge = UiRect(canvas, "LowHealthVignette", {0.5f, 0.5f}, {}, {});
  // Anchors at opposite corners with a zero size stretch the tint over the whole canvas at any
  // resolution.
  edge->anchorMin = {0.0f, 0.0f};
  edge->anchorMax = {1.0f, 1.0f};
  Image* tint = edge->gameObject()->AddComponent<Image>();
  tint->color = Color(0.75f, 0.0f, 0.0f, 0.3f);
  // The tint covers the buttons, so it would swallow every touch on them if it took raycasts.
  tint->raycastTarget = false;
  h.vignetteAnimator = edge->gameObject()->AddComponent<Animator>(VignetteController());
  // Hidden from the start, so a hero at full health sees no red tint.
  edge->gameObject()->SetActive(false);
}

void BuildOverheadBar(GameObject& root, PlayerHealth& h) {
  GameObject* holder = Child(root, "OverheadHealth");
  holder->transform()->SetLocalPosition({0.0f, kOverheadHeight, 0.0f});
  // Interface units become centimetres: at a root scale of 1 the 120 by 14 panel measures 1.2 m by
  // 0.14 m in the world.
  holder->transform()->SetLocalScale(Vector3::one() * 0.01f);
  holder->AddComponent<RectTransform>()->sizeDelta = {120.0f, 14.0f};
  holder->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  Image* back = UiImage(*holder, "OverheadHealthBack", {0.5f, 0.5f}, {}, {120.0f, 14.0f}, Color(0.0f, 0.0f, 0.0f, 0.5f));
  back->raycastTarget = false;
  // The bar is 4 units smaller than its backing each way, which leaves a dark border of 2 units
  // all round. The horizontal fill lets it shrink without being resized.
  Image* bar = UiImage(*holder, "OverheadHealthBar", {0.5f, 0.5f}, {}, {116.0f, 10.0f}, Color(0.35f, 0.85f, 0.3f));
  bar->type = Image::Type::Filled;
  bar->fillMethod = Image::FillMethod::Horizontal;
  bar->raycastTarget = false;
  // Set after both images exist, since the recursive call reaches only children already there.
  holder->SetLayerRecursively(Layers::UI);
  holder->SetActive(false);
  h.hpCanvasObj = holder;
  h.hpCanvasBar = bar;
}

// Takes the weapon made by AddWeapon, so that must run first. The hurt sounds are named after the
// template, like the weapon's clips.
PlayerHealth* AddHealth(HeroRig& rig, const HeroDefinition& hero, const HeroHealthData& data, ShootController* weapon) {
  auto* h = rig.root->AddComponent<PlayerHealth>();
  h->maxPlayerHealth = data.maxPlayerHealth;
  h->characterName = hero.characterName;
  h->teamName = hero.teamName;
  h->playerAnimator = rig.animator;
  h->audioSource = rig.audioSource;
  auto& clips = rig.root->world().Local<AudioClipLibrary>();
  h->TakeDamageSounds = {clips.Add(hero.templateName + "Hurt1", 0.4f), clips.Add(hero.templateName + "Hurt2", 0.4f)};
  h->playerController = rig.movement;
  h->shootController = weapon;
  h->characterController = rig.mover;
  return h;
}

}  // namespace

namespace {

/// Each projectile's area damage, read once per World.
struct ProjectileBlasts {
  // Projectiles without area damage have no entry.
  std::map<std::string, float> largestByTemplate;
  bool read = false;
};

// Looks up the strongest blast of a projectile template. A name without an entry gives 0, which
// cannot raise the maximum taken in AllowWeaponHits.
float LargestBlastOf(World& w, const std::string& projectile) {
  auto& blasts = w.Local<ProjectileBlasts>();
  if (!blasts.read) {
    // Set before the file is read, so a failed read is not repeated, and its errors not logged
    // again, for every hero.
    blasts.read = true;
    std::ifstream in(DefaultProjectileDataPath());
    std::stringstream text;
    text << in.rdbuf();
    for (const ProjectileDefinition& p : ParseProjectiles(text.str(), DefaultProjectileDataPath(), w.log())) {
      // Takes the larger of the two bounds, so the limit holds even if the data has them the wrong
      // way round.
      if (p.isSphereDamage) blasts.largestByTemplate[p.templateName] = std::max(p.minSphereDamage, p.maxSphereDamage);
    }
  }
  const auto it = blasts.largestByTemplate.find(projectile);
  return it == blasts.largestByTemplate.end() ? 0.0f : it->second;
}

}  // namespace

void AllowWeaponHits(GameObject& hero, const HeroWeaponData& data, const ShootController& weapon) {
  // A shot asks for its direct hit (which may ask twice) and for the blast
  // around it, all on one target; a magazine and a burst may come bunched.
  constexpr float kRequestsPerShot = 3.0f;
  World& w = hero.world();
  // Direct, charged and blast damage share one ceiling per request, so it must be the largest of
  // them all. With the default direct damage of 5 to 9 and a blast of 40, the ceiling is 40.
  const float largest = std::max({data.minDamage, data.maxDamage, data.minDamagePlasma, data.maxDamagePlasma,
                                  LargestBlastOf(w, data.projectile), LargestBlastOf(w, data.plasmaProjectile)});
  // The default magazine of 24 gives 24 + 0 + 1 = 25 shots, or 75 requests at once; with bursts of
  // 3 it is 28 shots and 84 requests.
  const float atOnce = static_cast<float>(data.magazineSize + (data.isHaveBusrtFire ? data.burstsCount : 0) + 1);
  // An allowance already on the hero is reused, so it keeps a single one.
  auto* allowance = hero.GetComponent<HitAllowance>();
  if (!allowance) allowance = hero.AddComponent<HitAllowance>();
  allowance->Allow(largest, kRequestsPerShot * weapon.RemoteShotsPerSecond(), kRequestsPerShot * atOnce);
}

// Does nothing for a rig without a root or a throwing point, because every later step builds on
// them.
void AddHeroCombat(HeroRig& rig, const HeroDefinition& hero) {
  if (!rig.root || !rig.firePoint) return;
  World& w = rig.root->world();
  const HeroCombatData& data = w.Local<HeroCombatCatalog>().Of(hero, w.log());
  ShootController* weapon = AddWeapon(rig, hero, data.weapon);
  AllowWeaponHits(*rig.root, data.weapon, *weapon);
  PlayerHealth* health = AddHealth(rig, hero, data.health, weapon);
  BuildOverheadBar(*rig.root, *health);
  // A rig without an interface is complete at this point.
  if (!rig.interfaceRoot) return;
  GameObject& canvas = *rig.interfaceRoot->gameObject();
  BuildWeaponControls(canvas, *weapon);
  BuildHealthDisplay(canvas, *health);
  // Runs after both builders so that the controls and the health display all land on the interface
  // layer.
  canvas.SetLayerRecursively(Layers::UI);
}

}  // namespace hw

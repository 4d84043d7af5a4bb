/*
 * Turns each seed kind of the plant data into a template that builds a plant on demand, and
 * registers the pot, the pea, the shell, the ice block and the beam beside them. When a plant's
 * template runs, BuildPlant makes the shared body, picks an attack by the kind's attack string and
 * then puts the whole tree on the plant layer. PlantParts carries the body's components to the
 * attack builders, so the body has to come first. Separate functions list the networked names,
 * create the seed inventory and give zombies their status effects.
 */
#include "content/plants/PlantTemplates.h"

#include <memory>

#include "content/common/ContentParts.h"
#include "content/sounds/WorldSound.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "game/accounts/PlantData.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/damage/ExplosionScript.h"
#include "game/damage/IceExplosionScript.h"
#include "game/plants/CanelashArcProjectile.h"
#include "game/plants/CanelashTurret.h"
#include "game/plants/Dreadcap.h"
#include "game/plants/FretcapScript.h"
#include "game/plants/Glintsprout.h"
#include "game/plants/Pipwick.h"
#include "game/plants/PlantAttackController.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/PotAnimationScript.h"
#include "game/plants/RimecapScript.h"
#include "game/plants/SmartRotator.h"
#include "game/plants/SmokeDamage.h"
#include "game/plants/ThwackleafMelee.h"
#include "game/plants/ThwackleafScript.h"
#include "game/plants/VaporcapShootScript.h"
#include "game/projectiles/PeaProjectile.h"
#include "game/zombies/effects/FireDebuffEffect.h"
#include "game/zombies/effects/FlagZombieBuff.h"
#include "game/zombies/effects/FrozenDebuffEffect.h"
#include "game/zombies/effects/GoopDebuffScript.h"
#include "game/zombies/effects/SpeedBuffEffect.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

// Has to equal the layer the zombies are really put on, because the targeting, the blasts, the
// fume and the shells below search by the mask made from it: 1 << 9, or 512. A mismatch would
// leave the plants without targets.
constexpr int kZombieLayerForPlants = 9;  ///< The zombies' layer (content/zombies).
constexpr unsigned kZombieMask = 1u << kZombieLayerForPlants;
constexpr unsigned kObstacleMask = 1u << Layers::Default;
const Color kPotColor{0.6f, 0.33f, 0.18f};
const Color kStemColor{0.25f, 0.55f, 0.2f};

// ---------------------------------------------------------------- animation

/// The plant's animator: its attack's trigger or bool, and clips that raise the attacks' events at their hit frames.
std::shared_ptr<AnimatorController> PlantController(const PlantKindData& k) {
  // Dreadcap holds Attack as a bool so that its wind-up can be called off; for the other attacks
  // it is a trigger that plays one swing. The parameter's kind and the transitions chosen further
  // down must change together.
  const bool attackIsBool = k.attack == "Dreadcap";
  auto c = AnimatorController::Create("Plant" + k.templateName);
  // Shoot and ShootFume start clips below. The rest of this list only declares names that code may
  // set on the animator, such as Hit, which PlantHealth is given; no transition here reads them.
  for (const char* t : {"Shoot", "ShootFume", "Spawn", "Punch0", "ScaryTrigger", "RandomAnim", "RandomAnim2", "RandomAnim3", "Hit"}) {
    c->AddTrigger(t);
  }
  if (attackIsBool) c->AddBool("Attack");
  else c->AddTrigger("Attack");
  c->AddBool("IsTurning");
  c->AddBool("Dead");
  c->AddInt("Idle");
  c->AddState("Idle", AnimationClip::Create(k.templateName + "Idle", 2.0f, true));
  // The shot raises three event names at the same moment, 0.15 s into a 0.4 s clip, so one clip
  // serves attacks that answer to different names. Renaming an event here cuts off the method that
  // waits for it.
  auto shot = AnimationClip::Create(k.templateName + "Shoot", 0.4f);
  shot->AddEvent(0.15f, "OnShootEvent");
  shot->AddEvent(0.15f, "ShootLaser");
  shot->AddEvent(0.15f, "Fire");
  c->AddState("Shoot", shot);
  // An any-state transition lets a new shot interrupt whatever is playing; the exit time of 1.0
  // then returns to Idle once the clip has run to its end.
  c->AddAnyStateTransition("Shoot").If("Shoot");
  c->AddTransition("Shoot", "Idle").ExitTime(1.0f);
  auto fume = AnimationClip::Create(k.templateName + "Fume", 0.4f);
  fume->AddEvent(0.15f, "OnShootEvent");
  c->AddState("Fume", fume);
  c->AddAnyStateTransition("Fume").If("ShootFume");
  c->AddTransition("Fume", "Idle").ExitTime(1.0f);
  if (attackIsBool) {
    auto windUp = AnimationClip::Create(k.templateName + "WindUp", 1.2f);
    // The event sits on the last moment of the 1.2 s wind-up. If Attack is cleared earlier, the
    // transition back to Idle leaves the state before the explosion event is reached.
    windUp->AddEvent(1.2f, "DreadcapExplode");
    c->AddState("WindUp", windUp);
    c->AddTransition("Idle", "WindUp").If("Attack");
    c->AddTransition("WindUp", "Idle").IfNot("Attack");
  } else {
    auto swing = AnimationClip::Create(k.templateName + "Swing", 0.6f);
    // The hit lands halfway through the 0.6 s swing, at 0.3 s, so the damage falls in the middle
    // of the motion and not when the trigger is set.
    swing->AddEvent(0.3f, "OnThwackleafEvent");
    c->AddState("Swing", swing);
    c->AddAnyStateTransition("Swing").If("Attack");
    c->AddTransition("Swing", "Idle").ExitTime(1.0f);
  }
  // One loop is one shot: the clip lasts fireRate seconds and raises its event at the half. With
  // 0.3 the shots come at 0.15 s, 0.45 s, 0.75 s and so on, so changing fireRate changes the
  // rhythm without touching the events.
  auto loop = AnimationClip::Create(k.templateName + "Gatling", k.Value("fireRate", 0.3f), true);
  loop->AddEvent(k.Value("fireRate", 0.3f) * 0.5f, "OnShootEvent");
  c->AddState("Gatling", loop);
  // Here Idle is the int parameter, which shares its name with the state. Setting it to 1 starts
  // the loop and setting it to 0 ends it; other values move neither way.
  c->AddTransition("Idle", "Gatling").Equals("Idle", 1);
  c->AddTransition("Gatling", "Idle").Equals("Idle", 0);
  auto death = AnimationClip::Create(k.templateName + "Death", 1.0f);
  c->AddState("Death", death);
  // Death has no exit transition of its own, unlike the shot, fume and swing clips, which go back
  // to Idle.
  c->AddAnyStateTransition("Death").If("Dead");
  return c;
}

// Gives a sound its own child object, so that the near and far effects play from sources separate
// from the voice on the plant's root.
AudioSource* Source(GameObject& parent, const std::string& name) {
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  return AddWorldSound(*g);
}

// ---------------------------------------------------------------- the parts every plant has

struct PlantParts {
  // Borrowed pointers to components and children of one plant root, filled by BuildBody. The
  // objects belong to the world, so this struct is only good while the plant is being built and
  // must not outlive it.
  Animator* animator = nullptr;
  PlantHealth* health = nullptr;
  IsMinePottedPlantReward* reward = nullptr;
  Transform* head = nullptr;
  Transform* firePoint = nullptr;
  AudioSource* voice = nullptr;
  AudioSource* nearFx = nullptr;
  AudioSource* farFx = nullptr;
};

// Builds what all kinds share and returns the handles the attack builders need. The reward,
// collider, animator and voice are added before PlantHealth because the health is linked to all
// four.
PlantParts BuildBody(GameObject& root, const PlantKindData& k, const PlantTunables& t) {
  World& w = root.world();
  auto& clips = w.Local<AudioClipLibrary>();
  root.SetTag("Plant");
  root.AddComponent<NetworkView>();
  PlantParts p;
  p.reward = root.AddComponent<IsMinePottedPlantReward>();
  auto* body = root.AddComponent<SphereCollider>();
  // A radius of 0.45 around a centre at height 0.5 covers heights 0.05 to 0.95, so the sphere
  // takes in the pot and the stem and ends at the centre of the head.
  body->radius = 0.45f;
  body->center = {0.0f, 0.5f, 0.0f};
  p.animator = root.AddComponent<Animator>(PlantController(k));
  p.voice = AddWorldSound(root);
  PrimitivePart(root, "Pot", PrimitiveType::Cylinder, {0, 0.2f, 0}, {0.6f, 0.2f, 0.6f}, kPotColor);
  PrimitivePart(root, "Stem", PrimitiveType::Cylinder, {0, 0.55f, 0}, {0.12f, 0.25f, 0.12f}, kStemColor);
  GameObject* head = w.CreateGameObject("Head", root.transform());
  head->transform()->SetLocalPosition({0, 0.95f, 0});
  PrimitivePart(*head, "Face", PrimitiveType::Sphere, {}, {0.5f, 0.5f, 0.5f}, k.color);
  PrimitivePart(*head, "Snout", PrimitiveType::Cylinder, {0, 0, 0.3f}, {0.18f, 0.12f, 0.18f}, k.color);
  GameObject* muzzle = w.CreateGameObject("FirePoint", head->transform());
  // The muzzle hangs under the head and so turns with it. At rest it is 0.95 up and 0.45 forward
  // from the root, in front of the snout's centre at 0.3.
  muzzle->transform()->SetLocalPosition({0, 0, 0.45f});
  p.head = head->transform();
  p.firePoint = muzzle->transform();
  GameObject* effects = w.CreateGameObject("Effects", root.transform());
  p.nearFx = Source(*effects, "Near");
  p.farFx = Source(*effects, "Far");

  p.health = root.AddComponent<PlantHealth>();
  p.health->health = k.Value("health", 100.0f);
  // This is a template name, not an object, so it must be the name RegisterPot uses; both take it
  // from kPotTemplate.
  p.health->potPrefab = kPotTemplate;
  p.health->animator = p.animator;
  p.health->audioSource = p.voice;
  p.health->plantCollider = body;
  p.health->takeDamageAnimString = {"Hit"};
  p.health->dieAnimString = {"Dead"};
  p.health->isMinePottedPlantReward = p.reward;
  p.health->TakeDamageSounds = {clips.Add("PlantHurt", 0.3f)};
  p.health->DeathSounds = {clips.Add("PlantWilt", 1.0f)};
  (void)t;
  return p;
}

// Adds the shared targeting for the six dispatched attacks. The standalone attacks do without it
// and are given their own pivot, masks or radius where they need them.
PlantBehaviour* AddTargeting(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* b = root.AddComponent<PlantBehaviour>();
  // The component is added first so that its own default can serve as the fallback. A key absent
  // from the data therefore leaves the field as it was. The attack builders use the same pattern
  // wherever a fallback reads the field being set.
  b->detectionRadius = k.Value("detectionRadius", b->detectionRadius);
  b->zombieMask = kZombieMask;
  b->obstacleMask = kObstacleMask;
  b->sightOrigin = p.head;
  // The head is both the point of sight and the part that turns, and with no vertical neck there
  // is no second pivot to link.
  b->horizontalPivot = p.head;
  b->hasVerticalNeck = false;
  b->plantAnimator = p.animator;
  b->audioSource = p.voice;
  b->effectAudioSource = p.nearFx;
  b->effectAudioSourceDistant = p.farFx;
  b->plantHealth = p.health;
  b->isMinePottedPlantReward = p.reward;
  b->spawnSounds = {clips.Add("PlantSpawn", 0.8f)};
  b->potSounds = {clips.Add("PlantPotted", 0.6f)};
  b->tauntSounds = {clips.Add("PlantTaunt", 0.9f)};
  return b;
}

// ---------------------------------------------------------------- the attacks

void AddPea(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* a = root.AddComponent<Pipwick>();
  a->peaProjectilePrefab = kPlantPeaTemplate;
  a->firePoint = p.firePoint;
  a->minDamage = k.Value("minDamage", a->minDamage);
  a->maxDamage = k.Value("maxDamage", a->maxDamage);
  // The pea's effective distance reads the same key as the targeting radius, so one number in the
  // data moves both. If the key is absent, each component keeps its own default instead.
  a->maxEffectiveDistance = k.Value("detectionRadius", a->maxEffectiveDistance);
  a->fireRate = k.Value("fireRate", a->fireRate);
  a->fireForce = k.Value("fireForce", a->fireForce);
  // The variant is compared exactly. An empty string, or one that is neither of these two words,
  // leaves both flags false and gives the plain pea.
  a->isTwinshot = k.variant == "twinshot";
  a->isGatling = k.variant == "gatling";
  a->shootSounds = {clips.Add("PeaPop", 0.2f)};
  a->shootSoundsDistant = {clips.Add("PeaPopFar", 0.4f)};
}

void AddMelee(GameObject& root, const PlantKindData& k) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* a = root.AddComponent<ThwackleafMelee>();
  a->thwackleafDamage = k.Value("thwackleafDamage", a->thwackleafDamage);
  a->meleeAttackRadius = k.Value("meleeAttackRadius", a->meleeAttackRadius);
  // Both ends of the range get one number, so the interval has no spread. The right side is
  // evaluated first: without a fireRate in the data, the minimum's default also replaces the
  // maximum's.
  a->fireRateMin = a->fireRateMax = k.Value("fireRate", a->fireRateMin);
  a->shootSounds = {clips.Add("LeafThwack", 0.3f)};
  a->shootSoundsDistant = {clips.Add("LeafSwish", 0.4f)};
}

void AddBlast(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* blast = root.AddComponent<ExplosionScript>();
  blast->isPottedNPC = true;
  // Two radii with different keys: blastRadius goes to the explosion itself, while explosionRadius
  // below goes to the Dreadcap component. Tuning one does not move the other.
  blast->_explosionRadius = k.Value("blastRadius", 6.0f);
  // The data holds floats and these fields are ints, so the cast drops the fraction: 150.9 becomes
  // 150. The fallbacks put the larger number in minDamage, as the other blasts in these functions
  // do.
  blast->minDamage = static_cast<int>(k.Value("minDamage", 150.0f));
  blast->maxDamage = static_cast<int>(k.Value("maxDamage", 60.0f));
  blast->damageForZombies = true;
  blast->layersForDamage = kZombieMask;
  blast->isMinePottedPlantReward = p.reward;
  blast->audioSource = p.nearFx;
  blast->audioSourceDistant = p.farFx;
  blast->explosionSounds = {clips.Add("MushroomBoom", 1.5f)};
  blast->explosionSoundsDistant = {clips.Add("MushroomBoomFar", 2.0f)};
  auto* a = root.AddComponent<Dreadcap>();
  a->explosionRadius = k.Value("explosionRadius", a->explosionRadius);
  a->rechargeTime = k.Value("rechargeTime", a->rechargeTime);
  // The attack holds a pointer to the explosion on the same root, which is why the explosion is
  // made first.
  a->explosionScript = blast;
  a->projectilesAudioClips = {clips.Add("MushroomFizz", 1.0f)};
}

void AddFreeze(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* ice = root.AddComponent<IceExplosionScript>();
  ice->isPottedNPC = true;
  ice->_explosionRadius = k.Value("blastRadius", ice->_explosionRadius);
  // The chill and the plain damage are separate pairs with separate keys. Without data the chill
  // runs on 100 and 60 while the damage is only 5 and 2, so this burst is mostly about slowing its
  // targets.
  ice->minDamageIce = static_cast<int>(k.Value("minChill", 100.0f));
  ice->maxDamageIce = static_cast<int>(k.Value("maxChill", 60.0f));
  ice->minDamage = static_cast<int>(k.Value("minDamage", 5.0f));
  ice->maxDamage = static_cast<int>(k.Value("maxDamage", 2.0f));
  ice->damageForZombies = true;
  ice->layersForDamage = kZombieMask;
  ice->isMinePottedPlantReward = p.reward;
  ice->audioSource = p.nearFx;
  ice->explosionSounds = {clips.Add("FrostBurst", 1.2f)};
  auto* a = root.AddComponent<RimecapScript>();
  a->explosionRadius = k.Value("explosionRadius", a->explosionRadius);
  a->rechargeTime = k.Value("rechargeTime", a->rechargeTime);
  a->iceExplosionScript = ice;
}

void AddBeam(GameObject& root, const PlantKindData& k, const PlantParts& p, PlantBehaviour* b) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* a = root.AddComponent<Glintsprout>();
  a->firePoint = p.firePoint;
  a->laserRange = k.Value("laserRange", a->laserRange);
  a->damage = k.Value("damage", a->damage);
  a->fireRate = k.Value("fireRate", a->fireRate);
  a->fireForce = k.Value("fireForce", a->fireForce);
  a->projEffect = kPlantBeamTemplate;
  // The beam is the one attack that also needs the targeting component, hence the extra parameter;
  // BuildPlant must call AddTargeting before this.
  a->behaviour = b;
  a->shootSounds = {clips.Add("BeamZap", 0.3f)};
}

void AddFume(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* a = root.AddComponent<VaporcapShootScript>();
  a->firePoint = p.firePoint;
  a->fireRateMin = a->fireRateMax = k.Value("fireRate", a->fireRateMin);
  a->timeShoot = k.Value("timeShoot", a->timeShoot);
  a->fumeRange = k.Value("fumeRange", a->fumeRange);
  a->fumeConeDegrees = k.Value("fumeConeDegrees", a->fumeConeDegrees);
  a->fumeTouchInterval = k.Value("fumeTouchInterval", a->fumeTouchInterval);
  a->fumeLayers = kZombieMask;
  a->shootSounds = {clips.Add("FumeHiss", 1.5f)};
  // The jet is a child of the muzzle, so the fume follows the head as it turns.
  GameObject* jet = root.world().CreateGameObject("Fume", p.firePoint);
  auto* particles = jet->AddComponent<ParticleSystem>();
  // Kept silent at creation so that the fume shows only when it is started. At 40 particles a
  // second living 0.8 s each, a steady jet holds about 32 at once.
  particles->main.playOnAwake = false;
  particles->main.startLifetime = 0.8f;
  particles->emission.rateOverTime = 40.0f;
  // The fume reuses the pea's projectile component as the carrier of its damage; isFumeDamage
  // marks it as fume, and nothing here gives it a body or a collider.
  auto* carrier = jet->AddComponent<PeaProjectile>();
  carrier->isFumeDamage = true;
  carrier->damage = k.Value("fumeDamage", 6.0f);
  a->myParticles = particles;
  a->fumeCarrier = carrier;
  // Links the other way too, from the health to the attack. PlantParts is const here, but the
  // health it points to is not, so the write is allowed.
  p.health->vaporcapShootScript = a;
}

void AddFretcap(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* a = root.AddComponent<FretcapScript>();
  a->peaProjectilePrefab = kPlantPeaTemplate;
  a->firePoint = p.firePoint;
  // This kind has no PlantBehaviour, so the component gets the pivot, mask, animator, voice and
  // health directly.
  a->horizontalPivot = p.head;
  a->minDamage = k.Value("minDamage", a->minDamage);
  a->maxDamage = k.Value("maxDamage", a->maxDamage);
  a->detectionRadius = k.Value("detectionRadius", a->detectionRadius);
  // Copied after detectionRadius has been read, so the two stay equal even when the data has no
  // such key. Moving this line up would copy the default instead.
  a->maxEffectiveDistance = a->detectionRadius;
  a->fireRate = k.Value("fireRate", a->fireRate);
  a->fireForce = k.Value("fireForce", a->fireForce);
  a->scaryRadius = k.Value("scaryRadius", a->scaryRadius);
  a->zombieMask = kZombieMask;
  a->plantAnimator = p.animator;
  a->audioSource = p.voice;
  a->plantHealth = p.health;
  a->spawnSounds = {clips.Add("PlantSpawn", 0.8f)};
  a->shootSounds = {clips.Add("PeaPop", 0.2f)};
}

void AddCanelash(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  auto* a = root.AddComponent<CanelashTurret>();
  a->firePoint = p.firePoint;
  a->detectionRadius = k.Value("detectionRadius", a->detectionRadius);
  a->zombieMask = kZombieMask;
  a->obstacleMask = kObstacleMask;
  a->projectilePrefab = kCanelashShellTemplate;
  // Value works in floats, so the int default is widened for the call and the result is cut back
  // towards zero: 3.9 in the data gives 3 shells in a volley.
  a->projectilesPerVolley = static_cast<int>(k.Value("projectilesPerVolley", static_cast<float>(a->projectilesPerVolley)));
  a->spreadRadius = k.Value("spreadRadius", a->spreadRadius);
  a->apexHeight = k.Value("apexHeight", a->apexHeight);
  a->flightTime = k.Value("flightTime", a->flightTime);
  a->rechargeTime = k.Value("rechargeTime", a->rechargeTime);
}

void AddPuncher(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  auto& clips = root.world().Local<AudioClipLibrary>();
  auto* a = root.AddComponent<ThwackleafScript>();
  a->attackDamage = k.Value("attackDamage", a->attackDamage);
  a->attackRange = k.Value("attackRange", a->attackRange);
  // As with the melee rate, one number fills both ends, so the punches come at a fixed interval.
  a->minAttackRate = a->maxAttackRate = k.Value("attackRate", a->minAttackRate);
  a->attackArc = k.Value("attackArc", a->attackArc);
  a->detectionRadius = k.Value("detectionRadius", a->detectionRadius);
  a->zombieMask = kZombieMask;
  a->obstacleMask = kObstacleMask;
  a->horizontalPivot = p.head;
  a->plantAnimator = p.animator;
  a->audioSource = p.voice;
  a->punchSounds = {clips.Add("FistPunch", 0.25f)};
}

void AddSmoke(GameObject& root, const PlantKindData& k, const PlantParts& p) {
  // The cloud is its own child, so the plant stays when the cloud has gone.
  GameObject* cloud = root.world().CreateGameObject("Smoke", root.transform());
  // The haze is drawn at a fixed scale of 2; smokeRadius below sets the radius of the damage
  // component and does not resize the picture.
  PrimitivePart(*cloud, "Haze", PrimitiveType::Sphere, {0, 0.6f, 0}, Vector3::one() * 2.0f, Color(0.7f, 0.7f, 0.75f, 0.35f));
  auto* s = cloud->AddComponent<SmokeDamage>();
  s->_damage = static_cast<int>(k.Value("smokeDamage", static_cast<float>(s->_damage)));
  s->_damageInterval = k.Value("smokeInterval", s->_damageInterval);
  s->_duration = k.Value("smokeDuration", s->_duration);
  s->_radius = k.Value("smokeRadius", s->_radius);
  s->_damagePlants = false;
  s->_damagePlayer = false;
  // With no targeting component to turn the head, this kind gets a rotator placed on the head
  // itself rather than on the root.
  auto* look = p.head->gameObject()->AddComponent<SmartRotator>();
  look->obstacleLayers = kObstacleMask;
}

void BuildPlant(GameObject& root, const PlantKindData& k, const PlantTunables& t) {
  const PlantParts p = BuildBody(root, k, t);
  static const std::pair<const char*, PlantAttackType> kDispatched[] = {
      {"Pea", PlantAttackType::Pea},         {"Thwackleaf", PlantAttackType::Thwackleaf},
      {"Dreadcap", PlantAttackType::Dreadcap}, {"Rimecap", PlantAttackType::Rimecap},
      {"Glintsprout", PlantAttackType::Glintsprout}, {"Vaporcap", PlantAttackType::Vaporcap}};
  // The table holds the attacks that share PlantBehaviour and PlantAttackController. The match is
  // by exact text, capitals included, and the first hit builds the plant and returns.
  for (const auto& [name, type] : kDispatched) {
    if (k.attack != name) continue;
    PlantBehaviour* b = AddTargeting(root, k, p);
    auto* controller = root.AddComponent<PlantAttackController>();
    controller->attackType = type;
    // The chain ends in a bare else, so a new row in the table without its own branch here would
    // be built as a fume plant.
    if (type == PlantAttackType::Pea) AddPea(root, k, p);
    else if (type == PlantAttackType::Thwackleaf) AddMelee(root, k);
    else if (type == PlantAttackType::Dreadcap) AddBlast(root, k, p);
    else if (type == PlantAttackType::Rimecap) AddFreeze(root, k, p);
    else if (type == PlantAttackType::Glintsprout) AddBeam(root, k, p, b);
    else AddFume(root, k, p);
    root.SetLayerRecursively(kPlantLayer);
    return;
  }
  // An attack string that matches none of these still yields a plant with a body and health, but
  // with no attack component.
  if (k.attack == "Fretcap") AddFretcap(root, k, p);
  else if (k.attack == "Canelash") AddCanelash(root, k, p);
  else if (k.attack == "Puncher") AddPuncher(root, k, p);
  else if (k.attack == "Smoke") AddSmoke(root, k, p);
  // The layer is set last because the call reaches only the children that exist by then, such as
  // the fume jet or the smoke cloud. The loop above returns early and so makes the same call
  // itself.
  root.SetLayerRecursively(kPlantLayer);
}

// ---------------------------------------------------------------- the pot and what plants throw

void RegisterPot(World& world) {
  world.RegisterTemplate(kPotTemplate, [](GameObject& root) {
    root.SetTag("Pot");
    root.AddComponent<NetworkView>();
    auto* volume = root.AddComponent<BoxCollider>();
    // A trigger reports who comes near without blocking them. The box is 0.6 high around a centre
    // at 0.3, so it stands on the ground.
    volume->isTrigger = true;
    volume->size = {0.8f, 0.6f, 0.8f};
    volume->center = {0, 0.3f, 0};
    PrimitivePart(root, "Pot", PrimitiveType::Cylinder, {0, 0.2f, 0}, {0.6f, 0.2f, 0.6f}, kPotColor);
    PrimitivePart(root, "Soil", PrimitiveType::Cylinder, {0, 0.41f, 0}, {0.5f, 0.01f, 0.5f}, Color(0.3f, 0.2f, 0.1f));
    GameObject* puff = root.world().CreateGameObject("PlantingPuff", root.transform());
    puff->transform()->SetLocalPosition({0, 0.5f, 0});
    auto* particles = puff->AddComponent<ParticleSystem>();
    // One burst of 20 particles at time 0 and no loop. The puff is switched off below so that it
    // does not play when the pot appears, and is handed to the animation script.
    particles->main.loop = false;
    particles->main.duration = 1.0f;
    particles->emission.bursts = {{0.0f, 20}};
    puff->SetActive(false);
    root.AddComponent<PotAnimationScript>()->effectTransform = puff->transform();
  });
}

void RegisterThrownThings(World& world) {
  world.RegisterTemplate(kPlantPeaTemplate, [](GameObject& root) {
    root.SetLayer(11);  // The projectiles' layer: peas pass through one another.
    // The local radius of 0.5 is scaled by 0.2 with the rest of the root, so the pea's real radius
    // is 0.1.
    root.AddComponent<SphereCollider>()->radius = 0.5f;
    root.transform()->SetLocalScale(Vector3::one() * 0.2f);
    auto* body = root.AddComponent<Rigidbody>();
    // Without gravity the pea flies straight along its push. Continuous detection keeps so small
    // and fast a body from passing through a thin collider between two physics steps.
    body->useGravity = false;
    body->collisionDetectionMode = CollisionDetectionMode::Continuous;
    root.AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Sphere);
    root.AddComponent<MeshRenderer>()->color = Color(0.45f, 0.85f, 0.3f);
    root.AddComponent<PeaProjectile>();
  });
  world.RegisterTemplate(kCanelashShellTemplate, [](GameObject& root) {
    root.AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(PrimitiveType::Sphere);
    root.AddComponent<MeshRenderer>()->color = Color(0.75f, 0.6f, 0.3f);
    root.transform()->SetLocalScale(Vector3::one() * 0.25f);
    // The shell has no Rigidbody or collider of its own; the arc component gets the masks that say
    // what it can hit and what stands in its way.
    auto* shell = root.AddComponent<CanelashArcProjectile>();
    shell->hittableMask = kZombieMask;
    shell->obstacleMask = kObstacleMask;
  });
  world.RegisterTemplate(kIceBlockTemplate, [](GameObject& root) {
    PrimitivePart(root, "Ice", PrimitiveType::Box, {0, 0.9f, 0}, {1.0f, 1.9f, 1.0f}, Color(0.7f, 0.9f, 1.0f, 0.6f));
  });
  world.RegisterTemplate(kPlantBeamTemplate, [](GameObject& root) {
    PrimitivePart(root, "Beam", PrimitiveType::Box, {}, {0.06f, 0.06f, 1.5f}, Color(1.0f, 0.95f, 0.5f));
    root.AddComponent<Rigidbody>()->useGravity = false;
    // Each beam removes itself 1.5 s after it is built, so whoever creates one need not clean it
    // up.
    root.world().Destroy(&root, 1.5f);
  });
}

}  // namespace

std::vector<std::string> RegisterPlantTemplates(World& world, const PlantTunables& tunables) {
  RegisterPot(world);
  RegisterThrownThings(world);
  std::vector<std::string> names;
  for (const PlantKindData& k : tunables.kinds) {
    // The lambda captures copies because it runs later, whenever a plant is created. The overload
    // below passes a temporary table, so a reference would dangle as soon as registration
    // returned.
    world.RegisterTemplate(k.templateName, [k, tunables](GameObject& root) { BuildPlant(root, k, tunables); });
    names.push_back(k.templateName);
  }
  return names;
}

std::vector<std::string> RegisterPlantTemplates(World& world) {
  return RegisterPlantTemplates(world, LoadPlantTunables(DefaultPlantDataPath(), world.log()));
}

std::vector<std::string> PlantNetworkTemplates(const PlantTunables& tunables) {
  // The pot comes first, then the kinds in order, so ten kinds give eleven names. Peas, shells,
  // ice blocks and beams are not listed.
  std::vector<std::string> names{kPotTemplate};
  for (const PlantKindData& k : tunables.kinds) names.push_back(k.templateName);
  return names;
}

void EnsureSeedInventory(World& world, const PlantTunables& tunables) {
  // An existing inventory is left untouched, so the first call decides the prefab list and later
  // calls with other tunables change nothing.
  if (PlantData::Instance(world)) return;
  World::ConstructionScope scope(world);
  auto* d = world.CreateGameObject("PlantData")->AddComponent<PlantData>();
  // The list keeps kind order, so an index here means the same kind as the panel button with that
  // number when both are built from the same tunables.
  for (const PlantKindData& k : tunables.kinds) d->plantPrefabs.push_back(k.templateName);
}

void AddZombieStatusEffects(GameObject& zombieRoot, bool isFlagBearer, bool isGremlet, unsigned zombieLayers) {
  zombieRoot.AddComponent<FireDebuffEffect>();
  auto* frost = zombieRoot.AddComponent<FrozenDebuffEffect>();
  // The frost effect gets the ice block by template name, so RegisterThrownThings must have
  // registered it before a zombie can show one.
  frost->iceObj = kIceBlockTemplate;
  zombieRoot.AddComponent<GoopDebuffScript>();
  zombieRoot.AddComponent<SpeedBuffEffect>();
  if (isFlagBearer) zombieRoot.AddComponent<FlagZombieBuff>()->zombieLayer = zombieLayers;
  if (isGremlet) {
    // The small zombie's own blast: it hurts plants, heroes and props around it.
    auto* blast = zombieRoot.AddComponent<ExplosionScript>();
    blast->_explosionRadius = 4.0f;
    blast->minDamage = 60;
    blast->maxDamage = 20;
    blast->damageForPlants = true;
    blast->damageForZombiesPlayers = true;
    blast->damageForProps = true;
    // Takes the component the root already carries, so the zombie's builder has to add it before
    // calling this function.
    blast->isMinePottedPlantReward = zombieRoot.GetComponent<IsMinePottedPlantReward>();
  }
}

}  // namespace hw

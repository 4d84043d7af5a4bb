/*
 * Turns the zombie balance values into object templates that the world can build later by name.
 * RegisterZombieTemplates registers the loose parts, the blast and the broken shields, then wraps
 * a copy of each kind's values and its animator controllers in a function. When that function
 * runs, BuildZombie adds components to the root, and the Add helpers hang body and gear under it
 * and pass raw pointers between health, behaviour and attack. Order matters there: layer and
 * Animator come first, and the body sets the hips that hat and flag hang from.
 */
#include "content/presentation/PresentationContent.h"
#include "content/zombies/ZombieTemplates.h"

#include <memory>

#include "content/common/ContentParts.h"
#include "content/common/DataFile.h"
#include "content/plants/PlantTemplates.h"
#include "content/models/EffectModels.h"
#include "content/models/ZombieModels.h"
#include "content/zombies/ZombieAnimators.h"
#include "content/zombies/ZombieData.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/Presentation.h"
#include "game/damage/ExplosionScript.h"
#include "game/zombies/GremletAttackScript.h"
#include "game/zombies/ScreenDoorScript.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieActivator.h"
#include "game/zombies/ZombieAttackScript.h"
#include "game/zombies/ZombieHead.h"
#include "game/zombies/ZombieHealth.h"
#include "net/views/AnimatorView.h"
#include "net/views/NetworkView.h"
#include "net/views/TransformView.h"

namespace hw {

namespace {

// Body size before kind.scale is applied; the capsule gets that factor through the root's
// transform, the agent by multiplication in BuildZombie.
constexpr float kBodyHeight = 1.8f;
constexpr float kBodyRadius = 0.35f;
constexpr float kLoosePartLifetime = 5.0f;
constexpr float kLoosePartFadeSeconds = 1.0f;
constexpr float kBlastSeconds = 1.5f;
constexpr float kBrokenShieldSeconds = 2.6f;
/// A dead zombie darkens to this as it dissolves.
constexpr Color kAsh{0.22f, 0.22f, 0.2f};

/// The controllers and meshes of one registration, shared by every zombie made from it.
struct Controllers {
  // Built with the wind-up of the first kind and given to a shield's script as
  // standartZombieAnimator.
  std::shared_ptr<AnimatorController> plain;
  std::shared_ptr<AnimatorController> own;
};

// Makes a visible child without a collider. The parent's layer is copied at this moment, so it has
// to be set before parts are hung on the parent.
GameObject* Part(GameObject& parent, const std::string& name, std::shared_ptr<const Mesh> mesh, Vector3 localPos,
                 Vector3 localScale, Color color) {
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  g->SetLayer(parent.layer());
  g->transform()->SetLocalPosition(localPos);
  g->transform()->SetLocalScale(localScale);
  g->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
  g->AddComponent<MeshRenderer>()->color = color;
  return g;
}

GameObject* Point(GameObject& parent, const std::string& name, Vector3 localPos) {
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  g->SetLayer(parent.layer());
  g->transform()->SetLocalPosition(localPos);
  return g;
}

void AddNetworking(GameObject& root) {
  root.AddComponent<NetworkView>();
  root.AddComponent<TransformView>();
  root.AddComponent<AnimatorView>()->synchronizedParameters = ZombieAnimatorParameters();
}

/// Body, head and arm under the hips, which shrink away at the end of a death.
void AddBody(GameObject& root, ZombieHealth& health, const ZombieKindData& kind) {
  auto* capsule = root.AddComponent<CapsuleCollider>();
  capsule->radius = kBodyRadius;
  capsule->height = kBodyHeight;
  // The centre sits at half the height, 0.9, so the capsule stands from 0 to 1.8 with the root's
  // origin at the feet.
  capsule->center = {0, kBodyHeight * 0.5f, 0};
  root.AddComponent<Rigidbody>()->isKinematic = true;
  health.bodyParts.push_back(capsule);

  GameObject* hips = Point(root, "Hips", {0, 0, 0});
  // AddHeadgear and AddFlag dereference this pointer, so AddBody has to run before them.
  health.hipsForDieScale = hips->transform();
  // Head and arm are looks only: the one body capsule takes every hit, which
  // keeps a thousand zombies cheap to simulate.
  auto* animator = root.GetComponent<Animator>();
  // Needs the Animator already on the root, because it is fetched with GetComponent above rather
  // than passed in.
  const ZombieLookParts look = BuildZombieLook(*hips, animator, kind.bodyColor, kind.gremlet, kind.gremlet);
  // For a gremlet isHaveHead is false although the head fields below are filled, and the early
  // return leaves its arm fields at their defaults.
  health.isHaveHead = !kind.gremlet;
  health.headObj = look.head;
  health.headPrefab = kLooseHeadTemplate;
  health.headSpawnPos = look.head->transform();
  if (kind.gremlet) return;
  health.isHaveArm = true;
  health.armObj = look.arm;
  health.armPrefab = kLooseArmTemplate;
  health.armSpawnPos = look.arm->transform();
}

/// A traffic cone in three looks, knocked off as a loose body at death.
void AddHeadgear(GameObject& root, ZombieHealth& health, const ZombieStages& hat) {
  // Hangs under the hips, so the holder and what is still on it shrink with them at death.
  GameObject* holder = Point(*health.hipsForDieScale->gameObject(), "HatHolder", {0, 1.8f, 0.05f});
  holder->AddComponent<ZombieHead>();
  GameObject* cone = root.world().CreateGameObject("Cone", holder->transform());
  cone->SetTag("Zombie");
  cone->SetLayer(root.layer());
  cone->AddComponent<SphereCollider>()->radius = 0.25f;
  auto* body = cone->AddComponent<Rigidbody>();
  // Kinematic while worn, so the cone rides along instead of falling; hatRigid hands the body to
  // ZombieHealth.
  body->isKinematic = true;
  body->mass = 0.5f;
  cone->AddComponent<LookEffect>();  // fades once knocked off
  health.isHaveHat = true;
  health.hatObjectHealth = hat.stageHealth;
  health.hatObject = cone;
  health.hatRigid = body;
  health.hatPosition = holder->transform();
  // Stages count upwards in condition: index 0 is the most battered look, index 2 the fresh one
  // that shows at first. The height factor goes 0.50, 0.58, 0.66. hatStats is filled in the same
  // order, which keeps its indices in step with stageHealth and stageColors.
  for (int i = 0; i < 3; ++i) {
    // A battered cone sits lower and squatter than a fresh one.
    GameObject* look = Part(*cone, "ConeStage" + std::to_string(i), TrafficConeMesh(root.world()), {0, -0.12f, 0},
                            {0.42f, 0.5f + 0.08f * static_cast<float>(i), 0.42f}, hat.stageColors[static_cast<size_t>(i)]);
    look->SetActive(i == 2);
    health.hatStats.push_back(look);
  }
}

/// A screen door held in front, on its own "Armour" collider.
void AddShield(GameObject& root, const std::string& kindName, const ZombieStages& shield, const Controllers& controllers,
               Animator* animator, ShambletZombie* behaviour) {
  GameObject* door = root.world().CreateGameObject("ScreenDoor", root.transform());
  door->SetTag("Armour");
  door->SetLayer(root.layer());
  door->transform()->SetLocalPosition({0, 1.0f, 0.55f});
  door->AddComponent<BoxCollider>()->size = {0.9f, 1.7f, 0.08f};
  auto* script = door->AddComponent<ScreenDoorScript>();
  script->armourStatsHP = shield.stageHealth;
  script->isNewspaper = shield.newspaper;
  script->shambletZombie = behaviour;
  script->standartZombieAnimator = controllers.plain;
  script->animator = animator;
  // Must be spelled exactly as in RegisterBrokenShield, which registers the template under the
  // same kind name and suffix.
  script->destroyArmourParticles = kindName + kBrokenShieldSuffix;
  // Here index 0 is the intact look and index 2 the worst one, whose colour RegisterBrokenShield
  // reuses. A hat's stages count the opposite way, so the starting index differs: 0 here, 2 there.
  for (int i = 0; i < 3; ++i) {
    GameObject* look = Part(*door, "DoorStage" + std::to_string(i), ScreenDoorMesh(root.world()), {0, 0, 0},
                            {0.9f, 1.7f, 0.08f}, shield.stageColors[static_cast<size_t>(i)]);
    look->SetTag("Armour");
    look->SetActive(i == 0);
    script->armourStats.push_back(look);
  }
}

void AddFlag(ZombieHealth& health, Color color, Animator* animator) {
  GameObject* flag = Point(*health.hipsForDieScale->gameObject(), "Flag", {-0.45f, 0.6f, 0.1f});
  World& w = flag->world();
  Part(*flag, "Pole", FlagPoleMesh(w), {0, 1.2f, 0}, {1.0f, 2.4f, 1.0f}, Color::white());
  GameObject* cloth = Part(*flag, "Cloth", FlagClothMesh(w), {0, 2.05f, -0.34f}, {0.04f, 0.55f, 0.65f}, color);
  // The banner flaps as its bearer walks.
  Animate(*cloth, animator, {Swing("", Vector3::up(), 9.0f, 2.0f)});
  health.isHaveFlag = true;
  health.flagObjectPos = flag->transform();
  health.flagObjectPrefab = kLooseFlagTemplate;
  health.flagObjectSpawnPos = flag->transform();
}

// Adds one of two attack scripts and stores it on the behaviour, which must exist already. A
// gremlet gets the blast script and the isGremletExploder mark, and its attackScript is not set
// here; the other kinds get ZombieAttackScript.
void AddAttack(GameObject& root, const ZombieKindData& kind, Animator* animator, ShambletZombie* behaviour,
               ZombieHealth* health, IsMinePottedPlantReward* reward) {
  if (kind.gremlet) {
    auto* blast = root.AddComponent<GremletAttackScript>();
    blast->animator = animator;
    blast->attackTriggers = ZombieAnim::kBlastInts;
    blast->isMinePottedPlantReward = reward;
    blast->zombieHealth = health;
    behaviour->isGremletExploder = true;
    behaviour->gremletAttackScript = blast;
    return;
  }
  auto* attack = root.AddComponent<ZombieAttackScript>();
  attack->attackRange = kind.attackRange;
  attack->attackDamage = kind.attackDamage;
  // The script's attackCooldown takes the length of the attack clip, while the pause between
  // attack starts goes to the behaviour in BuildZombie.
  attack->attackCooldown = kind.windUp;
  attack->attackTriggers = ZombieAnim::kAttackTriggers;
  attack->animator = animator;
  attack->zombieController = behaviour;
  attack->isMinePottedPlantReward = reward;
  behaviour->attackScript = attack;
}

// Health is made before the behaviour and the two point at each other, so health gets its pointer
// once the behaviour exists. Attack and gear come after both, as their helpers store pointers to
// them.
void BuildZombie(GameObject& root, const ZombieKindData& kind, const Controllers& controllers) {
  root.SetTag("Zombie");
  // Set before children are made: the helpers copy root.layer() into them.
  root.SetLayer(kZombieLayer);
  root.transform()->SetLocalScale(Vector3::one() * kind.scale);
  // Status tints and the dissolve of a death show through it.
  auto* look = root.AddComponent<LookEffect>();
  look->fadeColor = kAsh;
  look->fadeColorShare = 0.6f;
  AddNetworking(root);
  auto* reward = root.AddComponent<IsMinePottedPlantReward>();
  auto* animator = root.AddComponent<Animator>(controllers.own);
  auto* agent = root.AddComponent<NavMeshAgent>();
  // Scaled by hand, unlike the capsule: with a scale of 0.5 the agent gets radius 0.175 and height
  // 0.9.
  agent->radius = kBodyRadius * kind.scale;
  agent->height = kBodyHeight * kind.scale;
  agent->speed = kind.moveSpeed;

  auto* health = root.AddComponent<ZombieHealth>();
  health->maxHealth = kind.maxHealth;
  health->animator = animator;
  health->painTriggers = ZombieAnim::kPainTriggers;
  health->deathAnims = ZombieAnim::kDeathBools;
  health->isMinePottedPlantReward = reward;
  health->isGremlet = kind.gremlet;
  AddBody(root, *health, kind);

  auto* behaviour = root.AddComponent<ShambletZombie>();
  behaviour->moveSpeed = kind.moveSpeed;
  behaviour->maxMoveSpeed = kind.moveSpeed;
  behaviour->attackRange = kind.attackRange;
  behaviour->attackCooldown = kind.attackCooldown;
  behaviour->isHaveAngryTaunt = kind.angryTaunt;
  behaviour->isHaveSpawnAnim = !kind.gremlet;
  behaviour->spawnAnimations = ZombieAnim::kSpawnTriggers;
  behaviour->agent = agent;
  behaviour->animator = animator;
  behaviour->zombieHealth = health;
  health->shambletZombie = behaviour;
  AddAttack(root, kind, animator, behaviour, health, reward);
  if (kind.hat) AddHeadgear(root, *health, *kind.hat);
  if (kind.shield) AddShield(root, kind.templateName, *kind.shield, controllers, animator, behaviour);
  if (kind.flag) AddFlag(*health, *kind.flag, animator);
  root.AddComponent<ZombieActivator>();
  AddZombieMarker(root);
  AddZombieStatusEffects(root, kind.flag.has_value(), kind.gremlet, Layers::Mask(kZombieLayer));
  // No line here adds an ExplosionScript by name, so it is looked up after the helpers have run,
  // and a zombie without one is left as it is.
  if (auto* blast = root.GetComponent<ExplosionScript>()) blast->explosionEffect = kGremletBlastTemplate;
}

// The mesh is captured as a shared pointer and copied, not moved, into the part, so one mesh
// serves the parts built from a template and the function can run repeatedly.
void RegisterLoosePart(World& world, const char* name, std::shared_ptr<const Mesh> mesh, Vector3 scale, Color color) {
  world.RegisterTemplate(name, [mesh, scale, color](GameObject& root) {
    root.transform()->SetLocalScale(scale);
    root.AddComponent<MeshFilter>()->sharedMesh = mesh;
    root.AddComponent<MeshRenderer>()->color = color;
    root.AddComponent<BoxCollider>();
    root.AddComponent<Rigidbody>()->mass = 0.5f;
    // Loose parts are scenery: they lie a while, then fade and go.
    root.AddComponent<LookEffect>();
    FadeOutLook(&root, kLoosePartLifetime, kLoosePartFadeSeconds);
    root.world().Destroy(&root, kLoosePartLifetime);
  });
}

/// A burst of glowing particles under `root`, falling (or, below 0, rising) by `gravity`.
void Burst(GameObject& root, const std::string& name, int count, float seconds, float speed, float size, Color color,
           float gravity) {
  GameObject* g = root.world().CreateGameObject(name, root.transform());
  g->SetLayer(root.layer());
  // ParticleBurst takes its arguments in another order than Burst: seconds come before count.
  ParticleBurst(*g, color, seconds, count, speed, size)->main.gravityModifier = gravity;
}

/// The small zombie's blast: a fireball swelling and fading over half a
/// second, embers thrown out and smoke rising after them.
void RegisterBlast(World& world) {
  world.RegisterTemplate(kGremletBlastTemplate, [](GameObject& root) {
    GameObject* ball = ModelPart(root, "Fireball", FireballMesh(root.world()), {0.0f, 0.7f, 0.0f});
    ball->transform()->SetLocalScale(Vector3::one() * 4.2f);
    ball->GetComponent<MeshRenderer>()->unlit = true;
    auto* swell = ball->AddComponent<LookEffect>();
    swell->pulseSeconds = 0.6f;
    swell->pulseScaleFrom = 0.45f;
    swell->pulseScaleTo = 1.0f;
    swell->pulseAlphaTo = 0.0f;
    swell->Pulse();
    Burst(root, "Embers", 36, 0.8f, 7.5f, 0.32f, Color(1.0f, 0.62f, 0.18f), 0.9f);
    Burst(root, "Smoke", 14, 1.3f, 1.6f, 1.2f, Color(0.3f, 0.27f, 0.24f, 0.7f), -0.15f);
    root.world().Destroy(&root, kBlastSeconds);
  });
}

/// A broken shield falls forward off its bearer, lands flat and fades.
void RegisterBrokenShield(World& world, const std::string& kindName, const ZombieStages& shield) {
  // The colour is copied out because the function below runs later, when `shield` may be gone: it
  // refers into a list local to RegisterZombieTemplates.
  const Color battered = shield.stageColors[2];
  world.RegisterTemplate(kindName + kBrokenShieldSuffix, [battered](GameObject& root) {
    GameObject* door = ModelPart(root, "Door", ScreenDoorMesh(root.world()), {}, battered);
    door->transform()->SetLocalScale({0.9f, 1.7f, 0.08f});
    auto* look = root.AddComponent<LookEffect>();
    look->Fall({0.0f, 1.2f, 1.4f}, Vector3::right(), 82.0f, 0.93f);
    FadeOutLook(&root, kBrokenShieldSeconds, 0.8f);
    root.world().Destroy(&root, kBrokenShieldSeconds);
  });
}

}  // namespace

std::vector<std::string> ZombieSlotNames() {
  std::vector<std::string> names;
  for (const ZombieKindData& k : ZombieSlots()) names.push_back(k.templateName);
  return names;
}

// Loads the kinds once and registers from that copy, so a later edit of the file does not reach
// templates already registered.
std::vector<std::string> RegisterZombieTemplates(World& world, const std::string& dataPath) {
  RegisterLoosePart(world, kLooseArmTemplate, ZombieArmMesh(world), Vector3::one(), Color::white());
  RegisterLoosePart(world, kLooseHeadTemplate, ZombieHeadMesh(world), Vector3::one(), Color::white());
  RegisterLoosePart(world, kLooseFlagTemplate, FlagClothMesh(world), {0.05f, 0.55f, 0.65f}, Color(0.8f, 0.1f, 0.1f));
  RegisterBlast(world);
  const std::vector<ZombieKindData> kinds = LoadZombieKinds(dataPath, world.log());
  for (const ZombieKindData& kind : kinds) {
    if (kind.shield) RegisterBrokenShield(world, kind.templateName, *kind.shield);
  }
  // The list has to start with slot 0: its wind-up sets the attack length of the controller shared
  // as plain.
  const auto plain = MakeZombieController("Zombie", kinds[0].windUp, false);
  std::vector<std::string> names;
  for (const ZombieKindData& kind : kinds) {
    // Slot 0 reuses plain; the others get a controller with their own wind-up. Controllers are
    // made once here and shared by the zombies of a template, not made per zombie.
    Controllers controllers{plain, kind.slot == 0 ? plain : MakeZombieController(kind.templateName, kind.windUp, kind.gremlet)};
    // Captured by value: `kinds` and `controllers` are gone when the world calls this function
    // later, and the shared pointers keep the controllers alive.
    world.RegisterTemplate(kind.templateName, [kind, controllers](GameObject& root) {
      BuildZombie(root, kind, controllers);
    });
    names.push_back(kind.templateName);
  }
  return names;
}

std::vector<std::string> RegisterZombieTemplates(World& world) {
  return RegisterZombieTemplates(world, ContentDataPath("zombies/zombies.json"));
}

}  // namespace hw

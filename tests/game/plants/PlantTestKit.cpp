/*
 * Builds working plants, zombies, walls and seed inventories in code, so the plant tests need no
 * assets. A plant is put together by one routine, whether it is built directly for a single world
 * or registered as a template from which each client in a room makes its copy. That routine adds
 * the shared parts first, then the head and muzzle, and last the script for the chosen attack,
 * which needs the reward and muzzle made before it. The animator controller matters as much as the
 * components, because its clip events are what call the attack methods at fixed times.
 */
#include "tests/game/plants/PlantTestKit.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "game/accounts/PlantData.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/damage/ExplosionScript.h"
#include "game/damage/IceExplosionScript.h"
#include "game/plants/Dreadcap.h"
#include "game/plants/Glintsprout.h"
#include "game/plants/Pipwick.h"
#include "game/plants/PlantAttackController.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/RimecapScript.h"
#include "game/plants/ThwackleafMelee.h"
#include "game/plants/VaporcapShootScript.h"
#include "game/projectiles/PeaProjectile.h"
#include "net/views/NetworkView.h"

namespace hw::test {

// Makes one controller that covers the attack kinds. With attackIsBool, "Attack" is a bool that
// holds the blast plant in its wind-up; otherwise it is a trigger that starts a melee swing.
std::shared_ptr<AnimatorController> TestPlantController(bool attackIsBool) {
  auto c = AnimatorController::Create(attackIsBool ? "TestBlastPlant" : "TestPlant");
  for (const char* t : {"Shoot", "ShootFume", "Hit"}) c->AddTrigger(t);
  if (attackIsBool) c->AddBool("Attack");
  else c->AddTrigger("Attack");
  c->AddBool("IsTurning");
  c->AddBool("Dead");
  c->AddInt("Idle");
  c->AddState("Idle", AnimationClip::Create("PlantIdle", 1.0f, true));
  auto shoot = AnimationClip::Create("PlantShoot", 0.2f);
  shoot->AddEvent(kShotFrame, "OnShootEvent");
  // Two events on one frame let the same clip serve the pea shooter and the beam plant, each with
  // its own method.
  shoot->AddEvent(kShotFrame, "ShootLaser");
  c->AddState("Shoot", shoot);
  c->AddAnyStateTransition("Shoot").If("Shoot");
  c->AddTransition("Shoot", "Idle").ExitTime(1.0f);
  auto fume = AnimationClip::Create("PlantFume", 0.2f);
  fume->AddEvent(kShotFrame, "OnShootEvent");
  c->AddState("Fume", fume);
  c->AddAnyStateTransition("Fume").If("ShootFume");
  c->AddTransition("Fume", "Idle").ExitTime(1.0f);
  auto swing = AnimationClip::Create("PlantSwing", 0.4f);
  // The strike lands halfway through the 0.4 s swing, so a melee hit comes 0.2 s after the swing
  // begins.
  swing->AddEvent(0.2f, "OnThwackleafEvent");
  c->AddState("Swing", swing);
  // Left out for the blast plant, where the same parameter would otherwise pull it into a swing
  // instead of the wind-up.
  if (!attackIsBool) c->AddAnyStateTransition("Swing").If("Attack");
  c->AddTransition("Swing", "Idle").ExitTime(1.0f);
  auto windUp = AnimationClip::Create("PlantWindUp", 1.0f);
  // Sits at the very end of the 1.0 s clip, so the state must not be left early or the blast never
  // comes.
  windUp->AddEvent(1.0f, "DreadcapExplode");
  c->AddState("WindUp", windUp);
  if (attackIsBool) {
    c->AddTransition("Idle", "WindUp").If("Attack");
    // There is no exit time here: the plant stays in this state until its script clears the bool.
    c->AddTransition("WindUp", "Idle").IfNot("Attack");
  }
  auto gatling = AnimationClip::Create("PlantGatling", 0.3f, true);
  // The clip loops, so this event comes round each 0.3 s for as long as the "Idle" parameter stays
  // at 1.
  gatling->AddEvent(0.15f, "OnShootEvent");
  c->AddState("Gatling", gatling);
  c->AddTransition("Idle", "Gatling").Equals("Idle", 1);
  c->AddTransition("Gatling", "Idle").Equals("Idle", 0);
  return c;
}

void RegisterPlantParts(World& w) {
  // Called for each plant built and each template registered, so a second call in the same world
  // must do nothing. The pea stands for both templates, as they are registered together.
  if (w.HasTemplate(kTestPea)) return;
  w.RegisterTemplate(kTestPea, [](GameObject& root) {
    root.SetLayer(1);
    root.AddComponent<SphereCollider>()->radius = 0.1f;
    auto* body = root.AddComponent<Rigidbody>();
    body->useGravity = false;
    root.AddComponent<PeaProjectile>();
  });
  w.RegisterTemplate(kTestPot, [](GameObject& root) {
    root.SetTag("Pot");
    root.AddComponent<NetworkView>();
  });
}

namespace {

// Adds the controller and the one script that fits the attack. The rig must already hold the
// reward component, because the two blasts are given it here.
void AddAttack(GameObject& root, const PlantSetup& s, PlantRig& rig, Transform* firePoint) {
  auto* c = root.AddComponent<PlantAttackController>();
  c->attackType = s.attack;
  rig.controller = c;
  switch (s.attack) {
    case PlantAttackType::Pea: {
      auto* p = root.AddComponent<Pipwick>();
      p->peaProjectilePrefab = kTestPea;
      p->firePoint = firePoint;
      p->isTwinshot = s.twinshot;
      p->isGatling = s.gatling;
      break;
    }
    case PlantAttackType::Thwackleaf: root.AddComponent<ThwackleafMelee>(); break;
    case PlantAttackType::Dreadcap: {
      auto* blast = root.AddComponent<ExplosionScript>();
      blast->_explosionRadius = 7.0f;
      // Equal limits take the chance out of the damage, so tests can expect exactly 100 lost.
      blast->minDamage = blast->maxDamage = 100;
      blast->damageForZombies = true;
      blast->isPottedNPC = true;
      blast->isMinePottedPlantReward = rig.reward;
      root.AddComponent<Dreadcap>();
      break;
    }
    case PlantAttackType::Rimecap: {
      auto* ice = root.AddComponent<IceExplosionScript>();
      ice->_explosionRadius = 7.0f;
      // Equal limits again, for a fixed 50.
      ice->minDamageIce = ice->maxDamageIce = 50;
      ice->isMinePottedPlantReward = rig.reward;
      root.AddComponent<RimecapScript>();
      break;
    }
    case PlantAttackType::Glintsprout: {
      auto* g = root.AddComponent<Glintsprout>();
      g->firePoint = firePoint;
      break;
    }
    case PlantAttackType::Vaporcap: {
      auto* v = root.AddComponent<VaporcapShootScript>();
      v->firePoint = firePoint;
      v->fumeLayers = Layers::Mask(kTestZombieLayer);
      break;
    }
  }
}

// Wires a whole plant onto an empty root. The order counts: parts that others point to, such as
// the reward, animator and health, are made before the parts that receive them.
void AssemblePlant(GameObject& root, const PlantSetup& s) {
  World& w = root.world();
  RegisterPlantParts(w);
  root.SetTag("Plant");
  root.SetLayer(kTestPlantLayer);
  root.transform()->SetPosition(s.position);
  if (s.withNetworkView) root.AddComponent<NetworkView>();
  // Only carries pointers between the steps below and is dropped at the end; callers get theirs
  // from PlantRigOf.
  PlantRig rig;
  rig.reward = root.AddComponent<IsMinePottedPlantReward>();
  root.AddComponent<SphereCollider>()->radius = 0.4f;
  auto* animator = root.AddComponent<Animator>(TestPlantController(s.attack == PlantAttackType::Dreadcap));
  rig.health = root.AddComponent<PlantHealth>();
  rig.health->health = s.health;
  rig.health->potPrefab = kTestPot;
  rig.health->animator = animator;
  rig.health->takeDamageAnimString = {"Hit"};
  rig.health->dieAnimString = {"Dead"};
  rig.health->isMinePottedPlantReward = rig.reward;
  GameObject* head = w.CreateGameObject("Head", root.transform());
  head->transform()->SetLocalPosition({0.0f, 0.6f, 0.0f});
  // The muzzle hangs on the head, so turning the head swings it round. At rest it sits 0.6 m up
  // and 0.5 m ahead of the root.
  GameObject* muzzle = w.CreateGameObject("FirePoint", head->transform());
  muzzle->transform()->SetLocalPosition({0.0f, 0.0f, 0.5f});
  rig.behaviour = root.AddComponent<PlantBehaviour>();
  rig.behaviour->zombieMask = Layers::Mask(kTestZombieLayer);
  // Walls from BuildWall keep the layer they are created with, and it is through this mask that
  // they block the plant's view.
  rig.behaviour->obstacleMask = Layers::Mask(Layers::Default);
  rig.behaviour->horizontalPivot = head->transform();
  rig.behaviour->plantAnimator = animator;
  rig.behaviour->plantHealth = rig.health;
  rig.behaviour->isMinePottedPlantReward = rig.reward;
  AddAttack(root, s, rig, muzzle->transform());
  // Has to follow AddAttack, since the fume script does not exist before it.
  if (auto* fume = root.GetComponent<VaporcapShootScript>()) rig.health->vaporcapShootScript = fume;
}

}  // namespace

// Finds the parts again by type and by the child names given in AssemblePlant, so it also works on
// a copy made from a template. Renaming "Head" or "FirePoint" there would leave firePoint unset.
PlantRig PlantRigOf(GameObject* root) {
  PlantRig rig;
  rig.root = root;
  rig.behaviour = root->GetComponent<PlantBehaviour>();
  rig.health = root->GetComponent<PlantHealth>();
  rig.controller = root->GetComponent<PlantAttackController>();
  rig.reward = root->GetComponent<IsMinePottedPlantReward>();
  if (Transform* head = root->transform()->Find("Head")) rig.firePoint = head->Find("FirePoint");
  return rig;
}

PlantRig BuildPlant(World& w, const PlantSetup& setup) {
  GameObject* root = nullptr;
  {
    World::ConstructionScope scope(w);
    root = w.CreateGameObject("Plant");
    AssemblePlant(*root, setup);
  }
  return PlantRigOf(root);
}

// Takes the setup by value and the template keeps its own copy, so it can be used long after the
// caller's setup is gone. The network view is forced on, because room copies are found by view ID.
void RegisterPlantTemplate(World& w, const std::string& name, PlantSetup setup) {
  RegisterPlantParts(w);
  setup.withNetworkView = true;
  w.RegisterTemplate(name, [setup](GameObject& root) { AssemblePlant(root, setup); });
}

void AddZombieBody(GameObject& zombie) {
  zombie.SetLayer(kTestZombieLayer);
  auto* body = zombie.AddComponent<BoxCollider>();
  body->size = {0.8f, 2.0f, 0.8f};
  // Raised by half its height, so the box runs from the ground to 2 m and a level shot from the
  // 0.6 m muzzle meets it.
  body->center = {0.0f, 1.0f, 0.0f};
}

ZombieRig BuildTargetZombie(World& w, Vector3 at, float maxHealth) {
  ZombieRig rig = BuildZombie(w, {.kind = ZombieKind::HealthOnly, .position = at});
  AddZombieBody(*rig.root);
  // Set right after the build, before a frame has run; the tests then expect the current health to
  // start from this value.
  rig.health->maxHealth = maxHealth;
  return rig;
}

// The position is the centre of the box: a wall 4 m high placed at y = 0.5 reaches from -1.5 to
// 2.5.
GameObject* BuildWall(World& w, Vector3 at, Vector3 size) {
  GameObject* g = w.CreateGameObject("Wall");
  g->transform()->SetPosition(at);
  g->AddComponent<BoxCollider>()->size = size;
  return g;
}

// Entry i of the counts belongs to entry i of the templates, so both lists should have the same
// length and order.
PlantData& MakeSeedInventory(World& w, std::vector<std::string> templates, std::vector<int> counts) {
  GameObject* g = nullptr;
  PlantData* d = nullptr;
  {
    World::ConstructionScope scope(w);
    g = w.CreateGameObject("PlantData");
    d = g->AddComponent<PlantData>();
    d->plantPrefabs = std::move(templates);
  }
  d->plantCounts = std::move(counts);
  return *d;
}

}  // namespace hw::test

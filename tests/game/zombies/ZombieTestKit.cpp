/*
 * Builds zombies, targets and a floor in code for the tests. Assemble is the one place where a
 * zombie's parts are added and wired together: BuildZombie runs it at once inside a construction
 * scope, while RegisterZombieTemplate stores it in a template to run at instantiation. RigOf looks
 * the parts up on a finished root, so it serves zombies made either way. Both builders register
 * the loose-part templates first, because a zombie with an arm refers to one of them by name.
 */
#include "tests/game/zombies/ZombieTestKit.h"

#include "engine/anim/Animator.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/common/RewardEvents.h"
#include "game/damage/ExplosionScript.h"
#include "game/zombies/ScreenDoorScript.h"
#include "game/zombies/ZombieActivator.h"
#include "game/zombies/ZombieHead.h"
#include "net/views/NetworkView.h"

namespace hw::test {

// An empty name falls back to the tag, so such a target is found by CountNamed under its tag.
HitRecorder* AddTarget(World& w, const std::string& tag, Vector3 at, const std::string& name) {
  GameObject* g = w.CreateGameObject(name.empty() ? tag : name);
  g->SetTag(tag);
  g->transform()->SetPosition(at);
  return g->AddComponent<HitRecorder>();
}

std::shared_ptr<AnimatorController> TestZombieController() {
  auto c = AnimatorController::Create("TestZombie");
  // Only Attack and AngryTaunt drive a transition below. The other parameters are declared so that
  // they exist on the controller, but setting them changes no state here.
  for (const char* t : {"Attack", "Pain", "AngryTaunt", "Reset", "Spawn"}) c->AddTrigger(t);
  for (const char* b : {"Death1", "GetEaten"}) c->AddBool(b);
  c->AddInt("Blast");
  c->AddFloat("X");
  c->AddFloat("Y");
  c->AddState("Locomotion", AnimationClip::Create("Walk", 1.0f, true));
  auto attack = AnimationClip::Create("Attack", 1.0f);
  // The hit event falls halfway through the 1 s clip and EndAttack at its very end, so a test that
  // steps past kHitFrame but not past 1 s sees the hit without the end of the attack.
  attack->AddEvent(kHitFrame, "DealDamageEvent");
  attack->AddEvent(1.0f, "EndAttack");
  c->AddState("Attack", attack);
  c->AddAnyStateTransition("Attack").If("Attack");
  c->AddTransition("Attack", "Locomotion").ExitTime(1.0f);
  c->AddState(ShambletZombie::kTauntState, AnimationClip::Create("Taunt", kTestTauntLength));
  c->AddAnyStateTransition(ShambletZombie::kTauntState).If("AngryTaunt");
  c->AddTransition(ShambletZombie::kTauntState, "Locomotion").ExitTime(1.0f);
  return c;
}

void RegisterLooseParts(World& w) {
  for (const char* part : {"LooseArm", "LooseHead"}) {
    // Every build and template registration calls this, so parts the World already has are
    // skipped.
    if (w.HasTemplate(part)) continue;
    w.RegisterTemplate(part, [](GameObject& root) {
      root.AddComponent<SphereCollider>();
      root.AddComponent<Rigidbody>();
    });
  }
}

namespace {

// Each part is added before the ones that point to it: reward and animator before health, health
// before behaviour, behaviour before attack. A new part has to keep to that order or be linked
// back afterwards, as health->shambletZombie is.
void Assemble(GameObject& root, const ZombieSetup& setup) {
  World& w = root.world();
  root.SetTag("Zombie");
  root.transform()->SetPosition(setup.position);
  if (setup.withNetworkView) root.AddComponent<NetworkView>();
  // Without a reward this stays null and is handed on as null to the health, attack and blast
  // parts; `summoned` then has no effect, since the mark lives on the reward.
  IsMinePottedPlantReward* reward = setup.withReward ? root.AddComponent<IsMinePottedPlantReward>() : nullptr;
  if (reward && setup.summoned) {
    reward->isMyNPC = true;
    reward->idDealer = 77;
  }
  auto* animator = root.AddComponent<Animator>(TestZombieController());
  auto* health = root.AddComponent<ZombieHealth>();
  health->animator = animator;
  health->painTriggers = {"Pain"};
  health->deathAnims = {"Death1"};
  health->isMinePottedPlantReward = reward;
  GameObject* hips = w.CreateGameObject("Hips", root.transform());
  health->hipsForDieScale = hips->transform();
  health->isGremlet = setup.kind == ZombieKind::Gremlet;
  if (setup.withArm) {
    GameObject* arm = w.CreateGameObject("Arm", root.transform());
    health->isHaveArm = true;
    health->armObj = arm;
    health->armSpawnPos = arm->transform();
    health->armPrefab = "LooseArm";
  }
  if (setup.withHat) {
    GameObject* holder = w.CreateGameObject("HatHolder", root.transform());
    GameObject* hat = w.CreateGameObject("Hat", holder->transform());
    hat->AddComponent<SphereCollider>();
    auto* body = hat->AddComponent<Rigidbody>();
    // A kinematic body is not moved by gravity or forces, so the hat stays on its holder for as
    // long as this flag is set.
    body->isKinematic = true;
    health->isHaveHat = true;
    health->hatObjectHealth = setup.hatHealth;
    health->hatObject = hat;
    health->hatRigid = body;
    health->hatPosition = holder->transform();
    for (int i = 0; i < 3; ++i) {
      GameObject* stage = w.CreateGameObject("HatStage" + std::to_string(i), hat->transform());
      // Three stages are made and only the last, index 2, starts visible.
      stage->SetActive(i == 2);
      health->hatStats.push_back(stage);
    }
  }
  if (setup.withLoosePart) w.CreateGameObject("Holder", root.transform())->AddComponent<ZombieHead>();
  if (setup.withNewspaper) {
    GameObject* paper = w.CreateGameObject("Newspaper", root.transform());
    paper->SetTag("Armour");
    auto* shield = paper->AddComponent<ScreenDoorScript>();
    shield->isNewspaper = true;
    shield->armourStatsHP = {60.0f, 30.0f, 100.0f};
  }
  // A HealthOnly zombie ends here: it has no agent, behaviour or attack, RigOf leaves those
  // pointers null, and `withActivator` is ignored for it.
  if (setup.kind == ZombieKind::HealthOnly) return;
  auto* agent = root.AddComponent<NavMeshAgent>();
  auto* behaviour = root.AddComponent<ShambletZombie>();
  behaviour->agent = agent;
  behaviour->animator = animator;
  behaviour->zombieHealth = health;
  behaviour->isHaveAngryTaunt = true;
  // Health and behaviour point at each other, so this half of the link has to wait until the
  // behaviour exists.
  health->shambletZombie = behaviour;
  if (setup.kind == ZombieKind::Gremlet) {
    auto* gremlet = root.AddComponent<GremletAttackScript>();
    gremlet->animator = animator;
    gremlet->attackTriggers = {"Blast"};
    gremlet->isMinePottedPlantReward = reward;
    gremlet->zombieHealth = health;
    if (setup.blastDamage > 0.0f) {
      auto* blast = root.AddComponent<ExplosionScript>();
      blast->_explosionRadius = 5.0f;
      // Equal bounds leave the damage no spread, so a test can expect an exact figure. The cast
      // drops fractions: 40.9 becomes 40.
      blast->minDamage = blast->maxDamage = static_cast<int>(setup.blastDamage);
      blast->damageForZombiesPlayers = true;
      blast->damageForPlants = true;
      blast->isMinePottedPlantReward = reward;
    }
    behaviour->isGremletExploder = true;
    behaviour->gremletAttackScript = gremlet;
  } else {
    auto* attack = root.AddComponent<ZombieAttackScript>();
    attack->animator = animator;
    attack->attackTriggers = {"Attack"};
    attack->zombieController = behaviour;
    attack->isMinePottedPlantReward = reward;
    behaviour->attackScript = attack;
  }
  if (setup.withActivator) root.AddComponent<ZombieActivator>();
}

}  // namespace

// Expects a non-null root. Parts the zombie was built without come back as null, so check a
// pointer before using it on an unusual setup.
ZombieRig RigOf(GameObject* root) {
  ZombieRig rig;
  rig.root = root;
  rig.health = root->GetComponent<ZombieHealth>();
  rig.behaviour = root->GetComponent<ShambletZombie>();
  rig.attack = root->GetComponent<ZombieAttackScript>();
  rig.gremlet = root->GetComponent<GremletAttackScript>();
  rig.reward = root->GetComponent<IsMinePottedPlantReward>();
  if (rig.health) {
    for (auto& s : rig.health->hatStats) rig.hatStages.push_back(s.get());
  }
  return rig;
}

ZombieRig BuildZombie(World& w, const ZombieSetup& setup) {
  RegisterLooseParts(w);
  GameObject* root = nullptr;
  {
    // The inner block closes the scope as soon as every field is wired, before the parts are
    // looked up and handed to the test.
    World::ConstructionScope scope(w);
    root = w.CreateGameObject("Zombie");
    Assemble(*root, setup);
  }
  return RigOf(root);
}

// The setup is taken by value: the network view is forced on in this copy alone, and the template
// keeps its own copy for instantiations long after the caller's setup is gone.
void RegisterZombieTemplate(World& w, const std::string& name, ZombieSetup setup) {
  RegisterLooseParts(w);
  setup.withNetworkView = true;
  w.RegisterTemplate(name, [setup](GameObject& root) { Assemble(root, setup); });
}

void BuildFloor(World& w) {
  GameObject* g = w.CreateGameObject("Floor");
  g->isStatic = true;
  // A scale of 12 gives the 120 m side, which makes the unscaled plane 10 m wide.
  g->transform()->SetLocalScale({12.0f, 1.0f, 12.0f});
  g->AddComponent<MeshFilter>()->sharedMesh = Mesh::Plane(8);
  // Built last, once the floor has its static flag, scale and mesh.
  w.Local<NavMeshSystem>().Build();
}

RewardLog::RewardLog(World& w) {
  // The handler holds a pointer to this log and is not removed here, so the log must stay at its
  // address for as long as the World can raise rewards.
  w.Local<RewardEvents>().OnZombieDied.Add(
      [this](int coins, const std::string& text, int dealer) { entries.push_back({coins, text, dealer}); });
}

int CountNamed(World& w, const std::string& name) {
  int n = 0;
  w.ForEachObject([&](GameObject* g) {
    // An object whose destruction has been requested no longer counts, even if it has not been
    // removed yet.
    if (g->IsAlive() && !g->IsDestroyRequested() && g->name() == name) ++n;
  });
  return n;
}

}  // namespace hw::test

#include "content/zombies/ZombieAnimators.h"

#include "engine/anim/AnimatorController.h"

namespace hw {

namespace {
constexpr float kSpawnLength = 1.8f;
constexpr float kPainLength = 0.4f;
constexpr float kTauntLength = 3.8f;
constexpr float kDeathLength = 2.0f;
constexpr float kEatenLength = 0.5f;
constexpr float kBlastLength = 2.3f;

/// A transition that a dead zombie no longer takes.
AnimatorStateTransition& WhileAlive(AnimatorStateTransition& t) {
  for (const std::string& b : ZombieAnim::kDeathBools) t.IfNot(b);
  return t;
}

void AddReturning(AnimatorController& c, const std::string& state, std::shared_ptr<AnimationClip> clip) {
  c.AddState(state, std::move(clip));
  c.AddTransition(state, "Locomotion").ExitTime(1.0f);
}
}  // namespace

std::shared_ptr<AnimatorController> MakeZombieController(const std::string& name, float windUp, bool gremlet) {
  auto c = AnimatorController::Create(name);
  for (const auto& t : ZombieAnim::kAttackTriggers) c->AddTrigger(t);
  for (const auto& t : ZombieAnim::kPainTriggers) c->AddTrigger(t);
  for (const auto& t : ZombieAnim::kSpawnTriggers) c->AddTrigger(t);
  c->AddTrigger("AngryTaunt");
  c->AddTrigger("Reset");
  c->AddTrigger("DefendAttack");
  for (const auto& b : ZombieAnim::kDeathBools) c->AddBool(b);
  c->AddBool("GetEaten");
  for (const auto& i : ZombieAnim::kBlastInts) c->AddInt(i);
  c->AddFloat("X");
  c->AddFloat("Y");

  c->AddState("Locomotion", AnimationClip::Create("Locomotion", 1.0f, true));
  for (size_t i = 0; i < ZombieAnim::kAttackTriggers.size(); ++i) {
    const std::string& trigger = ZombieAnim::kAttackTriggers[i];
    auto clip = AnimationClip::Create(trigger, windUp);
    clip->AddEvent(windUp * ZombieAnim::kHitFrames[i], "DealDamageEvent");
    clip->AddEvent(windUp, "EndAttack");
    AddReturning(*c, trigger, clip);
    WhileAlive(c->AddAnyStateTransition(trigger).If(trigger));
  }
  AddReturning(*c, "Hit", AnimationClip::Create("Hit", kPainLength));
  for (const auto& t : ZombieAnim::kPainTriggers) WhileAlive(c->AddAnyStateTransition("Hit").If(t));
  AddReturning(*c, "Taunt", AnimationClip::Create("Taunt", kTauntLength));
  WhileAlive(c->AddAnyStateTransition("Taunt").If("AngryTaunt"));
  AddReturning(*c, "Defend", AnimationClip::Create("Defend", kPainLength));
  WhileAlive(c->AddAnyStateTransition("Defend").If("DefendAttack"));
  AddReturning(*c, "Spawn", AnimationClip::Create("Spawn", kSpawnLength));
  for (const auto& t : ZombieAnim::kSpawnTriggers) WhileAlive(c->AddAnyStateTransition("Spawn").If(t));
  for (const auto& b : ZombieAnim::kDeathBools) {
    c->AddState(b, AnimationClip::Create(b, kDeathLength));
    c->AddAnyStateTransition(b).If(b).canTransitionToSelf = false;
  }
  c->AddState("Eaten", AnimationClip::Create("Eaten", kEatenLength));
  WhileAlive(c->AddAnyStateTransition("Eaten").If("GetEaten")).canTransitionToSelf = false;
  if (gremlet) {
    c->AddState("Explode", AnimationClip::Create("Explode", kBlastLength));
    for (const auto& i : ZombieAnim::kBlastInts) WhileAlive(c->AddAnyStateTransition("Explode").Equals(i, 1)).canTransitionToSelf = false;
  }
  WhileAlive(c->AddAnyStateTransition("Locomotion").If("Reset"));
  return c;
}

std::vector<std::string> ZombieAnimatorParameters() {
  std::vector<std::string> names = {"X", "Y", "AngryTaunt", "Reset", "DefendAttack", "GetEaten"};
  for (const auto* list : {&ZombieAnim::kAttackTriggers, &ZombieAnim::kPainTriggers, &ZombieAnim::kSpawnTriggers,
                           &ZombieAnim::kDeathBools, &ZombieAnim::kBlastInts}) {
    names.insert(names.end(), list->begin(), list->end());
  }
  return names;
}

}  // namespace hw

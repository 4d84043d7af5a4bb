/*
 * Builds the zombies' state machine from the name lists in ZombieAnim. Parameters are added first,
 * then states with the any-state transitions that react to them. Short actions go back to
 * Locomotion by themselves, while death, being eaten and the blast hold their state until another
 * transition fires. ZombieAnimatorParameters repeats the parameter names by hand, so a new
 * parameter must be added in both functions.
 */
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

// Exit time 1.0 lets the whole clip play before Locomotion takes over, so the clip's length is
// also how long the action lasts.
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
  // Deaths come first among the any-state transitions so that they win; a dying
  // zombie gets no further attack, pain or taunt triggers.
  for (const auto& b : ZombieAnim::kDeathBools) {
    c->AddState(b, AnimationClip::Create(b, kDeathLength));
    // The bool stays true after the zombie falls, so without this the state would keep entering
    // itself and restart the pose. Set one death bool at a time, since each death state can still
    // be left for the other.
    c->AddAnyStateTransition(b).If(b).canTransitionToSelf = false;
  }
  for (size_t i = 0; i < ZombieAnim::kAttackTriggers.size(); ++i) {
    const std::string& trigger = ZombieAnim::kAttackTriggers[i];
    auto clip = AnimationClip::Create(trigger, windUp);
    // With a windUp of 2 seconds, Attack1 deals its damage at 0.9 and Attack2 at 1.2. kHitFrames
    // is a plain array read by the same index, so each attack trigger needs an entry there.
    clip->AddEvent(windUp * ZombieAnim::kHitFrames[i], "DealDamageEvent");
    clip->AddEvent(windUp, "EndAttack");
    AddReturning(*c, trigger, clip);
    c->AddAnyStateTransition(trigger).If(trigger);
  }
  AddReturning(*c, "Hit", AnimationClip::Create("Hit", kPainLength));
  // Both pain triggers lead to the one Hit state.
  for (const auto& t : ZombieAnim::kPainTriggers) c->AddAnyStateTransition("Hit").If(t);
  AddReturning(*c, "Taunt", AnimationClip::Create("Taunt", kTauntLength));
  c->AddAnyStateTransition("Taunt").If("AngryTaunt");
  AddReturning(*c, "Defend", AnimationClip::Create("Defend", kPainLength));
  c->AddAnyStateTransition("Defend").If("DefendAttack");
  AddReturning(*c, "Spawn", AnimationClip::Create("Spawn", kSpawnLength));
  for (const auto& t : ZombieAnim::kSpawnTriggers) c->AddAnyStateTransition("Spawn").If(t);
  c->AddState("Eaten", AnimationClip::Create("Eaten", kEatenLength));
  c->AddAnyStateTransition("Eaten").If("GetEaten").canTransitionToSelf = false;
  if (gremlet) {
    c->AddState("Explode", AnimationClip::Create("Explode", kBlastLength));
    // Only gremlets get this state, but the Explode parameter exists on every controller, so the
    // parameter list is the same for all kinds.
    for (const auto& i : ZombieAnim::kBlastInts) c->AddAnyStateTransition("Explode").Equals(i, 1).canTransitionToSelf = false;
  }
  // The way out of the states that have no exit of their own. Clear the death, GetEaten and
  // Explode values as well, or their transitions will fire again from Locomotion.
  c->AddAnyStateTransition("Locomotion").If("Reset");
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

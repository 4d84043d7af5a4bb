/*
 * Builds the state machine that turns movement and weapon signals into clips and clip events. The
 * base layer handles the legs and the upper layer the weapon, so a hero can run and shoot at once.
 * Parameters are matched by name, so the list at the end must stay in step with the declarations
 * in the controller.
 */
#include "content/heroes/HeroAnimator.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"

namespace hw {

namespace {
constexpr float kStrideLength = 0.8f;  ///< One locomotion loop: two footsteps.
constexpr float kTurnLength = 0.4f;
constexpr float kBlend = 0.1f;
}  // namespace

std::shared_ptr<AnimatorController> MakeHeroController(const std::string& name, const HeroAnimationData& timing) {
  auto c = AnimatorController::Create(name);
  c->AddBool("IsGround", true);
  c->AddFloat("VVelocity");
  c->AddFloat("X");
  c->AddFloat("Y");
  c->AddTrigger("Turn");
  c->AddTrigger("Shoot");
  c->AddTrigger("Recharge");
  c->AddBool("IsAim");
  c->AddInt("Idle");

  auto stride = AnimationClip::Create("Locomotion", kStrideLength, true);
  // Steps fall at 0.2 s and 0.6 s of the 0.8 s loop, so the gap is 0.4 s across the loop's seam
  // too.
  stride->AddEvent(kStrideLength * 0.25f, HeroAnim::kFootstepEvent);
  stride->AddEvent(kStrideLength * 0.75f, HeroAnim::kFootstepEvent);
  c->AddState("Locomotion", stride);
  c->AddState("Airborne", AnimationClip::Create("Airborne", 1.0f, true));
  c->AddState("Turn", AnimationClip::Create("Turn", kTurnLength));
  c->AddTransition("Locomotion", "Airborne").IfNot("IsGround").Duration(kBlend);
  c->AddTransition("Airborne", "Locomotion").If("IsGround").Duration(kBlend);
  c->AddTransition("Locomotion", "Turn").If("Turn");
  c->AddTransition("Turn", "Locomotion").ExitTime(1.0f).Duration(kBlend);

  c->AddLayer("UpperBody");
  // The constant is 1, which fits only while this is the first layer added after the base.
  constexpr int upper = HeroAnim::kUpperBodyLayer;
  c->AddState("Ready", nullptr, upper);
  auto shot = AnimationClip::Create("Shoot", timing.shootLength);
  shot->AddEvent(timing.fireEventTime, HeroAnim::kFireEvent);
  c->AddState("Shoot", shot, upper);
  c->AddState("Recharge", AnimationClip::Create("Recharge", timing.reloadLength), upper);
  // Every accepted shot restarts the clip, so a burst fires once per trigger.
  c->AddAnyStateTransition("Shoot", upper).If("Shoot");
  // Unlike a shot, a repeated reload trigger must not restart the clip already running.
  c->AddAnyStateTransition("Recharge", upper).If("Recharge").canTransitionToSelf = false;
  c->AddTransition("Shoot", "Ready", upper).ExitTime(1.0f);
  c->AddTransition("Recharge", "Ready", upper).ExitTime(1.0f);
  return c;
}

std::vector<std::string> HeroAnimatorParameters() {
  return {"IsGround", "VVelocity", "X", "Y", "IsAim", "Idle", "Turn", "Shoot", "Recharge"};
}

}  // namespace hw

/*
 * Turns an animator's current layer states into one extra matrix for a model part. The
 * parameterless Pose() reads at most four layers and passes them to the overload, which walks the
 * rules in order, lets the first match on a layer claim it, and multiplies in the matrix Evaluate
 * returns. No result is kept between calls, so the pose depends just on the rules, the states and
 * the scaling parameters.
 */
#include "engine/mesh/PartMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/math/Mathf.h"

namespace hw {

namespace {

float Wave(const MotionRule& rule, float t) { return std::sin(2.0f * Mathf::PI * (rule.cycles * t + rule.phase)); }

float SmoothStep(float x) {
  x = Mathf::Clamp01(x);
  // Eases in and out: 0.25 gives 0.0625 x 2.5 = 0.156, and 0.5 gives 0.5.
  return x * x * (3.0f - 2.0f * x);
}

}  // namespace

Matrix4x4 PartMotion::Evaluate(const MotionRule& rule, float normalizedTime, float scale) {
  const float a = rule.amplitude * scale;
  switch (rule.shape) {
    case MotionShape::Swing:
      return Matrix4x4::TRS({}, Quaternion::AngleAxis(a * Wave(rule, normalizedTime), rule.axis), Vector3::one());
    case MotionShape::Bob:
      return Matrix4x4::TRS(rule.axis * (a * std::fabs(Wave(rule, normalizedTime))), Quaternion::identity(), Vector3::one());
    case MotionShape::Hold: {
      // With an ease of 0.3, time 0.15 gives half the angle and 0.3 the full one; an ease of 0
      // skips the division and poses at once.
      const float share = rule.ease > 0.0f ? SmoothStep(normalizedTime / rule.ease) : 1.0f;
      return Matrix4x4::TRS({}, Quaternion::AngleAxis(a * share, rule.axis), Vector3::one());
    }
    case MotionShape::Sink: {
      const float progress = SmoothStep(std::min(normalizedTime, 1.0f));
      return Matrix4x4::TRS(rule.axis * (a * progress), Quaternion::AngleAxis(rule.tilt * progress, Vector3::right()),
                            Vector3::one());
    }
  }
  return Matrix4x4::identity();
}

Matrix4x4 PartMotion::Pose() const {
  if (!animator || !animator->hasController()) return Matrix4x4::identity();
  constexpr int kMaxLayers = 4;
  AnimatorStateInfo states[kMaxLayers];
  const int layers = std::min(animator->layerCount(), kMaxLayers);
  for (int l = 0; l < layers; ++l) states[l] = animator->GetCurrentAnimatorStateInfo(l);
  return Pose(states, layers);
}

Matrix4x4 PartMotion::Pose(const AnimatorStateInfo* states, int layers) const {
  Matrix4x4 pose = Matrix4x4::identity();
  if (!animator || !states) return pose;
  unsigned matchedLayers = 0;  // one bit per layer that a rule has already posed
  for (const MotionRule& rule : rules) {
    // The limit of 31 keeps the shift below inside the mask, as a caller may pass more layers than
    // Pose() does.
    if (rule.layer < 0 || rule.layer >= layers || rule.layer >= 31) continue;
    if (matchedLayers & (1u << rule.layer)) continue;
    const AnimatorStateInfo& info = states[rule.layer];
    // A rule that fails here leaves its layer unclaimed, so a later rule can still pose it.
    if (!rule.state.empty() && !info.IsName(rule.state)) continue;
    matchedLayers |= 1u << rule.layer;
    // Looping clips wave on; one-shot states hold their last pose.
    const float t = info.loop ? info.normalizedTime - std::floor(info.normalizedTime) : std::min(info.normalizedTime, 1.0f);
    float scale = 1.0f;
    if (!rule.scaleBy.empty()) scale = Mathf::Clamp01(std::fabs(animator->GetFloat(rule.scaleBy)));
    pose = pose * Evaluate(rule, t, scale);
  }
  return pose;
}

}  // namespace hw

#pragma once
// How one part of a model moves with its animator's states: a leg swinging in
// the walk, an arm raised in the attack, the body sinking in a death. The
// window applies the pose when it draws, on top of the part's own transform
// (children follow); the simulation never sees it, so a thousand zombies cost
// a headless run nothing and a match stays the same match.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace hw {

class Animator;
struct AnimatorStateInfo;

enum class MotionShape {
  Swing,  ///< Rotation about `axis` by sin(2 pi (cycles t + phase)) x amplitude degrees.
  Bob,    ///< Offset along `axis` by |sin| of the same wave x amplitude metres.
  Hold,   ///< Rotation about `axis` by amplitude degrees, eased in over the first `ease` of the state.
  Sink,   ///< Offset along `axis` by amplitude metres x the state's progress (deaths), falling by `tilt` degrees about x.
};

struct MotionRule {
  std::string state;       ///< Animator state name (short or "Layer.State"); empty: every state.
  int layer = 0;
  MotionShape shape = MotionShape::Swing;
  Vector3 axis{1.0f, 0.0f, 0.0f};
  float amplitude = 0.0f;
  float cycles = 1.0f;     ///< Waves per loop of the state's clip.
  float phase = 0.0f;      ///< In waves (0.5: opposite leg).
  float ease = 0.3f;       ///< Hold: share of the state to reach the pose.
  float tilt = 0.0f;       ///< Sink: degrees of fall about the part's x (positive: forward).
  std::string scaleBy;     ///< A float parameter (|value| clamped to 0..1) scaling the amplitude; empty: none.
};

class PartMotion final : public Component {
 public:
  Ref<Animator> animator;
  std::vector<MotionRule> rules;  ///< The first rule whose state plays wins per layer; rules of different layers add up.

  /// The part's extra local transform for the animator's current states (identity without an animator).
  Matrix4x4 Pose() const;
  /// The same from states already read: `states[layer]` for each of `layers` layers
  /// (a drawer reads an animator once for all its parts).
  Matrix4x4 Pose(const AnimatorStateInfo* states, int layers) const;
  /// One rule at `normalizedTime` of its state, with `scale` from its parameter.
  static Matrix4x4 Evaluate(const MotionRule& rule, float normalizedTime, float scale);
};

}  // namespace hw

#pragma once
// Inverse kinematics as state: goals, weights and a look-at target that
// components set in the animator's IK pass. There is no skeleton solve here;
// the window reads the goals when it poses a model.
#include "engine/math/Quaternion.h"

namespace hw {

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
inline constexpr int kAvatarIKGoalCount = 4;

/// The bones a content template may map onto its own transforms.
enum class HumanBodyBones {
  Hips = 0, LeftUpperLeg, RightUpperLeg, LeftLowerLeg, RightLowerLeg, LeftFoot, RightFoot,
  Spine, Chest, Neck, Head, LeftShoulder, RightShoulder, LeftUpperArm, RightUpperArm,
  LeftLowerArm, RightLowerArm, LeftHand, RightHand, LastBone
};
inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

struct IKGoalState {
  Vector3 position;
  Quaternion rotation;
  float positionWeight = 0.0f;  ///< [Limit: 0..1]
  float rotationWeight = 0.0f;  ///< [Limit: 0..1]
};

struct LookAtState {
  Vector3 position;
  float weight = 0.0f;      ///< [Limit: 0..1]
  float bodyWeight = 0.0f;  ///< [Limit: 0..1]
  float headWeight = 1.0f;  ///< [Limit: 0..1]
  float eyesWeight = 0.0f;  ///< [Limit: 0..1]
  float clampWeight = 0.5f; ///< [Limit: 0..1]
};

/// Implemented by components that take part in the IK pass of an Animator on their object.
class IAnimatorIKHandler {
 public:
  virtual ~IAnimatorIKHandler() = default;
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

}  // namespace hw

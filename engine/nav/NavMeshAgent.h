#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMeshPath.h"

namespace hw {

class NavMeshCrowd;
class NavMeshSystem;

/// Walks its object along the World's navigation mesh (see NavMeshSystem). The
/// agent joins the crowd when it is enabled and stands on the mesh, and leaves
/// it when disabled or destroyed. Settings are plain fields read every frame;
/// what the crowd owns is read through getters, and changed through setters
/// and methods, in the engine's usual get/Set style.
class NavMeshAgent final : public Component {
 public:
  float speed = 3.5f;             ///< Top speed along the path, m/s. [Limit: >= 0]
  float acceleration = 8.0f;      ///< Speeding up and braking, m/s². [Limit: >= 0]
  float angularSpeed = 120.0f;    ///< How fast the body turns to face its motion, degrees/s. [Limit: >= 0]
  float stoppingDistance = 0.0f;  ///< Stops this far along the path short of the destination, m. [Limit: >= 0]
  float radius = 0.5f;            ///< Kept apart from other agents by this, m. [Limit: > 0]
  float height = 2.0f;            ///< m. [Limit: > 0]
  bool autoBraking = true;        ///< Slow down so as to stop at the stopping distance rather than overshoot it.
  bool updateRotation = true;     ///< Turn the transform towards the motion; off when other code turns the body.
  bool updatePosition = true;     ///< Move the transform; off to only simulate (see nextPosition()).
  bool isStopped = false;         ///< Brakes to a halt and holds, keeping the path; clear it to walk on.

  /// Asks for a path to the mesh point nearest `target`. False, with a warning,
  /// when the agent is disabled or off the mesh, or when there is no mesh.
  bool SetDestination(Vector3 target);
  /// The mesh point being walked to; the agent's own position without a path.
  Vector3 destination() const;
  void ResetPath();
  bool hasPath() const;
  /// True from SetDestination until the crowd has computed the path.
  bool pathPending() const;
  NavMeshPathStatus pathStatus() const;
  /// Length of the path still to walk; infinity while the path is pending, 0 without one.
  float remainingDistance() const;
  Vector3 velocity() const;
  /// Overrides the current velocity; steering takes over again from the next frame.
  void SetVelocity(Vector3 v);
  /// Where steering wants to go, avoidance included.
  Vector3 desiredVelocity() const;
  bool isOnNavMesh() const;
  /// Moves the agent to the mesh point near `position` and drops its path.
  /// False, leaving the agent as it was, when no mesh point is near.
  bool Warp(Vector3 position);
  /// The simulated position: where the transform is put when updatePosition is on.
  Vector3 nextPosition() const;
  /// The next corner of the path being steered for.
  Vector3 steeringTarget() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavMeshCrowd;
  NavMeshCrowd* crowd() const;  ///< Null while not registered.

  NavMeshSystem* system_ = nullptr;
  bool registered_ = false;
  int crowdIndex_ = -1;           ///< Slot in the Detour crowd; -1 while off the mesh.
  bool hasDestination_ = false;
  Vector3 destination_;
  Vector3 requestedTarget_;       ///< The point SetDestination was last given, before snapping to the mesh.
  bool transformSynced_ = false;  ///< The transform sits where the crowd last put it.
  Vector3 writtenPosition_;       ///< Where the crowd last put the transform.
};

}  // namespace hw

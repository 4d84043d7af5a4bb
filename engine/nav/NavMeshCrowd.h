#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/nav/DetourHandles.h"
#include "engine/nav/NavMeshPath.h"

namespace hw {

class Log;
class NavMeshAgent;
class NavMeshQuery;
class StateHasher;

/// The Detour crowd behind the World's NavMeshAgents: places them on the mesh,
/// steers them each frame and writes the results back to their transforms.
/// Agents are kept in the order they were enabled, which is the order every
/// pass visits them in.
class NavMeshCrowd {
 public:
  NavMeshCrowd(Log& log, float agentRadius);
  ~NavMeshCrowd();
  NavMeshCrowd(const NavMeshCrowd&) = delete;
  NavMeshCrowd& operator=(const NavMeshCrowd&) = delete;

  /// Moves every agent onto a new mesh (null for none), keeping positions and destinations where the mesh allows.
  void Attach(dtNavMesh* mesh, NavMeshQuery* query, float agentRadius);
  /// Without `placeNow` the agent waits off the mesh for the next Attach.
  void Register(NavMeshAgent& a, bool placeNow);
  void Unregister(NavMeshAgent& a);
  void Step(float deltaTime);

  bool SetDestination(NavMeshAgent& a, Vector3 target);
  void ResetPath(NavMeshAgent& a);
  bool Warp(NavMeshAgent& a, Vector3 position);
  void SetVelocity(NavMeshAgent& a, Vector3 v);

  /// The agent's Detour state, or null while it is off the mesh.
  const dtCrowdAgent* StateOf(const NavMeshAgent& a) const;
  bool PathPending(const NavMeshAgent& a) const;
  bool HasPath(const NavMeshAgent& a) const;
  NavMeshPathStatus PathStatus(const NavMeshAgent& a) const;
  float RemainingDistance(const NavMeshAgent& a) const;
  Vector3 SteeringTarget(const NavMeshAgent& a) const;

  int agentCount() const { return static_cast<int>(agents_.size()); }
  int capacity() const { return capacity_; }
  void HashState(StateHasher& h) const;

 private:
  struct Saved {
    NavMeshAgent* agent;
    bool placed;
    Vector3 position;
    Vector3 velocity;
  };
  void CreateCrowd(int capacity);
  std::vector<Saved> Snapshot() const;
  void Restore(const std::vector<Saved>& saved, bool retryOffMesh);
  void Grow();
  bool Place(NavMeshAgent& a, Vector3 at);
  bool Request(NavMeshAgent& a, Vector3 target);
  void Remove(NavMeshAgent& a);
  void Relocate(NavMeshAgent& a, Vector3 at);
  void FollowExternalMove(NavMeshAgent& a);
  void PushParameters(NavMeshAgent& a);
  void PullState(NavMeshAgent& a, float deltaTime);
  void PutTransform(NavMeshAgent& a, Vector3 position);
  void WarnOffMesh(const NavMeshAgent& a) const;

  Log& log_;
  float agentRadius_;
  dtNavMesh* mesh_ = nullptr;
  NavMeshQuery* query_ = nullptr;
  nav::CrowdHandle crowd_;
  int capacity_;
  std::vector<NavMeshAgent*> agents_;
  std::uint64_t stepCount_ = 0;  ///< Crowd steps taken; spreads time-sliced work over the agents.
};

}  // namespace hw

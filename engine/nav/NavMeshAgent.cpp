/*
 * Forwards an agent's calls to the crowd that simulates it. OnEnable joins the World's
 * NavMeshSystem and OnDisable leaves it; in between, the path and motion calls go through crowd(),
 * which first has the system finish a pending build. Position and velocities are read straight
 * from the Detour agent, and an agent without one gets a neutral answer, such as zero velocity or
 * its transform's position.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshCrowd.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/nav/NavVector.h"

namespace hw {

void NavMeshAgent::OnEnable() {
  system_ = &world().Local<NavMeshSystem>();
  // Joining does not build a pending mesh: during a scene load the build
  // follows once every object of the scene exists, and places the agent then.
  system_->Join(*this);
}

void NavMeshAgent::OnDisable() {
  if (system_) system_->Leave(*this);
}

// Even the const getters can set off a build here, and a build may place agents. Callers therefore
// fetch the crowd before they look at crowdIndex_ or hasDestination_.
NavMeshCrowd* NavMeshAgent::crowd() const {
  if (!system_ || !registered_) return nullptr;
  system_->EnsureBuilt();
  return &system_->crowd();
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  NavMeshCrowd* c = crowd();
  // A registered agent can still have no slot, when no mesh point was near enough to place it.
  if (!c || crowdIndex_ < 0) {
    log().Warning("SetDestination can only be called on an active agent that has been placed on a NavMesh");
    return false;
  }
  return c->SetDestination(*this, target);
}

Vector3 NavMeshAgent::destination() const {
  NavMeshCrowd* c = crowd();
  return c && hasDestination_ ? destination_ : nextPosition();
}

void NavMeshAgent::ResetPath() {
  if (NavMeshCrowd* c = crowd()) c->ResetPath(*this);
}

bool NavMeshAgent::hasPath() const {
  NavMeshCrowd* c = crowd();
  return c && c->HasPath(*this);
}

bool NavMeshAgent::pathPending() const {
  NavMeshCrowd* c = crowd();
  return c && c->PathPending(*this);
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  NavMeshCrowd* c = crowd();
  return c ? c->PathStatus(*this) : NavMeshPathStatus::PathInvalid;
}

float NavMeshAgent::remainingDistance() const {
  NavMeshCrowd* c = crowd();
  return c ? c->RemainingDistance(*this) : 0.0f;
}

Vector3 NavMeshAgent::velocity() const {
  NavMeshCrowd* c = crowd();
  const dtCrowdAgent* ag = c ? c->StateOf(*this) : nullptr;
  // This is the velocity the agent actually moves with; desiredVelocity() reads nvel, what
  // avoidance chose before the acceleration limit is applied.
  return ag ? nav::FromDetour(ag->vel) : Vector3::zero();
}

void NavMeshAgent::SetVelocity(Vector3 v) {
  if (NavMeshCrowd* c = crowd()) c->SetVelocity(*this, v);
}

Vector3 NavMeshAgent::desiredVelocity() const {
  NavMeshCrowd* c = crowd();
  const dtCrowdAgent* ag = c ? c->StateOf(*this) : nullptr;
  return ag ? nav::FromDetour(ag->nvel) : Vector3::zero();
}

bool NavMeshAgent::isOnNavMesh() const {
  NavMeshCrowd* c = crowd();
  return c && c->StateOf(*this) != nullptr;
}

bool NavMeshAgent::Warp(Vector3 position) {
  NavMeshCrowd* c = crowd();
  return c && c->Warp(*this, position);
}

Vector3 NavMeshAgent::nextPosition() const {
  NavMeshCrowd* c = crowd();
  const dtCrowdAgent* ag = c ? c->StateOf(*this) : nullptr;
  // Off the mesh there is no simulated position, so the transform stands in for it.
  return ag ? nav::FromDetour(ag->npos) : transform()->position();
}

Vector3 NavMeshAgent::steeringTarget() const {
  NavMeshCrowd* c = crowd();
  return c ? c->SteeringTarget(*this) : transform()->position();
}

}  // namespace hw

#include "engine/nav/NavMeshCrowd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshQuery.h"
#include "engine/nav/NavVector.h"

namespace hw {

namespace {

constexpr int kInitialCapacity = 64;
/// Within this of its stopping distance an agent counts as arrived. The crowd
/// slows agents down near the goal by itself, so without a tolerance the last
/// centimetres would take seconds.
constexpr float kArrivalTolerance = 0.05f;
constexpr float kMovedSqr = 1e-6f;        ///< A transform moved by more than 1 mm was moved by someone else.
constexpr float kTurnMinSpeedSqr = 1e-4f;
constexpr float kMinRadius = 0.01f;
constexpr float kMinHeight = 0.01f;
/// Neighbours and walls within 2 m of a 0.5 m agent count. In a dense crowd the
/// six nearest agents (all the crowd keeps) stand well inside that, and the
/// neighbour look-up costs in proportion to the area searched.
constexpr float kCollisionRangeRadii = 4.0f;
constexpr float kPathOptimisationRadii = 30.0f;
constexpr float kSeparationWeight = 2.0f;
constexpr unsigned char kAvoidanceType = 0;
constexpr unsigned char kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                                       DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
/// Each agent looks for a shortcut past its next corner one frame in this many,
/// its turn set by its crowd slot: the look is a ray cast along the path, and a
/// shortcut found a few frames later costs nothing visible.
constexpr int kVisibilityOptimisationFrames = 4;

float AtLeast(float v, float lo) { return std::isfinite(v) ? std::max(v, lo) : lo; }
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool IsPending(unsigned char targetState) {
  return targetState == DT_CROWDAGENT_TARGET_REQUESTING || targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

/// Path length left through the crowd's next corners; infinity when the path goes on past them.
float DistanceThroughCorners(const dtCrowdAgent& ag) {
  if (ag.ncorners == 0) return 0.0f;
  if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return kInfinity;
  float d = 0.0f;
  Vector3 at = nav::FromDetour(ag.npos);
  for (int i = 0; i < ag.ncorners; ++i) {
    const Vector3 c = nav::FromDetour(&ag.cornerVerts[i * 3]);
    d += Vector3::Distance(at, c);
    at = c;
  }
  return d;
}

/// Top speed allowed this frame: zero when stopped or arrived, and with
/// autoBraking no faster than lets the agent brake to a halt at its stopping distance.
float AllowedSpeed(const NavMeshAgent& a, const dtCrowdAgent& ag) {
  const float top = AtLeast(a.speed, 0.0f);
  if (a.isStopped) return 0.0f;
  float toGoal = kInfinity;
  if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) toGoal = DistanceThroughCorners(ag);
  // A new request still has the old path's corners. The straight line to the
  // new goal is never longer than the path, so braking by it is never late:
  // an agent asked again and again for the goal it stands at keeps standing.
  else if (IsPending(ag.targetState)) toGoal = Vector3::Distance(nav::FromDetour(ag.npos), nav::FromDetour(ag.targetPos));
  else return top;
  const float left = toGoal - AtLeast(a.stoppingDistance, 0.0f);
  if (left <= kArrivalTolerance) return 0.0f;
  if (!a.autoBraking) return top;
  return std::min(top, std::sqrt(2.0f * AtLeast(a.acceleration, 0.0f) * left));
}

bool KeepsTarget(unsigned char targetState) {
  return targetState == DT_CROWDAGENT_TARGET_VALID || IsPending(targetState);
}

dtCrowdAgentParams ParametersOf(const NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  p.radius = AtLeast(a.radius, kMinRadius);
  p.height = AtLeast(a.height, kMinHeight);
  p.maxAcceleration = AtLeast(a.acceleration, 0.0f);
  p.maxSpeed = AtLeast(a.speed, 0.0f);
  p.collisionQueryRange = p.radius * kCollisionRangeRadii;
  p.pathOptimizationRange = p.radius * kPathOptimisationRadii;
  p.separationWeight = kSeparationWeight;
  p.updateFlags = kUpdateFlags;
  p.obstacleAvoidanceType = kAvoidanceType;
  p.queryFilterType = 0;
  p.userData = nullptr;
  return p;
}

void Turn(NavMeshAgent& a, Vector3 velocity, float deltaTime) {
  const Vector3 flat{velocity.x, 0.0f, velocity.z};
  if (flat.sqrMagnitude() < kTurnMinSpeedSqr) return;
  Transform* t = a.transform();
  const float maxDegrees = AtLeast(a.angularSpeed, 0.0f) * deltaTime;
  t->SetRotation(Quaternion::RotateTowards(t->rotation(), Quaternion::LookRotation(flat), maxDegrees));
}

}  // namespace

NavMeshCrowd::NavMeshCrowd(Log& log, float agentRadius)
    : log_(log), agentRadius_(agentRadius), capacity_(kInitialCapacity) {}

NavMeshCrowd::~NavMeshCrowd() = default;

// ---------------------------------------------------------------- the crowd itself

void NavMeshCrowd::CreateCrowd(int capacity) {
  crowd_.reset();
  if (!mesh_) return;
  nav::CrowdHandle crowd(dtAllocCrowd());
  // The crowd's neighbour grid has cells of three times the radius it is given;
  // cells as wide as an agent's collision range keep each look-up to a few cells.
  const float gridRadius = AtLeast(agentRadius_, kMinRadius) * kCollisionRangeRadii / 3.0f;
  if (!crowd || !crowd->init(capacity, gridRadius, mesh_)) {
    log_.Error("Navigation crowd could not be made for " + std::to_string(capacity) + " agents");
    return;
  }
  // Eleven velocity samples an agent (Detour's "low" adaptive setting): smooth
  // enough for a horde, and avoidance is the largest cost of a crowd step.
  dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(kAvoidanceType);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 1;
  crowd->setObstacleAvoidanceParams(kAvoidanceType, &avoid);
  crowd_ = std::move(crowd);
  capacity_ = capacity;
}

std::vector<NavMeshCrowd::Saved> NavMeshCrowd::Snapshot() const {
  std::vector<Saved> saved;
  saved.reserve(agents_.size());
  for (NavMeshAgent* a : agents_) {
    const dtCrowdAgent* ag = StateOf(*a);
    saved.push_back({a, ag != nullptr, ag ? nav::FromDetour(ag->npos) : Vector3{}, ag ? nav::FromDetour(ag->vel) : Vector3{}});
  }
  return saved;
}

void NavMeshCrowd::Restore(const std::vector<Saved>& saved, bool retryOffMesh) {
  for (const Saved& s : saved) {
    NavMeshAgent& a = *s.agent;
    a.crowdIndex_ = -1;
    if (!s.placed && !retryOffMesh) continue;
    const Vector3 at = s.placed ? s.position : a.transform()->position();
    if (!Place(a, at)) {
      a.hasDestination_ = false;
      WarnOffMesh(a);
      continue;
    }
    SetVelocity(a, s.velocity);
    if (a.hasDestination_) a.hasDestination_ = Request(a, a.destination_);
  }
}

void NavMeshCrowd::Attach(dtNavMesh* mesh, NavMeshQuery* query, float agentRadius) {
  const std::vector<Saved> saved = Snapshot();
  crowd_.reset();
  mesh_ = mesh;
  query_ = query;
  agentRadius_ = agentRadius;
  const int needed = std::max(capacity_, static_cast<int>(agents_.size()));
  CreateCrowd(needed);
  Restore(saved, true);
}

void NavMeshCrowd::Grow() {
  const std::vector<Saved> saved = Snapshot();
  CreateCrowd(capacity_ * 2);
  Restore(saved, false);
}

// ---------------------------------------------------------------- membership

void NavMeshCrowd::Register(NavMeshAgent& a, bool placeNow) {
  if (a.registered_) return;
  a.registered_ = true;
  a.crowdIndex_ = -1;
  a.hasDestination_ = false;
  a.transformSynced_ = false;
  agents_.push_back(&a);
  if (placeNow && crowd_ && !Place(a, a.transform()->position())) WarnOffMesh(a);
}

void NavMeshCrowd::Unregister(NavMeshAgent& a) {
  if (!a.registered_) return;
  Remove(a);
  a.registered_ = false;
  a.hasDestination_ = false;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

bool NavMeshCrowd::Place(NavMeshAgent& a, Vector3 at) {
  if (!crowd_ || !query_) return false;
  const NavMeshQuery::Location loc = query_->Nearest(at, query_->placementExtents());
  if (!loc) return false;
  const dtCrowdAgentParams params = ParametersOf(a);
  const auto pos = nav::ToDetour(loc.point);
  int index = crowd_->addAgent(pos.data(), &params);
  if (index < 0) {
    Grow();
    if (!crowd_) return false;
    index = crowd_->addAgent(pos.data(), &params);
  }
  if (index < 0) return false;
  a.crowdIndex_ = index;
  PutTransform(a, loc.point);
  return true;
}

void NavMeshCrowd::Remove(NavMeshAgent& a) {
  if (a.crowdIndex_ >= 0 && crowd_) crowd_->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
}

void NavMeshCrowd::WarnOffMesh(const NavMeshAgent& a) const {
  log_.Warning("Failed to create agent because it is not close enough to the NavMesh (" + a.name() + ")");
}

// ---------------------------------------------------------------- requests

bool NavMeshCrowd::Request(NavMeshAgent& a, Vector3 target) {
  // Asked again for the destination it already walks to (a horde re-choosing
  // the same target): the path it has or awaits stays, with no new search.
  const dtCrowdAgent* ag = StateOf(a);
  if (a.hasDestination_ && ag && KeepsTarget(ag->targetState) && target == a.requestedTarget_) return true;
  const NavMeshQuery::Location loc = query_->NearestAnywhere(target);
  if (!loc) return false;
  const auto pos = nav::ToDetour(loc.point);
  if (!crowd_->requestMoveTarget(a.crowdIndex_, loc.ref, pos.data())) return false;
  a.hasDestination_ = true;
  a.destination_ = loc.point;
  a.requestedTarget_ = target;
  return true;
}

bool NavMeshCrowd::SetDestination(NavMeshAgent& a, Vector3 target) {
  if (a.crowdIndex_ < 0 || !crowd_) return false;
  if (!nav::IsFinite(target)) {
    log_.Warning("SetDestination: the destination of " + a.name() + " is not a finite point");
    return false;
  }
  return Request(a, target);
}

void NavMeshCrowd::ResetPath(NavMeshAgent& a) {
  if (a.crowdIndex_ >= 0 && crowd_) crowd_->resetMoveTarget(a.crowdIndex_);
  a.hasDestination_ = false;
}

bool NavMeshCrowd::Warp(NavMeshAgent& a, Vector3 position) {
  if (!a.registered_ || !crowd_ || !query_->Nearest(position, query_->placementExtents())) return false;
  Remove(a);
  a.hasDestination_ = false;
  return Place(a, position);
}

void NavMeshCrowd::SetVelocity(NavMeshAgent& a, Vector3 v) {
  if (a.crowdIndex_ < 0 || !crowd_ || !nav::IsFinite(v)) return;
  dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
  const auto d = nav::ToDetour(v);
  std::copy(d.v, d.v + 3, ag->vel);
}

// ---------------------------------------------------------------- the frame

void NavMeshCrowd::Step(float deltaTime) {
  if (!crowd_ || !(deltaTime > 0.0f)) return;
  for (NavMeshAgent* a : agents_) {
    FollowExternalMove(*a);
    PushParameters(*a);
  }
  crowd_->update(deltaTime, nullptr);
  ++stepCount_;
  for (NavMeshAgent* a : agents_) PullState(*a, deltaTime);
}

void NavMeshCrowd::FollowExternalMove(NavMeshAgent& a) {
  if (a.crowdIndex_ < 0) return;
  if (!a.updatePosition) {
    a.transformSynced_ = false;
    return;
  }
  if (!a.transformSynced_) return;
  const Vector3 now = a.transform()->position();
  if ((now - a.writtenPosition_).sqrMagnitude() > kMovedSqr) Relocate(a, now);
}

// Someone else moved the transform: the agent follows it there, as a warp that keeps the path.
void NavMeshCrowd::Relocate(NavMeshAgent& a, Vector3 at) {
  const dtCrowdAgent* ag = StateOf(a);
  const Vector3 velocity = ag ? nav::FromDetour(ag->vel) : Vector3{};
  Remove(a);
  if (!Place(a, at)) {
    a.hasDestination_ = false;
    return;
  }
  SetVelocity(a, velocity);
  if (a.hasDestination_) a.hasDestination_ = Request(a, a.destination_);
}

void NavMeshCrowd::PushParameters(NavMeshAgent& a) {
  if (a.crowdIndex_ < 0) return;
  const dtCrowdAgent& ag = *crowd_->getAgent(a.crowdIndex_);
  dtCrowdAgentParams p = ParametersOf(a);
  p.maxSpeed = AllowedSpeed(a, ag);
  if ((stepCount_ + static_cast<std::uint64_t>(a.crowdIndex_)) % kVisibilityOptimisationFrames != 0) {
    p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
  }
  // With nobody near at the last step there is nothing to avoid but walls, and
  // the corridor already keeps the agent off them: it steers straight. An agent
  // held to a standstill samples only the zero velocity, which it gets without.
  if (ag.nneis == 0 || p.maxSpeed <= 0.0f) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
  crowd_->updateAgentParameters(a.crowdIndex_, &p);
}

void NavMeshCrowd::PullState(NavMeshAgent& a, float deltaTime) {
  const dtCrowdAgent* ag = StateOf(a);
  if (!ag) return;
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
    Remove(a);
    a.hasDestination_ = false;
    return;
  }
  if (a.updatePosition) PutTransform(a, nav::FromDetour(ag->npos));
  if (a.updateRotation) Turn(a, nav::FromDetour(ag->vel), deltaTime);
}

void NavMeshCrowd::PutTransform(NavMeshAgent& a, Vector3 position) {
  if (!a.updatePosition) return;
  a.transform()->SetPosition(position);
  a.writtenPosition_ = a.transform()->position();
  a.transformSynced_ = true;
}

// ---------------------------------------------------------------- reading

const dtCrowdAgent* NavMeshCrowd::StateOf(const NavMeshAgent& a) const {
  if (a.crowdIndex_ < 0 || !crowd_) return nullptr;
  return crowd_->getAgent(a.crowdIndex_);
}

bool NavMeshCrowd::PathPending(const NavMeshAgent& a) const {
  const dtCrowdAgent* ag = StateOf(a);
  return ag && a.hasDestination_ && IsPending(ag->targetState);
}

bool NavMeshCrowd::HasPath(const NavMeshAgent& a) const {
  const dtCrowdAgent* ag = StateOf(a);
  return ag && a.hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

NavMeshPathStatus NavMeshCrowd::PathStatus(const NavMeshAgent& a) const {
  if (!HasPath(a)) return NavMeshPathStatus::PathInvalid;
  return StateOf(a)->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

float NavMeshCrowd::RemainingDistance(const NavMeshAgent& a) const {
  if (PathPending(a)) return kInfinity;
  if (!HasPath(a)) return 0.0f;
  const dtCrowdAgent* ag = StateOf(a);
  const dtPathCorridor& c = ag->corridor;
  return query_->PathLength(nav::FromDetour(ag->npos), nav::FromDetour(c.getTarget()), c.getPath(), c.getPathCount());
}

Vector3 NavMeshCrowd::SteeringTarget(const NavMeshAgent& a) const {
  const dtCrowdAgent* ag = StateOf(a);
  if (!ag) return a.transform()->position();
  if (!HasPath(a) || ag->ncorners == 0) return nav::FromDetour(ag->npos);
  return nav::FromDetour(ag->cornerVerts);
}

void NavMeshCrowd::HashState(StateHasher& h) const {
  h.Add(static_cast<std::uint64_t>(agents_.size()));
  for (const NavMeshAgent* a : agents_) {
    h.Add(a->crowdIndex_);
    h.Add(a->hasDestination_);
    h.Add(a->destination_);
    if (const dtCrowdAgent* ag = StateOf(*a)) {
      h.AddBytes(ag->npos, sizeof ag->npos);
      h.AddBytes(ag->vel, sizeof ag->vel);
      h.Add(ag->targetState);
    }
  }
}

}  // namespace hw

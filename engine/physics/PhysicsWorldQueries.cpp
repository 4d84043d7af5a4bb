// Ray casts, sphere casts and overlap tests of PhysicsWorld, and the sweeps the
// character mover is built on.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Finite.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsBinding.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveRaycast.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeScale.h"

namespace hw {

using physics::FromBt;
using physics::ObjectKind;
using physics::ObjectTag;
using physics::ToBt;

namespace physics {

/// Decides which colliders a query may report: layer mask and triggers for the
/// plain queries; for a character mover's sweeps, what may stop the mover.
class QueryFilter {
 public:
  // For plain queries: `mover_` stays null, so Accepts stops after the mask and trigger checks and
  // the layer collision matrix plays no part.
  QueryFilter(const PhysicsWorld& physics, unsigned mask, bool triggers)
      : physics_(physics), mask_(mask), triggers_(triggers) {}
  // For a mover: every layer passes the mask and triggers are refused, so what remains is decided
  // by the mover rules at the end of Accepts.
  QueryFilter(const PhysicsWorld& physics, const CharacterController& mover)
      : physics_(physics), mask_(Layers::AllMask), triggers_(false), mover_(&mover) {}

  /// A first, cheap look at a whole Bullet object.
  bool MayHit(const btCollisionObject* o) const {
    // Objects without a tag, or whose tag is marked empty, have no collider to report and are
    // dropped before any shape is tested.
    const auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
    if (!tag || tag->empty) return false;
    // Dynamic bodies do not stop a mover. Bodies that are not dynamic still go on to the
    // per-collider test.
    if (mover_ && tag->kind == ObjectKind::Body && tag->dynamic) return false;
    // A body can carry several colliders with different layers and trigger settings, so it passes
    // here and each child is judged by Accepts once a hit names it. Any other object has one
    // collider, which can be judged at once.
    return tag->kind == ObjectKind::Body || Accepts(tag->collider);
  }

  // The full test on one collider. Null is refused, so the collectors can hand over the result of
  // Resolve unchecked.
  bool Accepts(const Collider* c) const {
    if (!c || !c->IsAlive() || !c->binding_) return false;
    const int layer = c->gameObject()->layer();
    if ((mask_ & Layers::Mask(layer)) == 0) return false;
    if (c->binding_->isTrigger && !triggers_) return false;
    if (!mover_) return true;
    if (c == mover_) return false;
    // Colliders below the mover in the hierarchy travel with it. If they counted, the mover would
    // be blocked by its own parts.
    if (c->transform()->IsChildOf(mover_->transform())) return false;
    return physics_.LayersCollide(mover_->gameObject()->layer(), layer);
  }

  // Passes through to a private method of PhysicsWorld. This class is its friend; the collectors
  // below are not, so they resolve colliders through the filter.
  Collider* Resolve(const btCollisionObject* o, int index) const { return physics_.ResolveCollider(o, index); }

 private:
  const PhysicsWorld& physics_;
  unsigned mask_;
  bool triggers_;
  // Doubles as the mode switch: non-null turns on the mover rules in MayHit and Accepts.
  const CharacterController* mover_ = nullptr;
};

}  // namespace physics

namespace {

// A hit before it becomes a RaycastHit. `fraction` is the share of the cast's length, from 0 to 1.
// Rays leave `point` unset, as their callers compute it from the fraction; sweeps fill it in.
struct RawHit {
  Collider* collider = nullptr;
  float fraction = 0.0f;
  Vector3 normal;
  Vector3 point;
  int triangle = -1;
};

/// Child index for compounds, triangle number for meshes.
int ShapeIndex(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// The same index field is a child number for compounds and a triangle number for meshes. It is
// passed on just for a mesh, so child 3 of a compound gives -1 and not a false triangle 3.
int TriangleOf(const btCollisionObject* o, int index) {
  const btCollisionShape* s = o->getCollisionShape();
  return s && s->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE ? index : -1;
}

// Gathers ray hits from two sources into one list: exact tests made here while Bullet asks
// needsCollision, and Bullet's own results through addSingleResult. Both store fractions of the
// same length, so they can be compared directly.
class RayCollector final : public btCollisionWorld::RayResultCallback {
 public:
  // `direction` must be a unit vector and `length` above zero and equal to the distance between
  // the end points given to rayTest; otherwise exact hits and Bullet's hits would be on different
  // scales.
  RayCollector(const physics::QueryFilter& filter, bool nearestOnly, Vector3 origin, Vector3 direction, float length)
      : filter_(filter), nearestOnly_(nearestOnly), origin_(ToBt(origin)), direction_(ToBt(direction)), length_(length) {
    // Asks Bullet for its GJK ray test on convex shapes, and to leave out triangles hit from
    // behind.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest | btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  // More than a yes or no: an object made of primitives is tested right here and its hits stored,
  // then false is returned so that Bullet does not test it a second time. The filter goes first,
  // so refused objects cost no shape test.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return filter_.MayHit(o) && !AnsweredExactly(o);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int index = ShapeIndex(r.m_localShapeInfo);
    Collider* c = filter_.Resolve(r.m_collisionObject, index);
    // Returning the fraction unchanged keeps the ray at its present reach, so a refused collider
    // does not hide what lies behind it.
    if (!filter_.Accepts(c)) return m_closestHitFraction;
    // Some shapes report the normal in the object's own space; it is then turned by the object's
    // rotation.
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({c, r.m_hitFraction, FromBt(n).normalized(), {}, TriangleOf(r.m_collisionObject, index)});
    m_collisionObject = r.m_collisionObject;
    // Shortening the reach lets Bullet skip everything farther away. With `nearestOnly_` off it
    // stays at its starting value and all hits come in. Exact hits do not shorten it, so even a
    // nearest-only list may hold several entries in any order, and callers must pick the nearest.
    if (nearestOnly_) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  // Mutable because needsCollision is const in Bullet's interface, yet adds the exact hits.
  mutable std::vector<RawHit> hits;

 private:
  /// Spheres, boxes and capsules (alone or in a body made only of them) are
  /// tested here exactly; anything else is left to Bullet.
  bool AnsweredExactly(const btCollisionObject* o) const {
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->isCompound()) {
      const auto* compound = static_cast<const btCompoundShape*>(shape);
      // All children are checked before one is tested. A box, a capsule and a mesh in one compound
      // go to Bullet together; had the box been stored before the mesh was found, Bullet would
      // report it again.
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        if (!physics::IsRayPrimitive(compound->getChildShape(i))) return false;
      }
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        // A child shape carries its collider in the user pointer, so no index has to be resolved.
        // Its world pose is the body's pose times the child's local pose.
        Test(static_cast<Collider*>(child->getUserPointer()), child,
             o->getWorldTransform() * compound->getChildTransform(i));
      }
      return true;
    }
    if (!physics::IsRayPrimitive(shape)) return false;
    // The shape is not a compound, so there is no child index to give.
    Test(filter_.Resolve(o, -1), shape, o->getWorldTransform());
    return true;
  }
  void Test(Collider* c, const btCollisionShape* shape, const btTransform& pose) const {
    if (!filter_.Accepts(c)) return;
    physics::RayHit hit;
    if (!physics::RaycastPrimitive(shape, pose, origin_, direction_, length_, hit)) return;
    // Stored as a fraction to match Bullet's hits: a distance of 5 on a ray of length 20 becomes
    // 0.25, and the caller multiplies it back to 5.
    hits.push_back({c, hit.distance / length_, FromBt(hit.normal), {}, -1});
  }

  // Held by reference: the filter must outlive the collector, so callers declare it first.
  const physics::QueryFilter& filter_;
  bool nearestOnly_;
  btVector3 origin_, direction_;
  float length_;
};

// Gathers the hits of a swept convex shape. Unlike the ray collector it leaves all shape tests to
// Bullet, and it keeps the contact point, which cannot be derived from the path of the shape's
// centre.
class SweepCollector final : public btCollisionWorld::ConvexResultCallback {
 public:
  SweepCollector(const physics::QueryFilter& filter, bool nearestOnly) : filter_(filter), nearestOnly_(nearestOnly) {}
  /// Surfaces that do not face against `direction` are passed over: a mover sliding
  /// along a wall or down past it is not stopped by it.
  void IgnoreGrazing(Vector3 direction) {
    // Must be a unit vector, since its dot product with the normal is compared with a fixed limit.
    direction_ = direction;
    grazing_ = true;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter_.MayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int index = ShapeIndex(r.m_localShapeInfo);
    Collider* c = filter_.Resolve(r.m_hitCollisionObject, index);
    if (!filter_.Accepts(c)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const Vector3 normal = FromBt(n).normalized();
    // Meeting a floor head on gives -1 and is kept; sliding along a wall gives 0 and is skipped,
    // as is a surface facing away. The test comes before the reach is shortened, so a grazed wall
    // cannot hide a real obstacle farther on.
    if (grazing_ && Vector3::Dot(normal, direction_) > -kGrazing) return m_closestHitFraction;
    // Despite its name, Bullet's convex sweep gives this point in world space, so it is stored
    // without a transform.
    hits.push_back({c, r.m_hitFraction, normal, FromBt(r.m_hitPointLocal), TriangleOf(r.m_hitCollisionObject, index)});
    if (nearestOnly_) m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }
  std::vector<RawHit> hits;

 private:
  static constexpr float kGrazing = 1e-3f;
  const physics::QueryFilter& filter_;
  bool nearestOnly_;
  bool grazing_ = false;
  Vector3 direction_;
};

/// Colliders touching a probe object. With `deepest`, also the deepest push that
/// would take the probe out of them.
class OverlapCollector final : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCollector(const physics::QueryFilter& filter, const btCollisionObject& probe) : filter_(filter), probe_(probe) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // The probe must not count as touching itself.
    return o != &probe_ && filter_.MayHit(o);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet can also report points that are close but still apart, with a positive distance. Zero
    // is a touch and counts as an overlap; negative values are penetration.
    if (cp.getDistance() > 0.0f) return 0.0f;
    // Bullet may hand over the pair in either order, so the other object, its child index and the
    // sign of the normal all depend on which side the probe is.
    const bool probeFirst = w0->getCollisionObject() == &probe_;
    const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    Collider* c = filter_.Resolve(other, probeFirst ? index1 : index0);
    if (!filter_.Accepts(c)) return 0.0f;
    // Added once per contact point, so a collider can appear several times; Overlap removes the
    // repeats.
    found.push_back(c);
    // The normal points from the second object to the first: out of the other, towards the probe.
    const Vector3 n = FromBt(probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
    // `deepest` starts at zero, so a mere touch sets no normal and yields no push.
    if (-cp.getDistance() > deepest) {
      deepest = -cp.getDistance();
      deepestNormal = n;
    }
    return 0.0f;
  }
  std::vector<Collider*> found;
  float deepest = 0.0f;
  Vector3 deepestNormal;

 private:
  const physics::QueryFilter& filter_;
  const btCollisionObject& probe_;
};


// Equal distances are settled by instance id, lower first, so the order does not depend on the
// order in which Bullet visited the objects.
void SortByDistanceThenAge(std::vector<RaycastHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->GetInstanceID() < b.collider->GetInstanceID();
  });
}

/// One hit per collider, its nearest: meshes report a hit for each triangle crossed.
std::vector<RawHit> NearestPerCollider(const std::vector<RawHit>& raw) {
  // Keyed by address, so the result comes out in an order that can differ between runs. Callers
  // have to sort it before anyone sees it.
  std::map<const Collider*, RawHit> best;
  for (const RawHit& h : raw) {
    // The first hit of a collider is inserted, and later ones replace it just when nearer:
    // fractions 0.6, 0.2 and 0.4 leave 0.2.
    auto [it, fresh] = best.try_emplace(h.collider, h);
    if (!fresh && h.fraction < it->second.fraction) it->second = h;
  }
  std::vector<RawHit> out;
  for (const auto& [c, h] : best) out.push_back(h);
  return out;
}

}  // namespace

bool PhysicsWorld::ResolveTriggers(QueryTriggerInteraction q) const {
  if (q == QueryTriggerInteraction::Collide) return true;
  if (q == QueryTriggerInteraction::Ignore) return false;
  return queriesHitTriggers;
}

float PhysicsWorld::ClampRayLength(Vector3 origin, float maxDistance) const {
  // Bullet needs an end point; past the far corner of everything there is nothing to hit.
  btVector3 lo, hi;
  // Takes the larger distance to the bounds on each axis, which together reach the farthest
  // corner. With bounds from -10 to 10 and an origin at (20, 0, 0) that is (30, 10, 10), about
  // 33.2 long, so an infinite ray becomes about 34.2 while a limit of 5 stays 5.
  broadphase_->getBroadphaseAabb(lo, hi);
  const Vector3 far{std::max(std::fabs(origin.x - lo.x()), std::fabs(origin.x - hi.x())),
                    std::max(std::fabs(origin.y - lo.y()), std::fabs(origin.y - hi.y())),
                    std::max(std::fabs(origin.z - lo.z()), std::fabs(origin.z - hi.z()))};
  return std::min(maxDistance, far.magnitude() + 1.0f);
}

RaycastHit PhysicsWorld::MakeHit(Collider* c, Vector3 point, Vector3 normal, float distance, int triangle) const {
  RaycastHit hit;
  hit.point = point;
  hit.normal = normal;
  hit.distance = distance;
  hit.collider = c;
  hit.rigidbody = c->attachedRigidbody();
  // A collider attached to a body reports the body's transform, not its own; `hit.collider` still
  // tells which part was struck.
  hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
  hit.triangleIndex = triangle;
  return hit;
}

// ---------------------------------------------------------------- rays

namespace {
struct Cast {
  Vector3 origin;
  Vector3 direction;
  float length = 0.0f;
};
}  // namespace

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 unsigned layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  const Vector3 dir = direction.normalized();
  // The negated comparison also turns away a NaN distance, which `maxDistance <= 0` would let
  // through.
  if (!Finite(origin) || dir == Vector3::zero() || !(maxDistance > 0.0f)) return out;
  // Must come before the clamp, which reads the broadphase bounds: with old bounds the ray could
  // end short of a collider that has just moved.
  EnsureSynced();
  const float length = ClampRayLength(origin, maxDistance);
  const physics::QueryFilter filter(*this, layerMask, ResolveTriggers(triggers));
  RayCollector collector(filter, false, origin, dir, length);
  dynamics_->rayTest(ToBt(origin), ToBt(origin + dir * length), collector);
  // Rays rebuild the hit point from the fraction, since the exact tests and Bullet's results share
  // nothing else that gives it.
  for (const RawHit& h : NearestPerCollider(collector.hits)) {
    const float d = h.fraction * length;
    out.push_back(MakeHit(h.collider, origin + dir * d, h.normal, d, h.triangle));
  }
  SortByDistanceThenAge(out);
  return out;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, unsigned layerMask,
                           QueryTriggerInteraction triggers) {
  const Vector3 dir = direction.normalized();
  if (!Finite(origin) || dir == Vector3::zero() || !(maxDistance > 0.0f)) return false;
  EnsureSynced();
  const float length = ClampRayLength(origin, maxDistance);
  const physics::QueryFilter filter(*this, layerMask, ResolveTriggers(triggers));
  RayCollector collector(filter, true, origin, dir, length);
  dynamics_->rayTest(ToBt(origin), ToBt(origin + dir * length), collector);
  // On a miss `hit` is left as the caller passed it.
  if (collector.hits.empty()) return false;
  std::vector<RaycastHit> hits;
  for (const RawHit& h : collector.hits) {
    const float d = h.fraction * length;
    hits.push_back(MakeHit(h.collider, origin + dir * d, h.normal, d, h.triangle));
  }
  // The list can hold farther hits as well as the nearest, so it is sorted by distance and age
  // before the front is taken.
  SortByDistanceThenAge(hits);
  hit = hits.front();
  return true;
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, unsigned layerMask,
                           QueryTriggerInteraction triggers) {
  RaycastHit ignored;
  return Raycast(origin, direction, ignored, maxDistance, layerMask, triggers);
}

bool PhysicsWorld::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, unsigned layerMask,
                            QueryTriggerInteraction triggers) {
  const Vector3 d = end - start;
  // Raycast normalizes the direction, and the length of the segment becomes the limit. Equal end
  // points give a limit of zero and so no hit.
  return Raycast(start, d, hit, d.magnitude(), layerMask, triggers);
}

// ---------------------------------------------------------------- sphere casts

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                    float maxDistance, unsigned layerMask,
                                                    QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  const Vector3 dir = direction.normalized();
  if (!Finite(origin) || dir == Vector3::zero() || !(maxDistance > 0.0f) || !std::isfinite(radius)) return out;
  // A sphere without size is cast as a plain ray.
  if (radius <= 0.0f) return RaycastAll(origin, direction, maxDistance, layerMask, triggers);
  EnsureSynced();
  // The radius is added as slack to the clamped length, and the next line keeps the sweep within
  // what was asked: a limit of 5 with radius 1 gives 6 and then travels 5.
  const float length = ClampRayLength(origin, maxDistance) + radius;
  const float travel = std::min(length, maxDistance);
  btSphereShape probe(radius);
  const physics::QueryFilter filter(*this, layerMask, ResolveTriggers(triggers));
  SweepCollector collector(filter, false);
  dynamics_->convexSweepTest(&probe, ToBt(origin, Quaternion::identity()),
                             ToBt(origin + dir * travel, Quaternion::identity()), collector);
  // The reduction to one hit comes before the start check, so a mesh with one triangle struck at
  // fraction 0 is dropped whole, even if other triangles were hit farther on.
  for (const RawHit& h : NearestPerCollider(collector.hits)) {
    // Bullet reports some shapes the sphere starts in at the very start; those are not struck.
    if (h.fraction <= 0.0f) continue;
    // The distance is how far the sphere's centre travelled, not how far the contact point is from
    // the origin.
    out.push_back(MakeHit(h.collider, h.point, h.normal, h.fraction * travel, h.triangle));
  }
  SortByDistanceThenAge(out);
  return out;
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                              unsigned layerMask, QueryTriggerInteraction triggers) {
  // Goes through the full list because a nearest-only sweep could be cut to length zero by a shape
  // the sphere starts in, and would then miss the first collider really struck.
  auto hits = SphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

// ---------------------------------------------------------------- overlaps

std::vector<Collider*> PhysicsWorld::Overlap(btCollisionObject& probe, unsigned layerMask, bool triggers) {
  EnsureSynced();
  const physics::QueryFilter filter(*this, layerMask, triggers);
  OverlapCollector collector(filter, probe);
  dynamics_->contactTest(&probe, collector);
  auto& found = collector.found;
  // Sorting by id gives the promised order and also puts repeats next to each other, which
  // std::unique needs to remove them.
  std::sort(found.begin(), found.end(),
            [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, unsigned layerMask,
                                                   QueryTriggerInteraction triggers) {
  // Zero is allowed and is raised to the smallest extent below; negative, NaN and infinite radii
  // find nothing.
  if (!Finite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return {};
  btSphereShape shape(std::max(radius, physics::kMinExtent));
  btCollisionObject probe;
  // The probe keeps a plain pointer to the shape, so the shape must live until Overlap returns.
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(ToBt(center, Quaternion::identity()));
  return Overlap(probe, layerMask, ResolveTriggers(triggers));
}

bool PhysicsWorld::CheckSphere(Vector3 center, float radius, unsigned layerMask, QueryTriggerInteraction triggers) {
  return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

std::vector<Collider*> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                                unsigned layerMask, QueryTriggerInteraction triggers) {
  if (!Finite(center) || !Finite(halfExtents)) return {};
  // HalfExtents is given a full size and a scale, so the half extents are doubled first: (1, 2, 3)
  // goes in as (2, 4, 6) with scale one.
  btBoxShape shape(ToBt(physics::HalfExtents(halfExtents * 2.0f, Vector3::one())));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(ToBt(center, orientation.normalized()));
  return Overlap(probe, layerMask, ResolveTriggers(triggers));
}

bool PhysicsWorld::CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, unsigned layerMask,
                            QueryTriggerInteraction triggers) {
  return !OverlapBox(center, halfExtents, orientation, layerMask, triggers).empty();
}

// ---------------------------------------------------------------- the character mover's sweeps

namespace {
// Worked out anew from the controller's fields and world scale on each call, so a changed radius,
// height or scale counts from the next sweep.
physics::CapsuleSize MoverCapsule(const CharacterController& cc) {
  return physics::ScaledCapsule(cc.radius, cc.height, 1, cc.transform()->lossyScale());
}
}  // namespace

// Unlike the public queries, this does not sync first: it sees the simulation as it stands, and
// bringing it up to date is up to the caller. `inflate` widens the capsule for this sweep alone.
physics::SweepResult PhysicsWorld::SweepController(const CharacterController& cc, Vector3 from, Vector3 delta,
                                                   float inflate) {
  physics::SweepResult result;
  const float length = delta.magnitude();
  // Too short a move, or a NaN one, reports no hit. This also guards the division by `length`
  // below.
  if (!(length > 1e-7f)) return result;
  const physics::CapsuleSize size = MoverCapsule(cc);
  // Bullet wants the distance between the centres of the two end spheres, not the total height:
  // radius 0.5 and half segment 0.5 give 1, for a capsule 2 high.
  btCapsuleShape capsule(size.radius + inflate, size.halfSegment * 2.0f);
  const physics::QueryFilter filter(*this, cc);
  SweepCollector collector(filter, true);
  collector.IgnoreGrazing(delta / length);
  dynamics_->convexSweepTest(&capsule, ToBt(from, Quaternion::identity()), ToBt(from + delta, Quaternion::identity()),
                             collector);
  if (collector.hits.empty()) return result;
  // Nearest-only mode shortens the reach as hits arrive, but earlier and farther ones stay in the
  // list, so the smallest fraction is picked here, with the older collider first on a tie.
  const auto nearest = std::min_element(collector.hits.begin(), collector.hits.end(), [](const RawHit& a, const RawHit& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.collider->GetInstanceID() < b.collider->GetInstanceID();
  });
  result.hit = true;
  result.distance = nearest->fraction * length;
  result.normal = nearest->normal;
  result.point = nearest->point;
  result.collider = nearest->collider;
  return result;
}

Vector3 PhysicsWorld::PenetrationPush(const CharacterController& cc, Vector3 center, float radius) {
  const physics::CapsuleSize size = MoverCapsule(cc);
  // `radius` replaces the controller's own scaled radius, while the length of the middle part
  // still comes from the controller.
  btCapsuleShape capsule(std::max(radius, physics::kMinExtent), size.halfSegment * 2.0f);
  btCollisionObject probe;
  probe.setCollisionShape(&capsule);
  probe.setWorldTransform(ToBt(center, Quaternion::identity()));
  const physics::QueryFilter filter(*this, cc);
  OverlapCollector collector(filter, probe);
  dynamics_->contactTest(&probe, collector);
  // Answers the single deepest contact, not the sum of all: 0.02 deep in a floor gives a push of
  // 0.02 upwards. With no overlap the depth is zero and so is the push.
  return collector.deepestNormal * collector.deepest;
}

Vector3 PhysicsWorld::GroundNormalAt(const CharacterController& cc, Vector3 point, Vector3 fallback) {
  const physics::QueryFilter filter(*this, cc);
  const Vector3 from = point + Vector3::up() * 0.05f;
  // The length must match the two end points: 0.05 above to 0.05 below is 0.1. For a point at
  // height 2 the ray runs from 2.05 to 1.95, and ground at exactly 2 is hit at fraction 0.5.
  RayCollector collector(filter, true, from, Vector3::down(), 0.1f);
  dynamics_->rayTest(ToBt(from), ToBt(point - Vector3::up() * 0.05f), collector);
  if (collector.hits.empty()) return fallback;
  const auto nearest = std::min_element(collector.hits.begin(), collector.hits.end(),
                                        [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
  return nearest->normal;
}

void PhysicsWorld::PlaceController(CharacterController& cc) {
  auto* b = cc.binding_.get();
  // A controller without a binding or a collision object has nothing to place.
  if (!b || !b->object) return;
  b->framePosition = cc.transform()->TransformPoint(cc.center);
  // The capsule stays upright whatever the transform's rotation, as in the sweeps above.
  b->frameRotation = Quaternion::identity();
  const btTransform pose = ToBt(b->framePosition, b->frameRotation);
  b->object->setWorldTransform(pose);
  b->object->setInterpolationWorldTransform(pose);
  // Setting the pose does not move the object's box in the broadphase. Without this, queries would
  // go on looking for the controller at its old place until the next update of the boxes.
  dynamics_->updateSingleAabb(b->object.get());
}

}  // namespace hw

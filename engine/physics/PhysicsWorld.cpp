#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsBinding.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeScale.h"

namespace hw {

using physics::ColliderBinding;
using physics::ColliderMode;
using physics::FromBt;
using physics::ObjectKind;
using physics::ObjectTag;
using physics::ToBt;

namespace {

/// Solid pairs closer than this count as touching, so resting contacts do not flicker.
constexpr float kContactOffset = 0.01f;
/// Bullet's sleep thresholds are loose for game-sized objects; these match a settled body.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

const ObjectTag* TagOf(const btCollisionObject* o) { return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr; }

bool Moves(const ObjectTag& t) {
  return t.kind == ObjectKind::Body || t.kind == ObjectKind::Controller || (t.kind == ObjectKind::Trigger && t.body);
}

/// Which pairs of objects the narrow phase looks at: a trigger sees every solid
/// collider, and other triggers when one side moves; solid pairs need a side the
/// solver moves.
bool ShouldPair(const ObjectTag& a, const ObjectTag& b) {
  if (a.empty || b.empty) return false;
  if (a.body && a.body == b.body) return false;
  const bool triggerA = a.kind == ObjectKind::Trigger, triggerB = b.kind == ObjectKind::Trigger;
  if (triggerA && triggerB) return Moves(a) || Moves(b);
  if (triggerA || triggerB) return true;
  return a.dynamic || b.dynamic;
}

class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& physics) : physics_(physics) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ObjectTag* a = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjectTag* b = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    return !physics_.GetIgnoreLayerCollision(a->layer, b->layer) && ShouldPair(*a, *b);
  }

 private:
  const PhysicsWorld& physics_;
};

/// Drops cached pairs that the filter no longer allows.
class DropFilteredPairs final : public btOverlapCallback {
 public:
  explicit DropFilteredPairs(const btOverlapFilterCallback& filter) : filter_(filter) {}
  bool processOverlap(btBroadphasePair& pair) override {
    return !filter_.needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
  }

 private:
  const btOverlapFilterCallback& filter_;
};

bool SameVector(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool SameRotation(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

int Depth(const Transform* t) {
  int d = 0;
  for (; t->parent(); t = t->parent()) ++d;
  return d;
}

/// Per-step damping that matches "velocity / (1 + drag * dt)" in Bullet's pow(1 - d, dt) form.
float BulletDamping(float drag, float dt) {
  if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
  return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

float ShapeVolume(const btCollisionShape* s) {
  switch (s->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape*>(s)->getRadius();
      return 4.18879f * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* c = static_cast<const btCapsuleShape*>(s);
      const float r = c->getRadius();
      return 4.18879f * r * r * r + 3.14159f * r * r * 2.0f * c->getHalfHeight();
    }
    default: {
      btVector3 lo, hi;
      s->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 d = hi - lo;
      return std::max(d.x() * d.y() * d.z(), 1e-9f);
    }
  }
}

struct Frame {
  Vector3 position;
  Quaternion rotation;
};

/// The collider's frame: its scaled centre, turned with the object unless it stays upright.
Frame FrameOf(const Collider* c, bool followsRotation) {
  const Transform* t = c->transform();
  return {t->TransformPoint(c->center), followsRotation ? t->rotation() : Quaternion::identity()};
}

/// The collider's frame in its body's frame. On the body's own object that is
/// just the scaled centre, kept exact so the compound is not rebuilt from rounding.
Frame FrameInBody(const Collider* c, const Transform* body) {
  const Transform* t = c->transform();
  if (t == body) return {Vector3::Scale(t->lossyScale(), c->center), Quaternion::identity()};
  const Frame f = FrameOf(c, true);
  const Quaternion inv = Quaternion::Inverse(body->rotation());
  return {inv * (f.position - body->position()), (inv * f.rotation).normalized()};
}

}  // namespace

// ---------------------------------------------------------------- set-up

PhysicsWorld::PhysicsWorld(World& world) : world_(world), contacts_(world) {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                        configuration_.get());
  dynamics_->setGravity(ToBt(gravity_));
  pairFilter_ = std::make_unique<PairFilter>(*this);
  dynamics_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
  layerMatrix_.fill(0xFFFFFFFFu);
  lastFixedDelta_ = world.time().fixedDeltaTime;
  syncedVersion_ = world.transformVersion();
}

PhysicsWorld::~PhysicsWorld() {
  contacts_.Clear();
  for (Collider* c : colliders_) {
    RemoveStandalone(c);
    c->binding_.reset();
    c->physics_ = nullptr;
  }
  for (Rigidbody* rb : bodies_) {
    RemoveBodyFromWorld(rb);
    rb->binding_.reset();
    rb->physics_ = nullptr;
  }
  dynamics_->getPairCache()->setOverlapFilterCallback(nullptr);
}

void PhysicsWorld::SetGravity(Vector3 g) {
  gravity_ = g;
  dynamics_->setGravity(ToBt(g));
  for (Rigidbody* rb : bodies_) {
    ApplyBodySettings(rb);
    if (auto* body = rb->binding_->body.get()) body->activate(true);
  }
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) {
    world_.log().Error("IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " +
                       std::to_string(b));
    return;
  }
  const auto ua = static_cast<unsigned>(a), ub = static_cast<unsigned>(b);
  if (ignore) {
    layerMatrix_[ua] &= ~(1u << ub);
    layerMatrix_[ub] &= ~(1u << ua);
    DropFilteredPairs drop(*pairFilter_);
    dynamics_->getPairCache()->processAllOverlappingPairs(&drop, dispatcher_.get());
    return;
  }
  layerMatrix_[ua] |= 1u << ub;
  layerMatrix_[ub] |= 1u << ua;
  // Pairs between objects that do not move are only found when they join, so
  // the objects of both layers join again.
  for (int i = dynamics_->getNumCollisionObjects() - 1; i >= 0; --i) {
    btCollisionObject* o = dynamics_->getCollisionObjectArray()[i];
    const ObjectTag* tag = TagOf(o);
    if (tag && (tag->layer == a || tag->layer == b)) RefilterPairs(o);
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !LayersCollide(a, b); }

bool PhysicsWorld::LayersCollide(int a, int b) const {
  if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) return true;
  return (layerMatrix_[static_cast<unsigned>(a)] >> static_cast<unsigned>(b)) & 1u;
}

void PhysicsWorld::RefilterPairs(btCollisionObject* o) {
  if (auto* body = btRigidBody::upcast(o)) {
    dynamics_->removeRigidBody(body);
    dynamics_->addRigidBody(body);
  } else {
    dynamics_->removeCollisionObject(o);
    dynamics_->addCollisionObject(o);
  }
}

// ---------------------------------------------------------------- membership

void PhysicsWorld::AddCollider(Collider* c) {
  if (c->binding_) return;
  c->binding_ = std::make_unique<ColliderBinding>();
  c->binding_->isController = dynamic_cast<const CharacterController*>(c) != nullptr;
  c->binding_->mesh = dynamic_cast<const MeshCollider*>(c);
  c->physics_ = this;
  colliders_.push_back(c);
  structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
  if (!c->binding_) return;
  contacts_.Remove(c);
  if (!c->binding_) return;  // an exit handler took it out already
  Detach(c);
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  c->binding_.reset();
  c->physics_ = nullptr;
  structureDirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
  if (rb->binding_) return;
  rb->binding_ = std::make_unique<physics::BodyBinding>();
  rb->physics_ = this;
  bodies_.push_back(rb);
  for (Collider* c : rb->gameObject()->GetComponentsInChildren<Collider>()) {
    if (c->binding_) c->binding_->attachDirty = true;
  }
  structureDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
  if (!rb->binding_) return;
  auto& b = *rb->binding_;
  for (Collider* c : std::vector<Collider*>(b.attached)) {
    auto& cb = *c->binding_;
    // The body's compound goes with it; its children are rebuilt on their own.
    if (cb.mode == ColliderMode::CompoundChild) {
      cb.mode = ColliderMode::None;
      cb.built = false;
    }
    cb.body = nullptr;
    cb.tag.body = nullptr;
    cb.attachDirty = true;
  }
  RemoveBodyFromWorld(rb);
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
  rb->binding_.reset();
  rb->physics_ = nullptr;
  structureDirty_ = true;
}

// ---------------------------------------------------------------- keeping Bullet up to date

void PhysicsWorld::SyncTransforms() {
  structureDirty_ = true;
  EnsureSynced();
}

void PhysicsWorld::EnsureSynced() {
  if (syncing_) return;
  // A layer decides which pairs Bullet keeps: a change re-files the object at once, as a full pass does.
  if (world_.layerVersion() != syncedLayerVersion_) structureDirty_ = true;
  if (!structureDirty_ && world_.transformVersion() == syncedVersion_) return;
  Sync(false);
}

void PhysicsWorld::Sync(bool stepping) {
  syncing_ = true;
  // A step, or a pass after colliders or bodies joined or left, looks at every collider's and body's
  // fields. A query's pass (several a frame: the camera's sphere cast, aiming rays, overlaps) only
  // takes up what moved, and the one body field the game switches in play (isKinematic).
  const bool full = stepping || structureDirty_;
  syncQueue_.assign(colliders_.begin(), colliders_.end());  // sync does not add or remove colliders
  for (Collider* c : syncQueue_) {
    if (full || NeedsPoseSync(c)) SyncCollider(c);
  }
  for (Rigidbody* rb : bodies_) {
    if (full || NeedsPoseSync(rb)) SyncBody(rb, stepping, lastFixedDelta_);
  }
  shapeGraveyard_.clear();
  syncedVersion_ = world_.transformVersion();
  syncedLayerVersion_ = world_.layerVersion();
  structureDirty_ = false;
  syncing_ = false;
}

bool PhysicsWorld::NeedsPoseSync(const Collider* c) const {
  const auto& b = *c->binding_;
  return !b.built || b.attachDirty || ChainChanged(c->transform());
}

bool PhysicsWorld::NeedsPoseSync(const Rigidbody* rb) const {
  const auto& b = *rb->binding_;
  return b.shapeDirty || b.childPosesDirty || rb->isKinematic != b.kinematic || ChainChanged(rb->transform());
}

bool PhysicsWorld::ChainChanged(const Transform* t) const {
  for (; t; t = t->parent()) {
    if (t->changeStamp() > syncedVersion_) return true;
  }
  return false;
}

Rigidbody* PhysicsWorld::NearestBody(const Collider* c) const {
  if (c->binding_->isController) return nullptr;
  for (const Transform* t = c->transform(); t; t = t->parent()) {
    for (const auto& comp : t->gameObject()->components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb->IsAlive() && rb->binding_) return rb;
    }
  }
  return nullptr;
}

namespace {
bool SameChain(const std::vector<const Transform*>& chain, const Transform* t) {
  size_t i = 0;
  for (; t; t = t->parent(), ++i) {
    if (i >= chain.size() || chain[i] != t) return false;
  }
  return i == chain.size();
}

std::vector<const Transform*> ChainOf(const Transform* t) {
  std::vector<const Transform*> chain;
  for (; t; t = t->parent()) chain.push_back(t);
  return chain;
}
}  // namespace

void PhysicsWorld::Attach(Collider* c, Rigidbody* rb) {
  Detach(c);
  auto& b = *c->binding_;
  b.body = rb;
  if (rb) rb->binding_->attached.push_back(c);
}

void PhysicsWorld::Detach(Collider* c) {
  auto& b = *c->binding_;
  if (b.mode == ColliderMode::Standalone) RemoveStandalone(c);
  if (b.mode == ColliderMode::CompoundChild && b.body) {
    auto& children = b.body->binding_->children;
    children.erase(std::remove(children.begin(), children.end(), c), children.end());
    b.body->binding_->shapeDirty = true;
    // The body's compound still points at the shape until it is rebuilt.
    if (b.shape.shape) b.shape.shape->setUserPointer(nullptr);
    shapeGraveyard_.push_back(std::move(b.shape));
    b.shape = {};
    structureDirty_ = true;
  }
  if (b.body) {
    auto& attached = b.body->binding_->attached;
    attached.erase(std::remove(attached.begin(), attached.end(), c), attached.end());
  }
  b.body = nullptr;
  b.mode = ColliderMode::None;
  b.built = false;
}

void PhysicsWorld::RemoveStandalone(Collider* c) {
  auto& b = *c->binding_;
  if (b.object) dynamics_->removeCollisionObject(b.object.get());
  b.object.reset();
  if (b.mode == ColliderMode::Standalone) b.mode = ColliderMode::None;
}

physics::ColliderShape PhysicsWorld::BuildShapeFor(Collider* c, Vector3 scale, bool hull) const {
  physics::ColliderShape built;
  if (hull) built = static_cast<const MeshCollider*>(c)->BuildHull(scale);
  else built = c->BuildShape(scale);
  if (built.shape) built.shape->setUserPointer(c);
  return built;
}

void PhysicsWorld::SyncCollider(Collider* c) {
  auto& b = *c->binding_;
  const Transform* t = c->transform();
  const bool moved = !b.built || ChainChanged(t);
  FollowNearestBody(c, moved);
  const bool hull = NeedsHull(c);
  if (hull && !b.hull) {
    world_.log().Warning("MeshCollider on " + c->name() +
                         " is hollow but its body is moved by the solver: its convex hull is used");
  }
  const ColliderMode wanted = (b.isController || c->isTrigger || !b.body) ? ColliderMode::Standalone : ColliderMode::CompoundChild;
  const Vector3 scale = moved ? t->lossyScale() : b.scale;
  const physics::ShapeKey key = c->shapeKey();
  const bool reshape = !b.built || !(key == b.key) || !SameVector(scale, b.scale) || !SameVector(c->center, b.center) ||
                       c->isTrigger != b.isTrigger || hull != b.hull || (b.shape.shape && b.mode != wanted);
  if (reshape) RebuildShape(c, key, scale, hull, wanted);
  else if (b.mode == ColliderMode::Standalone) SyncStandalone(c, moved);
  else if (b.mode == ColliderMode::CompoundChild && moved) SyncCompoundChild(c);
}

// A collider belongs to the nearest body up its hierarchy. Looking that up walks every parent's
// components, so it is done only when a body came or went (attachDirty) or the collider's parent
// chain is no longer the one it was looked up along (it was moved under another parent).
void PhysicsWorld::FollowNearestBody(Collider* c, bool moved) {
  auto& b = *c->binding_;
  const Transform* t = c->transform();
  if (!b.attachDirty && !(moved && !SameChain(b.chain, t))) return;
  b.chain = ChainOf(t);
  b.attachDirty = false;
  Rigidbody* rb = NearestBody(c);
  if (rb != b.body) Attach(c, rb);
}

// Bullet's solver cannot move a hollow triangle mesh: on a body it moves, the mesh's convex hull
// stands in (kinematic bodies, triggers and static meshes keep their triangles).
bool PhysicsWorld::NeedsHull(const Collider* c) const {
  const auto& b = *c->binding_;
  return b.mesh && !b.mesh->convex && b.body && !b.body->isKinematic && !c->isTrigger;
}

// The shape is built from the collider's fields and lossy scale, so any of them changing (or the
// collider switching between its own object and its body's compound) means a new shape. Whatever
// held the old one lets go of it first; the shape then joins its body's compound (rebuilt with it at
// the body's sync) or becomes an object of its own.
void PhysicsWorld::RebuildShape(Collider* c, const physics::ShapeKey& key, Vector3 scale, bool hull,
                                ColliderMode wanted) {
  auto& b = *c->binding_;
  const Frame frame = FrameOf(c, c->followsRotation());
  Rigidbody* body = b.body;
  Detach(c);
  b.body = body;
  if (body) {
    auto& attached = body->binding_->attached;
    if (std::find(attached.begin(), attached.end(), c) == attached.end()) attached.push_back(c);
  }
  b.shape = BuildShapeFor(c, scale, hull);
  b.key = key;
  b.scale = scale;
  b.center = c->center;
  b.isTrigger = c->isTrigger;
  b.hull = hull;
  b.built = true;
  if (!b.shape.shape) return;  // nothing to collide with (a mesh collider without triangles)
  b.tag.kind = b.isController ? ObjectKind::Controller : (c->isTrigger ? ObjectKind::Trigger : ObjectKind::Static);
  b.tag.collider = c;
  b.tag.body = b.body;
  b.tag.layer = c->gameObject()->layer();
  b.tag.dynamic = false;
  if (wanted == ColliderMode::CompoundChild) {
    // Children stay in instance-id order, so a body's compound is the same whatever order they joined in.
    auto& children = b.body->binding_->children;
    const auto at = std::lower_bound(children.begin(), children.end(), c, [](const Collider* x, const Collider* y) {
      return x->GetInstanceID() < y->GetInstanceID();
    });
    children.insert(at, c);
    b.body->binding_->shapeDirty = true;
    b.mode = ColliderMode::CompoundChild;
    const Frame rel = FrameInBody(c, b.body->transform());
    b.framePosition = rel.position;
    b.frameRotation = rel.rotation;
    return;
  }
  b.framePosition = frame.position;
  b.frameRotation = frame.rotation;
  PlaceStandalone(c);
}

// An object of its own (static, trigger or character mover) carries its layer and body in its tag
// for the pair filter, so a change of either re-files it; a moved transform moves the object, and
// only a pose that really differs touches Bullet's tree.
void PhysicsWorld::SyncStandalone(Collider* c, bool moved) {
  auto& b = *c->binding_;
  const int layer = c->gameObject()->layer();
  if (layer != b.tag.layer || b.tag.body != b.body) {
    b.tag.layer = layer;
    b.tag.body = b.body;
    RefilterPairs(b.object.get());
  }
  if (!moved) return;
  const Frame frame = FrameOf(c, c->followsRotation());
  if (SameVector(frame.position, b.framePosition) && SameRotation(frame.rotation, b.frameRotation)) return;
  b.framePosition = frame.position;
  b.frameRotation = frame.rotation;
  const btTransform pose = ToBt(frame.position, frame.rotation);
  b.object->setWorldTransform(pose);
  b.object->setInterpolationWorldTransform(pose);
  dynamics_->updateSingleAabb(b.object.get());
}

// A child of a body's compound lives in the body's frame: only a move relative to the body (not the
// body moving as a whole) changes its place in the compound, which the body's sync then applies.
void PhysicsWorld::SyncCompoundChild(Collider* c) {
  auto& b = *c->binding_;
  const Frame rel = FrameInBody(c, b.body->transform());
  if (SameVector(rel.position, b.framePosition) && SameRotation(rel.rotation, b.frameRotation)) return;
  b.framePosition = rel.position;
  b.frameRotation = rel.rotation;
  b.body->binding_->childPosesDirty = true;
}

void PhysicsWorld::PlaceStandalone(Collider* c) {
  auto& b = *c->binding_;
  b.object = std::make_unique<btCollisionObject>();
  b.object->setCollisionShape(b.shape.shape.get());
  b.object->setUserPointer(&b.tag);
  const btTransform pose = ToBt(b.framePosition, b.frameRotation);
  b.object->setWorldTransform(pose);
  b.object->setInterpolationWorldTransform(pose);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (b.tag.kind == ObjectKind::Trigger) flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.tag.kind == ObjectKind::Controller) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
  b.object->setCollisionFlags(flags);
  if (b.tag.kind != ObjectKind::Static) b.object->setActivationState(DISABLE_DEACTIVATION);
  dynamics_->addCollisionObject(b.object.get());
  b.mode = ColliderMode::Standalone;
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::ApplyBodySettings(Rigidbody* rb) {
  auto& b = *rb->binding_;
  btRigidBody* body = b.body.get();
  if (!body) return;
  if (rb->isKinematic != b.kinematic) {
    // Switching between kinematic and simulated changes the body's pairs and
    // mass: it joins the world again. It starts at rest either way.
    RemoveBodyFromWorld(rb);
    b.kinematic = rb->isKinematic;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    b.settings = {};
    AddBodyToWorld(rb);
    structureDirty_ = true;
  }
  physics::BodySettings s;
  s.mass = std::max(rb->mass, 1e-6f);
  s.drag = std::max(rb->drag, 0.0f);
  s.angularDrag = std::max(rb->angularDrag, 0.0f);
  s.useGravity = rb->useGravity;
  s.gravity = gravity_;
  s.constraints = rb->constraints;
  s.detection = rb->collisionDetectionMode;
  s.fixedDelta = lastFixedDelta_;
  if (s == b.settings) return;
  b.settings = s;
  if (b.kinematic) {
    body->setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    btVector3 inertia(1, 1, 1);
    if (!b.tag.empty) body->getCollisionShape()->calculateLocalInertia(s.mass, inertia);
    else inertia *= s.mass;
    body->setMassProps(s.mass, inertia);
  }
  body->setGravity(s.useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
  body->setDamping(BulletDamping(s.drag, s.fixedDelta), BulletDamping(s.angularDrag, s.fixedDelta));
  const auto frozen = [&](RigidbodyConstraints f) { return HasFlag(s.constraints, f) ? 0.0f : 1.0f; };
  body->setLinearFactor({frozen(RigidbodyConstraints::FreezePositionX), frozen(RigidbodyConstraints::FreezePositionY),
                         frozen(RigidbodyConstraints::FreezePositionZ)});
  body->setAngularFactor({frozen(RigidbodyConstraints::FreezeRotationX), frozen(RigidbodyConstraints::FreezeRotationY),
                          frozen(RigidbodyConstraints::FreezeRotationZ)});
  if (s.detection == CollisionDetectionMode::Continuous && !b.tag.empty) {
    btVector3 lo, hi;
    body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    const float smallest = std::max(std::min({size.x(), size.y(), size.z()}), 1e-3f);
    body->setCcdMotionThreshold(smallest * 0.5f);
    body->setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    body->setCcdMotionThreshold(0.0f);
  }
  body->updateInertiaTensor();
}

void PhysicsWorld::AddBodyToWorld(Rigidbody* rb) {
  auto& b = *rb->binding_;
  btRigidBody* body = b.body.get();
  if (!body || b.inWorld) return;
  b.tag.kind = ObjectKind::Body;
  b.tag.body = rb;
  b.tag.collider = nullptr;
  b.tag.layer = rb->gameObject()->layer();
  b.tag.dynamic = !b.kinematic;
  b.tag.empty = b.children.empty();
  if (b.kinematic) {
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0.0f);
  }
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  dynamics_->addRigidBody(body);
  b.inWorld = true;
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody* rb) {
  auto& b = *rb->binding_;
  if (b.body && b.inWorld) dynamics_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
  auto& b = *rb->binding_;
  const bool existed = b.body != nullptr;
  btVector3 linear = ToBt(rb->pending_.velocity), angular = ToBt(rb->pending_.angularVelocity);
  if (existed) {
    linear = b.body->getLinearVelocity();
    angular = b.body->getAngularVelocity();
  }
  RemoveBodyFromWorld(rb);
  // Centre of mass: the colliders' centres weighted by their volumes.
  Vector3 weighted;
  float volume = 0.0f;
  for (Collider* c : b.children) {
    const float v = ShapeVolume(c->binding_->shape.shape.get());
    weighted += c->binding_->framePosition * v;
    volume += v;
  }
  b.centerOfMass = volume > 0.0f ? weighted / volume : Vector3::zero();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  for (Collider* c : b.children) {
    const auto& cb = *c->binding_;
    compound->addChildShape(ToBt(cb.framePosition - b.centerOfMass, cb.frameRotation), cb.shape.shape.get());
  }
  if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
  btCollisionShape* shape = b.children.empty() ? static_cast<btCollisionShape*>(b.placeholder.get()) : compound.get();
  if (!existed) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b.tag);
    b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    b.kinematic = rb->isKinematic;
  } else {
    b.body->setCollisionShape(shape);
  }
  b.compound = std::move(compound);
  const Transform* t = rb->transform();
  b.writtenPosition = t->position();
  b.writtenRotation = t->rotation();
  const btTransform pose = ToBt(b.writtenPosition + b.writtenRotation * b.centerOfMass, b.writtenRotation);
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.shapeDirty = false;
  b.childPosesDirty = false;
  b.settings = {};
  b.kinematic = rb->isKinematic;
  AddBodyToWorld(rb);
  ApplyBodySettings(rb);
  if (!b.kinematic) {
    b.body->setLinearVelocity(linear);
    b.body->setAngularVelocity(angular);
    if (!existed) {
      b.body->applyCentralForce(ToBt(rb->pending_.force));
      b.body->applyTorque(ToBt(rb->pending_.torque));
    }
  }
  if (!existed) rb->pending_ = {};
}

void PhysicsWorld::UpdateChildPoses(Rigidbody* rb) {
  auto& b = *rb->binding_;
  for (size_t i = 0; i < b.children.size(); ++i) {
    const auto& cb = *b.children[i]->binding_;
    b.compound->updateChildTransform(static_cast<int>(i), ToBt(cb.framePosition - b.centerOfMass, cb.frameRotation),
                                     false);
  }
  b.compound->recalculateLocalAabb();
  if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
  b.childPosesDirty = false;
}

void PhysicsWorld::SyncBody(Rigidbody* rb, bool stepping, float dt) {
  auto& b = *rb->binding_;
  if (b.shapeDirty) RebuildBody(rb);
  else if (b.childPosesDirty) UpdateChildPoses(rb);
  ApplyBodySettings(rb);
  btRigidBody* body = b.body.get();
  if (rb->gameObject()->layer() != b.tag.layer) {
    b.tag.layer = rb->gameObject()->layer();
    RefilterPairs(body);
  }
  const Transform* t = rb->transform();
  if (ChainChanged(t)) {
    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    if (!SameVector(p, b.writtenPosition) || !SameRotation(q, b.writtenRotation)) {
      // Moved by its transform: placed there, keeping its velocity.
      b.writtenPosition = p;
      b.writtenRotation = q;
      const btTransform pose = ToBt(p + q * b.centerOfMass, q);
      body->setWorldTransform(pose);
      body->setInterpolationWorldTransform(pose);
      dynamics_->updateSingleAabb(body);
      if (!b.kinematic) body->activate(true);
    }
  }
  if (!stepping) return;
  if (b.kinematic) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
  }
  if (b.hasMoveTarget) {
    b.hasMoveTarget = false;
    const btTransform target = ToBt(b.movePosition + b.moveRotation * b.centerOfMass, b.moveRotation);
    if (b.kinematic && dt > 0.0f) {
      btVector3 linear, angular;
      btTransformUtil::calculateVelocity(body->getWorldTransform(), target, dt, linear, angular);
      body->setLinearVelocity(linear);
      body->setAngularVelocity(angular);
      b.writeMoveTarget = true;
    }
    body->setInterpolationWorldTransform(body->getWorldTransform());
    body->setWorldTransform(target);
    dynamics_->updateSingleAabb(body);
    if (!b.kinematic) {
      b.writeMoveTarget = true;
      body->activate(true);
    }
  }
  b.preStepVelocity = FromBt(body->getLinearVelocity());
}

btRigidBody* PhysicsWorld::PrepareBody(Rigidbody* rb) {
  if (!rb->binding_) return nullptr;
  EnsureSynced();
  if (!rb->binding_ || !rb->binding_->body) return nullptr;
  ApplyBodySettings(rb);
  return rb->binding_->body.get();
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::OnFixedStep(float fixedDeltaTime) {
  if (!(fixedDeltaTime > 0.0f)) return;
  lastFixedDelta_ = fixedDeltaTime;
  Sync(true);
  dynamics_->stepSimulation(fixedDeltaTime, 0);
  WriteBack();
  // Contacts are gathered before anything else moves, then raised.
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const ObjectTag* t0 = TagOf(m->getBody0());
    const ObjectTag* t1 = TagOf(m->getBody1());
    if (!t0 || !t1) continue;
    const bool trigger = t0->kind == ObjectKind::Trigger || t1->kind == ObjectKind::Trigger;
    const float reach = trigger ? 0.0f : kContactOffset;
    for (int j = 0; j < m->getNumContacts(); ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > reach) continue;
      Collider* a = ResolveCollider(m->getBody0(), p.m_index0);
      Collider* c = ResolveCollider(m->getBody1(), p.m_index1);
      if (!a || !c || a == c) continue;
      const physics::TouchPoint seen{FromBt(p.getPositionWorldOnA()), FromBt(p.getPositionWorldOnB()),
                                     FromBt(p.m_normalWorldOnB), p.getDistance()};
      contacts_.AddPoint(a, c, trigger, seen, p.getAppliedImpulse(), VelocityOf(a), VelocityOf(c));
    }
  }
  contacts_.Dispatch();
}

Vector3 PhysicsWorld::VelocityOf(const Collider* c) const {
  if (c->binding_->isController) return static_cast<const CharacterController*>(c)->velocity();
  const Rigidbody* rb = c->binding_ ? c->binding_->body : nullptr;
  return rb && rb->binding_ ? rb->binding_->preStepVelocity : Vector3::zero();
}

void PhysicsWorld::WriteBack() {
  auto& moving = moving_;
  moving.clear();
  for (Rigidbody* rb : bodies_) {
    const auto& b = *rb->binding_;
    if (!b.body || !b.inWorld) continue;
    if (b.writeMoveTarget || (!b.kinematic && b.body->isActive())) moving.emplace_back(Depth(rb->transform()), rb);
  }
  // Parents first, so a child's world pose is written against its parent's new one.
  std::stable_sort(moving.begin(), moving.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [depth, rb] : moving) {
    auto& b = *rb->binding_;
    btRigidBody* body = b.body.get();
    b.writeMoveTarget = false;
    if (!b.kinematic) {
      const btVector3 w = body->getAngularVelocity();
      const float limit = std::max(rb->maxAngularVelocity, 0.0f);
      if (w.length2() > limit * limit) body->setAngularVelocity(w * (limit / w.length()));
    }
    const btTransform& pose = body->getWorldTransform();
    const Quaternion q = FromBt(pose.getRotation());
    Transform* t = rb->transform();
    t->SetPositionAndRotation(FromBt(pose.getOrigin()) - q * b.centerOfMass, q);
    b.writtenPosition = t->position();
    b.writtenRotation = t->rotation();
  }
}

Collider* PhysicsWorld::ResolveCollider(const btCollisionObject* o, int index) const {
  const ObjectTag* tag = TagOf(o);
  if (!tag) return nullptr;
  if (tag->kind != ObjectKind::Body) return tag->collider;
  const btCollisionShape* shape = o->getCollisionShape();
  if (!shape || !shape->isCompound()) return nullptr;
  const auto* compound = static_cast<const btCompoundShape*>(shape);
  const int n = compound->getNumChildShapes();
  // A hollow mesh child reports triangle numbers instead; a single child needs no number.
  if (n == 1) index = 0;
  if (index < 0 || index >= n) return nullptr;
  return static_cast<Collider*>(compound->getChildShape(index)->getUserPointer());
}

void PhysicsWorld::HashState(StateHasher& h) const {
  h.Add(static_cast<std::uint64_t>(bodies_.size()));
  for (const Rigidbody* rb : bodies_) {
    const btRigidBody* body = rb->binding_->body.get();
    if (!body) continue;
    const btTransform& pose = body->getWorldTransform();
    const btQuaternion q = pose.getRotation();
    const float values[] = {pose.getOrigin().x(), pose.getOrigin().y(), pose.getOrigin().z(), q.x(), q.y(), q.z(), q.w(),
                            body->getLinearVelocity().x(), body->getLinearVelocity().y(), body->getLinearVelocity().z(),
                            body->getAngularVelocity().x(), body->getAngularVelocity().y(),
                            body->getAngularVelocity().z()};
    h.AddBytes(values, sizeof values);
  }
  h.Add(static_cast<std::uint64_t>(contacts_.touchCount()));
}

}  // namespace hw

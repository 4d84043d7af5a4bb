/*
 * Enters the collider into the World's PhysicsWorld on enable and takes it out on disable or
 * destruction. The body and bounds queries sync first and then read the binding, while
 * ClosestPoint works from the transform and fields alone.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsBinding.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace hw {

Collider::Collider() = default;

Collider::~Collider() {
  if (physics_) physics_->RemoveCollider(this);
}

void Collider::OnEnable() { world().Local<PhysicsWorld>().AddCollider(this); }

void Collider::OnDisable() {
  if (physics_) physics_->RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!physics_) return nullptr;
  physics_->EnsureSynced();
  return binding_ ? binding_->body : nullptr;
}

void Collider::Refresh() {
  if (physics_) physics_->SyncTransforms();
}

Bounds Collider::bounds() const {
  if (!physics_) return {};
  physics_->EnsureSynced();
  if (!binding_ || !binding_->shape.shape) return {};
  const auto& b = *binding_;
  btTransform pose = physics::ToBt(b.framePosition, b.frameRotation);
  // A compound child's frame is relative to its body, so the body's world pose goes on the left of
  // the product.
  if (b.mode == physics::ColliderMode::CompoundChild) {
    const Transform* body = b.body->transform();
    pose = physics::ToBt(body->position(), body->rotation()) * pose;
  }
  btVector3 lo, hi;
  b.shape.shape->getAabb(pose, lo, hi);
  return Bounds::FromMinMax(physics::FromBt(lo), physics::FromBt(hi));
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
  const Transform* t = transform();
  const Quaternion rotation = followsRotation() ? t->rotation() : Quaternion::identity();
  const Vector3 origin = t->TransformPoint(center);
  // Only position and rotation are undone; scale stays in, because ClosestPointInFrame compares
  // against scaled dimensions.
  const Vector3 local = Quaternion::Inverse(rotation) * (position - origin);
  return origin + rotation * ClosestPointInFrame(local, t->lossyScale());
}

}  // namespace hw

/*
 * Stores each pose relative to the parent and works out world values on demand by recursing up the
 * parent chain, with no cached world pose. World-space setters convert back to local values and
 * stamp the change. Parent and sibling changes go through the World, which owns the root list and
 * keeps its own indexes and stamps current.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace hw {

namespace {
// A zero scale flattens an axis, and what was lost cannot be recovered; 0 stands in for it rather
// than infinity or NaN.
Vector3 SafeDivide(Vector3 v, Vector3 s) {
  auto d = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

// The stamp comes from one counter in the World, so stamps of different transforms can be
// compared.
void Transform::MarkChanged() { changeStamp_ = world().NextTransformStamp(); }

void Transform::SetPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkChanged();
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent * local, so local is inverse(parent) * world. Normalizing stops
  // rounding errors from building up over many turns.
  localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
  MarkChanged();
}

Vector3 Transform::lossyScale() const {
  return parent_ ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  // Scale, then rotate, then move: with position (1,0,0), scale 2 and no rotation, (1,0,0) becomes
  // (3,0,0). InverseTransformPoint undoes this in the opposite order: 3 - 1 = 2, then 2 / 2 = 1.
  const Vector3 inParent = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  return SafeDivide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(Vector3 v) const {
  const Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, v);
  return parent_ ? parent_->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
  const Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
  return SafeDivide(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
  SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
  const Quaternion r = Quaternion::Euler(eulers);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the world-space branch
    // multiplies on the left to turn about the world's.
    localRotation_ = (localRotation_ * r).normalized();
    MarkChanged();
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
  const Quaternion r = Quaternion::AngleAxis(degrees, axis);
  if (relativeTo == Space::Self) {
    localRotation_ = (localRotation_ * r).normalized();
    MarkChanged();
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  const Quaternion r = Quaternion::AngleAxis(degrees, axis);
  // The offset from the point is swung round it, then the object itself takes the same turn, so it
  // keeps facing the point the same way.
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
  const Vector3 d = worldPosition - position();
  // Closer than a millionth of a unit there is no usable direction, so the rotation is kept.
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Such a move would close the parent chain into a loop, and the walks up to the root would not
  // end.
  if (newParent && (newParent == this || newParent->IsChildOf(this))) {
    world().log().Error("Transform.SetParent: cannot parent " + name() + " under its own descendant");
    return;
  }
  // Read before Reparent, because afterwards these getters go through the new parent.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  world().Reparent(this, newParent);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // A world scale of 6 under a parent of scale 2 becomes a local scale of 3.
    localScale_ = parent_ ? SafeDivide(ws, parent_->lossyScale()) : ws;
    MarkChanged();
  }
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

Transform* Transform::Find(const std::string& path) const {
  const auto slash = path.find('/');
  const std::string head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->gameObject()->name() != head || !c->IsAlive()) continue;
    if (slash == std::string::npos) return c;
    // A failed branch does not end the search: with two children named "Arm", "Arm/Hand" is also
    // tried under the second.
    if (Transform* deeper = c->Find(path.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* other) const {
  // The walk starts at this transform, so a transform counts as its own child.
  for (const Transform* t = this; t; t = t->parent_) if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  const auto& sibs = parent_ ? parent_->children_ : world().RootTransforms();
  auto it = std::find(sibs.begin(), sibs.end(), this);
  return it == sibs.end() ? 0 : static_cast<int>(it - sibs.begin());
}

void Transform::SetSiblingIndex(int index) { world().MoveSibling(this, index); }

// MoveSibling clamps the index to the end of the list.
void Transform::SetAsLastSibling() { world().MoveSibling(this, 1 << 30); }

void Transform::DetachChildren() {
  // SetParent removes entries from children_, so the loop runs over a copy.
  auto copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

}  // namespace hw

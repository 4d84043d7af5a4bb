#pragma once
// What a contact handler is told about a touch between two colliders. The
// pointers are valid for the duration of the callback only.
#include <vector>

#include "engine/math/Vector3.h"

namespace hw {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point;            ///< On the other collider's surface.
  Vector3 normal;           ///< Unit, from the other collider towards this one.
  float separation = 0.0f;  ///< Negative while the two overlap.
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

/// Seen from one side of the touch: everything describes the other side.
struct Collision {
  Collider* collider = nullptr;     ///< The other collider.
  Rigidbody* rigidbody = nullptr;   ///< The body the other collider belongs to, or null.
  GameObject* gameObject = nullptr; ///< The other body's object when it has one, else the other collider's.
  Transform* transform = nullptr;   ///< The transform of `gameObject`.
  std::vector<ContactPoint> contacts;
  /// The other side's velocity minus this side's, as they met.
  Vector3 relativeVelocity;
  /// Total impulse the solver applied at the contacts during the step.
  Vector3 impulse;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace hw

#pragma once
// Plain values shared by the physics components and queries.
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"

namespace hw {

class Collider;
class Rigidbody;
class Transform;

/// How an added force changes a body's motion.
enum class ForceMode {
  Force,           ///< Newtons over the next physics step: mass matters.
  Acceleration,    ///< Metres per second squared over the next step: mass ignored.
  Impulse,         ///< Newton-seconds at once: mass matters.
  VelocityChange,  ///< Metres per second at once: mass ignored.
};

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal,  ///< As PhysicsWorld::queriesHitTriggers says (false unless changed).
  Ignore,
  Collide,
};

/// Bit flags: which sides of a character mover touched something during its last Move.
enum class CollisionFlags : unsigned {
  None = 0,
  Sides = 1,
  Above = 2,
  Below = 4,
};

/// Bit flags that lock a body's motion along or about world axes.
enum class RigidbodyConstraints : unsigned {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezePosition = 14,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezeRotation = 112,
  FreezeAll = 126,
};

template <class E>
concept PhysicsFlagEnum = std::is_same_v<E, CollisionFlags> || std::is_same_v<E, RigidbodyConstraints>;

template <PhysicsFlagEnum E>
constexpr E operator|(E a, E b) { return static_cast<E>(static_cast<unsigned>(a) | static_cast<unsigned>(b)); }
template <PhysicsFlagEnum E>
constexpr E operator&(E a, E b) { return static_cast<E>(static_cast<unsigned>(a) & static_cast<unsigned>(b)); }
template <PhysicsFlagEnum E>
constexpr E& operator|=(E& a, E b) { return a = a | b; }
/// True when every bit of `flag` is set in `value`.
template <PhysicsFlagEnum E>
constexpr bool HasFlag(E value, E flag) { return (static_cast<unsigned>(value) & static_cast<unsigned>(flag)) == static_cast<unsigned>(flag); }

enum class CollisionDetectionMode {
  Discrete,    ///< Contacts at the end of each step; a fast small body can pass through thin colliders.
  Continuous,  ///< Sweeps the body along its motion each step so it stops at the first collider.
};

/// What a ray or shape cast struck.
struct RaycastHit {
  Vector3 point;     ///< On the struck surface.
  Vector3 normal;    ///< Of the struck surface, facing the caster.
  float distance = 0.0f;  ///< Along the cast from its origin.
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  ///< The body the collider belongs to, or null.
  Transform* transform = nullptr;  ///< The body's transform when there is a body, else the collider's.
  int triangleIndex = -1;          ///< For mesh colliders, else -1.
};

namespace Physics {
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
/// Every layer except Ignore Raycast: what casts and sphere checks test unless told otherwise.
inline constexpr unsigned DefaultRaycastLayers = Layers::AllMask & ~Layers::Mask(Layers::IgnoreRaycast);
inline constexpr unsigned AllLayers = Layers::AllMask;
}  // namespace Physics

}  // namespace hw

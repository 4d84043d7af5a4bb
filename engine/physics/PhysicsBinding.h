#pragma once
// What the simulation keeps for each collider and body. Only engine/physics
// sources include this header: it brings Bullet in.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace hw {
class MeshCollider;
class Rigidbody;
class Transform;
}

namespace hw::physics {

enum class ObjectKind {
  Static,      ///< A solid collider without a body.
  Trigger,     ///< A trigger collider, with or without a body.
  Body,        ///< A rigid body: the compound of its solid colliders.
  Controller,  ///< A character mover's capsule.
};

/// Kept in each Bullet object's user pointer; read by the pair filter, contacts and queries.
struct ObjectTag {
  ObjectKind kind = ObjectKind::Static;
  Collider* collider = nullptr;  ///< The collider of a static, trigger or controller object.
  Rigidbody* body = nullptr;     ///< The body itself, or the body a trigger belongs to.
  int layer = 0;                 ///< [Limit: 0..31] the layer the pair filter uses.
  bool dynamic = false;          ///< A body the solver moves.
  bool empty = false;            ///< A body without solid colliders: it touches nothing.
};

/// A built shape and the data it points into. Every shape's user pointer is its collider.
struct ColliderShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::vector<btScalar> vertices;
  std::vector<int> indices;
};

enum class ColliderMode { None, Standalone, CompoundChild };

struct ColliderBinding {
  bool isController = false;           ///< Fixed at creation: what kind of collider this is.
  const MeshCollider* mesh = nullptr;  ///< Set for mesh colliders.
  ColliderShape shape;
  ShapeKey key;             ///< Of the shape as built.
  Vector3 center;
  Vector3 scale;
  bool isTrigger = false;
  bool built = false;
  bool attachDirty = true;  ///< The nearest body must be looked up again.
  ColliderMode mode = ColliderMode::None;
  bool hull = false;          ///< A hollow mesh built as its convex hull for a moving body.
  std::vector<const Transform*> chain;  ///< The parent chain the body was looked up along.
  Rigidbody* body = nullptr;  ///< The body the collider belongs to.
  std::unique_ptr<btCollisionObject> object;  ///< Own object when standalone.
  ObjectTag tag;
  /// Pose of the collider's frame when last synced: in the world for a
  /// standalone object, in the body's frame for a compound child.
  Vector3 framePosition;
  Quaternion frameRotation;
};

/// Settings of a body as last given to Bullet.
struct BodySettings {
  float mass = 0.0f;
  float drag = -1.0f;
  float angularDrag = -1.0f;
  bool useGravity = false;
  Vector3 gravity;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
  float fixedDelta = 0.0f;
  bool operator==(const BodySettings&) const = default;
};

struct BodyBinding {
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  ///< Shape of a body without solid colliders.
  std::vector<Collider*> children;             ///< Solid colliders in the compound, in child order.
  std::vector<Collider*> attached;             ///< Every collider that belongs to the body.
  ObjectTag tag;
  Vector3 centerOfMass;      ///< In the body's frame.
  bool shapeDirty = true;
  bool childPosesDirty = false;
  bool inWorld = false;
  bool kinematic = false;    ///< As applied to Bullet.
  Vector3 writtenPosition;   ///< The transform's pose when the simulation last read or wrote it.
  Quaternion writtenRotation;
  BodySettings settings;
  bool hasMoveTarget = false;
  bool writeMoveTarget = false;  ///< A kinematic move to copy to the transform after the step.
  Vector3 movePosition;
  Quaternion moveRotation;
  Vector3 preStepVelocity;
};

/// The first thing a character mover's capsule would strike.
struct SweepResult {
  bool hit = false;
  float distance = 0.0f;
  Vector3 normal;
  Vector3 point;
  Collider* collider = nullptr;
};

}  // namespace hw::physics

#pragma once
// The World's physics, on Bullet: reached as world.Local<PhysicsWorld>().
//
// Each fixed step it applies moved transforms and changed fields to the
// simulation, steps Bullet by the fixed step, writes the poses of moving
// bodies back to their transforms and raises contact and trigger events.
// Queries see the transforms of the moment: a query made after a transform
// moved applies the moves first.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsTypes.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btRigidBody;
struct btOverlapFilterCallback;

namespace hw {

class CharacterController;
class Collider;
class MeshCollider;
class Rigidbody;
class World;

namespace physics {
struct ColliderShape;
struct ShapeKey;
struct ObjectTag;
enum class ColliderMode;
struct SweepResult;
class QueryFilter;
class CharacterMover;
}  // namespace physics

class PhysicsWorld final : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vector3 gravity() const { return gravity_; }
  void SetGravity(Vector3 g);
  /// What QueryTriggerInteraction::UseGlobal means.
  bool queriesHitTriggers = false;

  /// Colliders on layers `a` and `b` pass through each other (triggers do not see
  /// each other either). Queries are not affected: they have layer masks.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  /// Applies every moved transform and changed field to the simulation now.
  void SyncTransforms();

  // ---- Queries. Triggers are skipped unless asked for; masks test GameObject layers. ----
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Physics::kInfinity,
               unsigned layerMask = Physics::DefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// The nearest hit (the older collider on a tie).
  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Physics::kInfinity,
               unsigned layerMask = Physics::DefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Every hit, nearest first. Colliders that contain the origin are not hit.
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Physics::kInfinity,
                                     unsigned layerMask = Physics::DefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, unsigned layerMask = Physics::DefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// A sphere swept along the ray. Colliders it overlaps at the start are not hit.
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                  float maxDistance = Physics::kInfinity, unsigned layerMask = Physics::DefaultRaycastLayers,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                        float maxDistance = Physics::kInfinity,
                                        unsigned layerMask = Physics::DefaultRaycastLayers,
                                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Colliders that touch or overlap the sphere, oldest first (by instance id).
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, unsigned layerMask = Physics::AllLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  bool CheckSphere(Vector3 center, float radius, unsigned layerMask = Physics::DefaultRaycastLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  /// Colliders that touch or overlap the box, oldest first (by instance id).
  std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity(),
                                    unsigned layerMask = Physics::AllLayers,
                                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  bool CheckBox(Vector3 center, Vector3 halfExtents, Quaternion orientation = Quaternion::identity(),
                unsigned layerMask = Physics::DefaultRaycastLayers,
                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int bodyCount() const { return static_cast<int>(bodies_.size()); }

  // ---- WorldSystem ----
  void OnFixedStep(float fixedDeltaTime) override;
  void HashState(StateHasher& h) const override;
  int systemOrder() const override { return kSystemOrder; }
  static constexpr int kSystemOrder = -100;  ///< Contacts are raised before other fixed-step systems run.

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;
  friend class physics::QueryFilter;
  friend class physics::CharacterMover;

  // Membership, from the components' enable and disable.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);

  // Bringing Bullet up to date with the scene.
  void EnsureSynced();
  void Sync(bool stepping);
  void SyncCollider(Collider* c);
  /// What a query's sync takes up: a moved transform, a first sync, a new attachment or shape.
  bool NeedsPoseSync(const Collider* c) const;
  bool NeedsPoseSync(const Rigidbody* rb) const;
  void FollowNearestBody(Collider* c, bool moved);
  bool NeedsHull(const Collider* c) const;
  void RebuildShape(Collider* c, const physics::ShapeKey& key, Vector3 scale, bool hull, physics::ColliderMode wanted);
  void SyncStandalone(Collider* c, bool moved);
  void SyncCompoundChild(Collider* c);
  void SyncBody(Rigidbody* rb, bool stepping, float dt);
  void ApplyBodySettings(Rigidbody* rb);
  bool ChainChanged(const Transform* t) const;
  Rigidbody* NearestBody(const Collider* c) const;
  void Attach(Collider* c, Rigidbody* rb);
  void Detach(Collider* c);
  void PlaceStandalone(Collider* c);
  void RemoveStandalone(Collider* c);
  physics::ColliderShape BuildShapeFor(Collider* c, Vector3 scale, bool forMovingBody) const;
  void RebuildBody(Rigidbody* rb);
  void UpdateChildPoses(Rigidbody* rb);
  void AddBodyToWorld(Rigidbody* rb);
  void RemoveBodyFromWorld(Rigidbody* rb);
  void RefilterPairs(btCollisionObject* o);
  void WriteBack();
  /// Velocity of the collider's body (as the step began) or character mover.
  Vector3 VelocityOf(const Collider* c) const;
  btRigidBody* PrepareBody(Rigidbody* rb);
  /// The collider hit on object `o`, child `index` of a body's compound.
  Collider* ResolveCollider(const btCollisionObject* o, int index) const;
  bool LayersCollide(int a, int b) const;
  bool ResolveTriggers(QueryTriggerInteraction q) const;
  float ClampRayLength(Vector3 origin, float maxDistance) const;
  RaycastHit MakeHit(Collider* c, Vector3 point, Vector3 normal, float distance, int triangle) const;
  std::vector<Collider*> Overlap(btCollisionObject& probe, unsigned layerMask, bool triggers);

  // Used by the character mover.
  physics::SweepResult SweepController(const CharacterController& cc, Vector3 from, Vector3 delta, float inflate);
  /// Push that takes the controller's capsule out of what it overlaps at `center`, or zero.
  Vector3 PenetrationPush(const CharacterController& cc, Vector3 center, float radius);
  /// Normal of the ground under `point`, probed by a short ray; `fallback` when it misses.
  Vector3 GroundNormalAt(const CharacterController& cc, Vector3 point, Vector3 fallback);
  void PlaceController(CharacterController& cc);

  World& world_;
  Vector3 gravity_{0.0f, -9.81f, 0.0f};
  std::unique_ptr<btCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  std::unique_ptr<btOverlapFilterCallback> pairFilter_;
  std::vector<Collider*> colliders_;  ///< In the order they joined.
  std::vector<Rigidbody*> bodies_;    ///< In the order they joined.
  std::vector<physics::ColliderShape> shapeGraveyard_;  ///< Freed once no compound points at them.
  std::array<std::uint32_t, 32> layerMatrix_{};  ///< Bit b of row a: layers a and b collide.
  std::uint64_t syncedVersion_ = 0;
  std::uint64_t syncedLayerVersion_ = 0;
  std::vector<Collider*> syncQueue_;  ///< Reused by every pass: a frame syncs several times.
  std::vector<std::pair<int, Rigidbody*>> moving_;  ///< Reused by every step's write-back.
  bool structureDirty_ = false;
  bool syncing_ = false;
  float lastFixedDelta_ = 0.02f;
  physics::ContactTracker contacts_;
};

}  // namespace hw

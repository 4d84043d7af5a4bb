#pragma once
// The World's navigation: the mesh built from the static geometry of the
// loaded scene, queries on it, and the crowd that moves the NavMeshAgents.
// Reached as world.Local<NavMeshSystem>().
#include <memory>
#include <vector>

#include "engine/core/WorldSystem.h"
#include "engine/mesh/Mesh.h"
#include "engine/nav/DetourHandles.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshCrowd.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshQuery.h"

namespace hw {

class World;
struct NavMeshBuildResult;

class NavMeshSystem final : public WorldSystem {
 public:
  /// Agents move before animation reads their speed: animation systems order themselves after this.
  static constexpr int kSystemOrder = 100;

  explicit NavMeshSystem(World& world);
  ~NavMeshSystem() override;
  NavMeshSystem(const NavMeshSystem&) = delete;
  NavMeshSystem& operator=(const NavMeshSystem&) = delete;

  /// Used by the next build; a scene load builds with them.
  NavMeshBuildSettings settings;

  /// Rebuilds the mesh from every active static object's MeshFilter. Agents stay
  /// where they are and ask again for their destinations. On failure (logged as
  /// an error) the previous mesh is kept. Runs by itself after each scene load.
  bool Build();
  bool hasNavMesh();
  int polygonCount();
  Bounds bounds();

  /// Nearest mesh point within `maxDistance` of `point`.
  bool SamplePosition(Vector3 point, float maxDistance, NavMeshHit* hit);
  /// Corners from the mesh point at `from` to the one nearest `to`; true for a complete or partial path.
  bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath* path);
  /// True when the mesh's edge stops a straight walk from `from` to `to`; `hit` is where.
  bool Raycast(Vector3 from, Vector3 to, NavMeshHit* hit);
  /// The mesh edge nearest `point` on the mesh.
  bool FindClosestEdge(Vector3 point, NavMeshHit* hit);

  /// The walkable surface as world-space triangles, three points each, for the
  /// window's debug view; empty without a mesh. Reads only: builds nothing.
  std::vector<Vector3> SurfaceTriangles() const;

  /// Builds now if a scene was loaded before this system existed.
  void EnsureBuilt();
  NavMeshCrowd& crowd() { return crowd_; }
  /// An enabled agent joins the crowd; while a scene is loading it waits for that scene's mesh.
  void Join(NavMeshAgent& agent);
  void Leave(NavMeshAgent& agent) { crowd_.Unregister(agent); }

  void OnAfterUpdate(float deltaTime) override;
  void HashState(StateHasher& h) const override;
  int systemOrder() const override { return kSystemOrder; }

 private:
  void Install(NavMeshBuildResult result);
  Vector3 PlacementExtents() const;

  World& world_;
  int sceneLoadedHandler_ = 0;
  bool buildPending_ = false;
  int meshSceneHandle_ = 0;  ///< The scene the mesh was last built (or refused) for.
  // Declared so that the crowd goes first, then the query, then the mesh they use.
  nav::NavMeshHandle mesh_;
  std::unique_ptr<NavMeshQuery> query_;
  NavMeshCrowd crowd_;
  int polygonCount_ = 0;
  Bounds bounds_;
};

}  // namespace hw

#include "engine/nav/NavMeshSystem.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/World.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavVector.h"

namespace hw {

namespace {
std::string Milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds * 1000.0);
  return text;
}
}  // namespace

NavMeshSystem::NavMeshSystem(World& world) : world_(world), crowd_(world.log(), settings.agentRadius) {
  sceneLoadedHandler_ = world_.sceneLoaded.Add([this](const std::string&) { Build(); });
  // Made after a scene was loaded: that scene's mesh is built at first need.
  buildPending_ = world_.sceneHandle() > 0;
  meshSceneHandle_ = world_.sceneHandle();
}

NavMeshSystem::~NavMeshSystem() { world_.sceneLoaded.Remove(sceneLoadedHandler_); }

bool NavMeshSystem::Build() {
  buildPending_ = false;
  const bool newScene = meshSceneHandle_ != world_.sceneHandle();
  meshSceneHandle_ = world_.sceneHandle();
  const double started = world_.clock().RealtimeSeconds();
  const NavMeshGeometry geometry = NavMeshGeometry::CollectStatic(world_);
  NavMeshBuildResult result = NavMeshBuilder::Build(geometry, settings);
  if (!result.ok()) {
    world_.log().Error("Navigation mesh not built, the previous one is kept: " + result.error);
    // Agents of a newly loaded scene were waiting for its mesh: they take the old one.
    if (newScene) crowd_.Attach(mesh_.get(), query_.get(), settings.agentRadius);
    return false;
  }
  const int polygons = result.polygonCount;
  Install(std::move(result));
  const double seconds = world_.clock().RealtimeSeconds() - started;
  world_.log().Info("Navigation mesh built: " + std::to_string(polygons) + " polygons from " +
                    std::to_string(geometry.triangleCount()) + " static triangles in " + Milliseconds(seconds) + " ms");
  return true;
}

Vector3 NavMeshSystem::PlacementExtents() const {
  // An agent pressed against a wall stands up to its radius off the eroded
  // mesh; a spawn point may sit a little above or below the ground.
  const float across = std::max(2.0f * settings.agentRadius, 1.0f);
  return {across, settings.agentHeight, across};
}

void NavMeshSystem::Install(NavMeshBuildResult result) {
  std::unique_ptr<NavMeshQuery> query;
  if (result.mesh) {
    query = std::make_unique<NavMeshQuery>(*result.mesh, result.bounds, PlacementExtents());
    if (!query->valid()) {
      world_.log().Error("Navigation mesh queries could not be set up; the mesh is left empty");
      query.reset();
      result.mesh.reset();
    }
  }
  crowd_.Attach(result.mesh.get(), query.get(), settings.agentRadius);
  query_ = std::move(query);
  mesh_ = std::move(result.mesh);
  polygonCount_ = mesh_ ? result.polygonCount : 0;
  bounds_ = mesh_ ? result.bounds : Bounds{};
}

void NavMeshSystem::Join(NavMeshAgent& agent) {
  // Mid-load the mesh still belongs to the scene being left; sceneLoaded
  // builds the new one and places every waiting agent.
  crowd_.Register(agent, meshSceneHandle_ == world_.sceneHandle());
}

void NavMeshSystem::EnsureBuilt() {
  if (buildPending_) Build();
}

bool NavMeshSystem::hasNavMesh() {
  EnsureBuilt();
  return query_ != nullptr;
}

int NavMeshSystem::polygonCount() {
  EnsureBuilt();
  return polygonCount_;
}

Bounds NavMeshSystem::bounds() {
  EnsureBuilt();
  return bounds_;
}

bool NavMeshSystem::SamplePosition(Vector3 point, float maxDistance, NavMeshHit* hit) {
  EnsureBuilt();
  if (hit) *hit = NavMeshHit{point};
  return query_ && query_->SamplePosition(point, maxDistance, hit);
}

bool NavMeshSystem::CalculatePath(Vector3 from, Vector3 to, NavMeshPath* path) {
  EnsureBuilt();
  if (path) path->ClearCorners();
  return query_ && query_->CalculatePath(from, to, path);
}

bool NavMeshSystem::Raycast(Vector3 from, Vector3 to, NavMeshHit* hit) {
  EnsureBuilt();
  if (query_) return query_->Raycast(from, to, hit);
  if (hit) *hit = NavMeshHit{from, Vector3::zero(), 0.0f, 0, true};
  return true;
}

bool NavMeshSystem::FindClosestEdge(Vector3 point, NavMeshHit* hit) {
  EnsureBuilt();
  if (hit) *hit = NavMeshHit{point};
  return query_ && query_->FindClosestEdge(point, hit);
}

void NavMeshSystem::OnAfterUpdate(float deltaTime) {
  EnsureBuilt();
  crowd_.Step(deltaTime);
}

void NavMeshSystem::HashState(StateHasher& h) const {
  h.Add(polygonCount_);
  crowd_.HashState(h);
}

std::vector<Vector3> NavMeshSystem::SurfaceTriangles() const {
  std::vector<Vector3> out;
  const dtNavMesh* mesh = mesh_.get();
  if (!mesh) return out;
  for (int i = 0; i < mesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = mesh->getTile(i);
    if (!tile || !tile->header) continue;
    for (int p = 0; p < tile->header->polyCount; ++p) {
      const dtPoly& poly = tile->polys[p];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      // The detail triangles follow the ground; their corners are either the
      // polygon's own vertices or the detail mesh's extra ones.
      const dtPolyDetail& detail = tile->detailMeshes[p];
      for (unsigned t = 0; t < detail.triCount; ++t) {
        const unsigned char* tri = &tile->detailTris[(detail.triBase + t) * 4];
        for (int k = 0; k < 3; ++k) {
          const float* v = tri[k] < poly.vertCount ? &tile->verts[poly.verts[tri[k]] * 3]
                                                   : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
          out.push_back(nav::FromDetour(v));
        }
      }
    }
  }
  return out;
}

}  // namespace hw

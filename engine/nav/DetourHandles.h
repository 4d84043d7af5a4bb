/*
 * Pairs each Detour object with its matching dtFree function, since a plain delete would bypass
 * Detour's allocator. The deleters hold no state, and unique_ptr skips them for null, so they need
 * no check.
 */
#pragma once
// Owning handles for Detour objects, freed through Detour's own allocator.
#include <memory>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace hw::nav {

struct NavMeshFree {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavMeshQueryFree {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdFree {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

using NavMeshHandle = std::unique_ptr<dtNavMesh, NavMeshFree>;
using NavMeshQueryHandle = std::unique_ptr<dtNavMeshQuery, NavMeshQueryFree>;
using CrowdHandle = std::unique_ptr<dtCrowd, CrowdFree>;

}  // namespace hw::nav

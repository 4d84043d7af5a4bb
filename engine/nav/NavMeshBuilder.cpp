/*
 * Builds a one-tile Detour mesh from static triangles in a fixed chain of Recast steps. Build
 * checks the settings and grid size, then Rasterize fills a voxel heightfield, Partition shrinks
 * and divides the walkable part into regions, Polygonise turns those into polygons with height
 * detail, and MakeDetourMesh packs them for queries. The steps share a Stage, which gathers
 * Recast's messages and the first failure. Input with nothing walkable gives a null mesh and no
 * error, which callers must tell apart from a failure.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <Recast.h>
#include <DetourNavMeshBuilder.h>

#include <cmath>
#include <memory>
#include <vector>

namespace hw {

namespace {

// Polygons must carry a non-zero flag: Detour's default query filter rejects
// polygons whose flags are all clear.
constexpr unsigned short kWalkableFlag = 1;
constexpr unsigned char kWalkableArea = 0;
constexpr int kVertsPerPoly = 6;
constexpr int kMergeRegionCells = 20 * 20;  ///< Regions smaller than this merge into a neighbour.
constexpr float kDetailSampleCells = 6.0f;  ///< Height samples this many cells apart.

/// Keeps Recast's warnings and errors so a failed build can say why.
class RecastMessages : public rcContext {
 public:
  std::string text;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // Progress lines would bury the cause, so just warnings and errors are kept, joined by
    // semicolons.
    if (category == RC_LOG_PROGRESS) return;
    if (!text.empty()) text += "; ";
    text.append(msg, static_cast<size_t>(len));
  }
};

// The free function is a template argument, so the deleter stores nothing and one template serves
// all the Recast types below.
template <class T, void (*Free)(T*)>
struct RecastFree {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield = std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RecastFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Metres over cells: 0.4 / 0.1 is a hair below 4 in floats and must count as 4.
constexpr float kCellSlack = 1e-4f;
// Clearances round up so the agent never gets less room than asked: a radius of 0.6 over 0.25 m
// cells is 2.4 and becomes 3.
int CellsUp(float cells) { return static_cast<int>(std::ceil(cells - kCellSlack)); }
// The climb rounds down so no step higher than allowed is walked: 0.45 over 0.1 m cells is 4.5 and
// becomes 4.
int CellsDown(float cells) { return static_cast<int>(std::floor(cells + kCellSlack)); }

rcConfig MakeConfig(const NavMeshGeometry& geometry, const NavMeshBuildSettings& s) {
  // Zeroing also sets the fields not assigned below, such as the border and tile size, which a
  // single tile does without.
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  cfg.walkableHeight = CellsUp(s.agentHeight / cfg.ch);
  cfg.walkableClimb = CellsDown(s.agentClimb / cfg.ch);
  cfg.walkableRadius = CellsUp(s.agentRadius / cfg.cs);
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = s.maxSimplificationError;
  // Square metres become a cell count: 2 m² at a cell size of 0.25 is 2 / 0.0625 = 32 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = kMergeRegionCells;
  cfg.maxVertsPerPoly = kVertsPerPoly;
  // Unlike the cell counts above, the two detail values are in metres: 6 cells of 0.25 sample
  // every 1.5 m.
  cfg.detailSampleDist = cfg.cs * kDetailSampleCells;
  cfg.detailSampleMaxError = cfg.ch;
  // The grid size is worked out from these bounds, so they must be filled first.
  rcCalcBounds(geometry.vertices.data(), geometry.vertexCount(), cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

struct Stage {
  RecastMessages log;
  std::string error;
  // Returns false so that a step can fail with a single return, which also stops the chain in
  // Build.
  bool Fail(const char* what) {
    error = std::string(what) + (log.text.empty() ? "" : " (" + log.text + ")");
    return false;
  }
};

bool Rasterize(Stage& st, const NavMeshGeometry& g, const rcConfig& cfg, rcHeightfield& hf) {
  if (!rcCreateHeightfield(&st.log, hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return st.Fail("out of memory for the voxel grid");
  }
  // Zero is Recast's unwalkable area. Marking changes just the triangles within the slope limit;
  // steeper ones stay zero but are still voxelised, so they block as obstacles.
  std::vector<unsigned char> areas(static_cast<size_t>(g.triangleCount()), 0);
  rcMarkWalkableTriangles(&st.log, cfg.walkableSlopeAngle, g.vertices.data(), g.vertexCount(), g.triangles.data(),
                          g.triangleCount(), areas.data());
  if (!rcRasterizeTriangles(&st.log, g.vertices.data(), g.vertexCount(), g.triangles.data(), areas.data(),
                            g.triangleCount(), hf, cfg.walkableClimb)) {
    return st.Fail("could not voxelise the static geometry");
  }
  // This filter can make a span walkable again, such as a kerb within the climb height, so it runs
  // before the two that only take walkable spans away.
  rcFilterLowHangingWalkableObstacles(&st.log, cfg.walkableClimb, hf);
  rcFilterLedgeSpans(&st.log, cfg.walkableHeight, cfg.walkableClimb, hf);
  rcFilterWalkableLowHeightSpans(&st.log, cfg.walkableHeight, hf);
  return true;
}

bool Partition(Stage& st, const rcConfig& cfg, rcHeightfield& hf, rcCompactHeightfield& chf) {
  if (!rcBuildCompactHeightfield(&st.log, cfg.walkableHeight, cfg.walkableClimb, hf, chf)) {
    return st.Fail("could not compact the voxel grid");
  }
  // Erosion comes before the distance field and regions, so both are built from the area already
  // pulled back from the walls. Agents can then be treated as points on the finished mesh.
  if (!rcErodeWalkableArea(&st.log, cfg.walkableRadius, chf)) return st.Fail("could not erode by the agent radius");
  if (!rcBuildDistanceField(&st.log, chf)) return st.Fail("could not build the distance field");
  // Regions grow along the distance field, so it must exist by now. The 0 is the border width.
  if (!rcBuildRegions(&st.log, chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return st.Fail("could not build regions");
  return true;
}

bool Polygonise(Stage& st, const rcConfig& cfg, rcCompactHeightfield& chf, rcPolyMesh& pmesh, rcPolyMeshDetail& dmesh) {
  ContourSet cset(rcAllocContourSet());
  if (!cset) return st.Fail("out of memory for contours");
  if (!rcBuildContours(&st.log, chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    return st.Fail("could not trace region outlines");
  }
  if (!rcBuildPolyMesh(&st.log, *cset, cfg.maxVertsPerPoly, pmesh)) return st.Fail("could not build polygons");
  // Heights are sampled from the compact heightfield, which must therefore outlive the polygon
  // step.
  if (!rcBuildPolyMeshDetail(&st.log, pmesh, chf, cfg.detailSampleDist, cfg.detailSampleMaxError, dmesh)) {
    return st.Fail("could not build the height detail");
  }
  for (int i = 0; i < pmesh.npolys; ++i) {
    // Read the area before the next line overwrites it, since the flag depends on Recast's value.
    const bool walkable = pmesh.areas[i] == RC_WALKABLE_AREA;
    pmesh.areas[i] = kWalkableArea;
    pmesh.flags[i] = walkable ? kWalkableFlag : 0;
  }
  return true;
}

// Voxels put a surface up to one cell height above the real one (exactly one
// for a floor on a cell boundary); lowering it by half a cell halves the worst
// error and centres it, so agents neither float nor sink by more than ch / 2.
std::vector<float> LoweredDetail(const rcPolyMeshDetail& dmesh, float ch) {
  std::vector<float> v(dmesh.verts, dmesh.verts + static_cast<size_t>(dmesh.nverts) * 3);
  // Starts at 1 and steps by 3 to touch just the heights; at a cell height of 0.1 each drops by
  // 0.05.
  for (size_t i = 1; i < v.size(); i += 3) v[i] -= ch * 0.5f;
  return v;
}

// The grid's bounds include every obstacle; the surface's are what agents can reach.
Bounds SurfaceBounds(const std::vector<float>& verts) {
  // Reads the first vertex without a check, so the list must not be empty; Build returns before
  // this point when there are no polygons.
  Bounds b{{verts[0], verts[1], verts[2]}, {}};
  for (size_t i = 3; i + 2 < verts.size(); i += 3) b.Encapsulate({verts[i], verts[i + 1], verts[i + 2]});
  return b;
}

bool MakeDetourMesh(Stage& st, const NavMeshBuildSettings& s, const rcConfig& cfg, const rcPolyMesh& pmesh,
                    const rcPolyMeshDetail& dmesh, NavMeshBuildResult& out) {
  dtNavMeshCreateParams p{};
  p.verts = pmesh.verts;
  p.vertCount = pmesh.nverts;
  p.polys = pmesh.polys;
  p.polyAreas = pmesh.areas;
  p.polyFlags = pmesh.flags;
  p.polyCount = pmesh.npolys;
  p.nvp = pmesh.nvp;
  // The parameters keep a bare pointer into this copy, so it has to live until the data is packed.
  const std::vector<float> detail = LoweredDetail(dmesh, cfg.ch);
  p.detailMeshes = dmesh.meshes;
  p.detailVerts = detail.data();
  p.detailVertsCount = dmesh.nverts;
  p.detailTris = dmesh.tris;
  p.detailTriCount = dmesh.ntris;
  // Detour takes these three in metres, so the settings are passed rather than the rounded cell
  // counts.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentClimb;
  rcVcopy(p.bmin, pmesh.bmin);
  rcVcopy(p.bmax, pmesh.bmax);
  // Polygon vertices are stored as cell steps from this corner, so moving it lowers them by the
  // same half cell as the detail heights.
  p.bmin[1] -= cfg.ch * 0.5f;
  p.bmax[1] -= cfg.ch * 0.5f;
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return st.Fail("could not pack the navigation data");
  nav::NavMeshHandle mesh(dtAllocNavMesh());
  // With this flag the mesh owns the buffer once init succeeds. On failure it still belongs to
  // this function, which frees it.
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return st.Fail("could not load the navigation data");
  }
  // The result is filled in only after everything has succeeded, so a failed build leaves its mesh
  // null.
  out.mesh = std::move(mesh);
  out.polygonCount = pmesh.npolys;
  out.bounds = SurfaceBounds(detail);
  return true;
}

}  // namespace

NavMeshBuildResult NavMeshBuilder::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
  NavMeshBuildResult result;
  if (const std::string problem = settings.Problem(); !problem.empty()) {
    result.error = "bad settings: " + problem;
    return result;
  }
  if (geometry.empty()) return result;
  const rcConfig cfg = MakeConfig(geometry, settings);
  // Widened before multiplying: 70000 x 70000 is 4.9 billion and would overflow a 32-bit int. The
  // limit is tested before any grid memory is allocated.
  const long long cells = static_cast<long long>(cfg.width) * cfg.height;
  if (cells > settings.maxGridCells) {
    result.error = "the static geometry needs a " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                   " voxel grid, more than the limit of " + std::to_string(settings.maxGridCells) +
                   " cells; raise cellSize or the limit";
    return result;
  }
  // Recast rounds to the nearest cell, so geometry 0.1 m wide at a cell size of 0.25 gets a width
  // of 0 and has nothing to walk on.
  if (cfg.width == 0 || cfg.height == 0) return result;

  Stage st;
  Heightfield hf(rcAllocHeightfield());
  CompactHeightfield chf(rcAllocCompactHeightfield());
  PolyMesh pmesh(rcAllocPolyMesh());
  PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
  // The && chain stops at the first failure, so no null allocation is dereferenced and no step
  // runs on incomplete input.
  const bool built = hf && chf && pmesh && dmesh && Rasterize(st, geometry, cfg, *hf) && Partition(st, cfg, *hf, *chf) &&
                     Polygonise(st, cfg, *chf, *pmesh, *dmesh);
  if (!built) {
    // A failed allocation above never reaches Fail, so an empty error here means memory ran out.
    result.error = st.error.empty() ? "out of memory" : st.error;
    return result;
  }
  if (pmesh->npolys == 0) return result;
  if (!MakeDetourMesh(st, settings, cfg, *pmesh, *dmesh, result)) result.error = st.error;
  return result;
}

}  // namespace hw

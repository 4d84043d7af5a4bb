/*
 * Answers point, path, ray and edge queries on one Detour mesh. World points are first snapped to
 * a polygon by Nearest, and the resulting reference and point are what the Detour searches start
 * from; results are converted back on the way out. PathLength differs: it measures a polygon list
 * its caller already has. CalculatePath and FindClosestEdge search in the node pool of the one
 * shared query object, so they must not run at the same time on one instance.
 */
#include "engine/nav/NavMeshQuery.h"

#include <algorithm>
#include <cfloat>
#include <vector>

#include "engine/nav/NavVector.h"

namespace hw {

namespace {
constexpr int kSearchNodes = 4096;   ///< Node pool of path searches; a longer search ends partial.
// Size of the stack buffers for paths and rays. A path through more polygons is cut short, so its
// last polygon is not the end and it is reported partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr float kWidenFactor = 4.0f;
constexpr int kMaxWidenings = 32;  ///< 4^32 m is past any float a level holds.
constexpr int kWalkableMask = 1;

// Detour leaves `h` untouched when it finds no height at that spot, so the result falls back to
// p.y.
float Height(const dtNavMeshQuery& q, dtPolyRef ref, Vector3 p) {
  float h = p.y;
  const auto pos = nav::ToDetour(p);
  q.getPolyHeight(ref, pos.data(), &h);
  return h;
}

// For rays `found` means blocked, so a clear ray still gets its end position but mask 0.
void Fill(NavMeshHit* hit, Vector3 position, Vector3 normal, float distance, bool found) {
  if (!hit) return;
  hit->position = position;
  hit->normal = normal;
  hit->distance = distance;
  hit->mask = found ? kWalkableMask : 0;
  hit->hit = found;
}
}  // namespace

NavMeshQuery::NavMeshQuery(const dtNavMesh& mesh, Bounds meshBounds, Vector3 placementExtents)
    : bounds_(meshBounds), placementExtents_(placementExtents) {
  nav::NavMeshQueryHandle q(dtAllocNavMeshQuery());
  // On failure query_ stays null: valid() is false and Nearest returns an empty Location.
  if (q && dtStatusSucceed(q->init(&mesh, kSearchNodes))) query_ = std::move(q);
}

// Mesh diagonal plus one, so it stays above zero even for a flat or empty box.
float NavMeshQuery::reach() const { return bounds_.size().magnitude() + 1.0f; }

NavMeshQuery::Location NavMeshQuery::Nearest(Vector3 point, Vector3 halfExtents) const {
  if (!query_ || !nav::IsFinite(point) || !nav::IsFinite(halfExtents)) return {};
  const auto center = nav::ToDetour(point);
  const auto extents = nav::ToDetour(halfExtents);
  Location loc;
  float nearest[3];
  // An empty box is still a success in Detour, with ref 0 and `nearest` unwritten; hence the ref
  // test before reading it.
  if (dtStatusFailed(query_->findNearestPoly(center.data(), extents.data(), &filter_, &loc.ref, nearest))) return {};
  if (loc.ref) loc.point = nav::FromDetour(nearest);
  return loc;
}

NavMeshQuery::Location NavMeshQuery::NearestAnywhere(Vector3 point) const {
  if (!nav::IsFinite(point)) return {};
  // Widening stops once the box would hold the whole mesh as seen from `point`.
  const float limit = reach() + Vector3::Distance(point, bounds_.center);
  Vector3 e = placementExtents_;
  // With extents 1, 2, 1 and a limit of 100, x goes 1, 4, 16, 64, 256 and the search gives up
  // after the fifth box.
  for (int i = 0; i < kMaxWidenings; ++i, e *= kWidenFactor) {
    if (Location loc = Nearest(point, e)) return loc;
    if (e.x > limit && e.y > limit) break;
  }
  return {};
}

bool NavMeshQuery::SamplePosition(Vector3 point, float maxDistance, NavMeshHit* hit) const {
  Fill(hit, point, Vector3::zero(), 0.0f, false);
  // Written as a negation so that NaN is refused along with negative distances.
  if (!(maxDistance >= 0.0f)) return false;
  // The clamp also turns an infinite maxDistance into a finite box, which Nearest requires.
  const float box = std::min(maxDistance, reach() + Vector3::Distance(point, bounds_.center));
  const Location loc = Nearest(point, {box, box, box});
  if (!loc) return false;
  const float d = Vector3::Distance(point, loc.point);
  // The box reaches past the sphere at its corners: with maxDistance 1, a point 0.9 off in both x
  // and z is about 1.27 away and is refused.
  if (d > maxDistance) return false;
  Fill(hit, loc.point, Vector3::up(), d, true);
  return true;
}

bool NavMeshQuery::CalculatePath(Vector3 from, Vector3 to, NavMeshPath* path) {
  if (!path) return false;
  path->ClearCorners();
  const Location start = Nearest(from, placementExtents_);
  const Location end = NearestAnywhere(to);
  if (!start || !end) return false;
  dtPolyRef polys[kMaxPathPolys];
  int count = 0;
  const auto a = nav::ToDetour(start.point), b = nav::ToDetour(end.point);
  const dtStatus status = query_->findPath(start.ref, end.ref, a.data(), b.data(), &filter_, polys, &count, kMaxPathPolys);
  if (dtStatusFailed(status) || count == 0) return false;
  // Both tests are needed: an unreachable end sets the partial flag, while a full buffer only
  // shows in the last polygon.
  const bool reached = polys[count - 1] == end.ref && !(status & DT_PARTIAL_RESULT);
  Vector3 stop = end.point;
  if (!reached) {
    float clamped[3];
    // Ends the walk at the point of the last polygon nearest the destination, so the corners stay
    // inside the corridor.
    query_->closestPointOnPoly(polys[count - 1], b.data(), clamped, nullptr);
    stop = nav::FromDetour(clamped);
  }
  std::vector<float> corners(kMaxCorners * 3);
  const int n = StraightPath(start.point, stop, polys, count, corners.data());
  for (int i = 0; i < n; ++i) path->corners.push_back(nav::FromDetour(&corners[static_cast<size_t>(i) * 3]));
  // An end that had to be moved far onto the mesh is not where the caller asked to go.
  const bool endOnMesh = static_cast<bool>(Nearest(to, placementExtents_));
  path->status = reached && endOnMesh ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
  return n > 0;
}

// `corners` must have room for kMaxCorners * 3 floats. A full buffer is not a failure: it returns
// kMaxCorners, which PathLength checks for.
int NavMeshQuery::StraightPath(Vector3 from, Vector3 to, const dtPolyRef* polys, int count, float* corners) const {
  unsigned char flags[kMaxCorners];
  dtPolyRef refs[kMaxCorners];
  int n = 0;
  const auto a = nav::ToDetour(from), b = nav::ToDetour(to);
  if (dtStatusFailed(query_->findStraightPath(a.data(), b.data(), polys, count, corners, flags, refs, &n, kMaxCorners))) {
    return 0;
  }
  return n;
}

float NavMeshQuery::PathLength(Vector3 from, Vector3 to, const dtPolyRef* polys, int count) const {
  if (!query_ || count <= 0) return 0.0f;
  std::vector<float> corners(kMaxCorners * 3);
  const int n = StraightPath(from, to, polys, count, corners.data());
  float length = 0.0f;
  Vector3 at = from;
  for (int i = 0; i < n; ++i) {
    const Vector3 c = nav::FromDetour(&corners[static_cast<size_t>(i) * 3]);
    length += Vector3::Distance(at, c);
    at = c;
  }
  // A path with more corners than fit ends its count at the last one kept.
  if (n == kMaxCorners) length += Vector3::Distance(at, to);
  return length;
}

bool NavMeshQuery::Raycast(Vector3 from, Vector3 to, NavMeshHit* hit) const {
  const Location start = Nearest(from, placementExtents_);
  // A start off the mesh counts as blocked on the spot, with distance 0 and no normal.
  if (!start || !nav::IsFinite(to)) {
    Fill(hit, from, Vector3::zero(), 0.0f, true);
    return true;
  }
  const auto a = nav::ToDetour(start.point), b = nav::ToDetour(to);
  float t = FLT_MAX;
  float normal[3] = {0, 0, 0};
  dtPolyRef visited[kMaxPathPolys];
  int nvisited = 0;
  query_->raycast(start.ref, a.data(), b.data(), &filter_, &t, normal, visited, &nvisited, kMaxPathPolys);
  // Detour gives the wall as a fraction of the walk and FLT_MAX when the end is reached: t = 0.25
  // on an 8 m ray stops 2 m along.
  const bool blocked = t <= 1.0f;
  Vector3 stop = blocked ? Vector3::Lerp(start.point, to, t) : to;
  // The ray ignores height, so the stop is put back on the ground of the last polygon crossed.
  if (nvisited > 0) stop.y = Height(*query_, visited[nvisited - 1], stop);
  Fill(hit, stop, blocked ? nav::FromDetour(normal) : Vector3::zero(), Vector3::Distance(start.point, stop), blocked);
  return blocked;
}

bool NavMeshQuery::FindClosestEdge(Vector3 point, NavMeshHit* hit) {
  Fill(hit, point, Vector3::zero(), 0.0f, false);
  const Location start = Nearest(point, placementExtents_);
  if (!start) return false;
  const auto c = nav::ToDetour(start.point);
  const float radius = reach();
  float distance = radius;
  float position[3], normal[3];
  if (dtStatusFailed(query_->findDistanceToWall(start.ref, c.data(), radius, &filter_, &distance, position, normal)) ||
      distance >= radius) {
    return false;
  }
  Fill(hit, nav::FromDetour(position), nav::FromDetour(normal), distance, true);
  return true;
}

}  // namespace hw

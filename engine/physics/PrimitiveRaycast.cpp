/*
 * Answers ray queries in closed form by working in the shape's own frame. RaycastPrimitive moves
 * the ray there, picks a solver by Bullet's shape type and turns the resulting normal back to
 * world space. Each solver reports the first entry point and writes the hit only on success, so a
 * miss leaves the caller's RayHit untouched. Distances need no conversion because a rigid pose
 * keeps lengths.
 */
#include "engine/physics/PrimitiveRaycast.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace hw::physics {

namespace {

/// First entry of the ray o + d t into a sphere at `c`, or a negative value.
float EnterSphere(const btVector3& o, const btVector3& d, const btVector3& c, float r) {
  // With d of unit length the quadratic is t² + 2bt + q = 0, and the smaller root is the entry.
  // From (-5,0,0) along +X at a unit sphere on the origin: b = -5, q = 24, disc = 1, t = 4.
  const btVector3 m = o - c;
  const float b = m.dot(d);
  const float q = m.length2() - r * r;
  const float disc = b * b - q;
  if (disc < 0.0f) return -1.0f;
  return -b - std::sqrt(disc);
}

bool Sphere(const btSphereShape& s, const btVector3& o, const btVector3& d, float length, RayHit& hit) {
  const float r = s.getRadius();
  // A start exactly on the surface counts as inside; without this it could hit at distance 0.
  if (o.length2() <= r * r) return false;
  const float t = EnterSphere(o, d, btVector3(0, 0, 0), r);
  if (t < 0.0f || t > length) return false;
  hit.distance = t;
  hit.normal = (o + d * t) / r;
  return true;
}

bool Box(const btBoxShape& s, const btVector3& o, const btVector3& d, float length, RayHit& hit) {
  const btVector3 h = s.getHalfExtentsWithMargin();
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int axis = -1;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(o[i]) > h[i]) inside = false;
    // A ray parallel to this pair of faces never crosses them, so it either misses outright or
    // leaves the interval unchanged, and the division is avoided.
    if (std::fabs(d[i]) < 1e-12f) {
      if (std::fabs(o[i]) > h[i]) return false;
      continue;
    }
    float t1 = (-h[i] - o[i]) / d[i];
    float t2 = (h[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    // The last slab entered holds the face that is hit, so its axis gives the normal.
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    exit = std::min(exit, t2);
  }
  // enter > exit means the ray left one slab before reaching another.
  if (inside || axis < 0 || enter > exit || enter < 0.0f || enter > length) return false;
  hit.distance = enter;
  hit.normal = btVector3(0, 0, 0);
  hit.normal[axis] = d[axis] > 0.0f ? -1.0f : 1.0f;
  return true;
}

bool Capsule(const btCapsuleShape& s, const btVector3& o, const btVector3& d, float length, RayHit& hit) {
  const int a = s.getUpAxis();
  const float r = s.getRadius();
  const float half = s.getHalfHeight();
  const float along = std::max(-half, std::min(half, o[a]));
  btVector3 nearest(0, 0, 0);
  nearest[a] = along;
  // Inside means within r of the nearest point on the core segment.
  if ((o - nearest).length2() <= r * r) return false;
  float best = std::numeric_limits<float>::infinity();
  btVector3 normal;
  // The straight part: the ray against an infinite cylinder, kept between the caps.
  btVector3 op = o, dp = d;
  op[a] = 0.0f;
  dp[a] = 0.0f;
  const float qa = dp.length2();
  // A ray along the axis can only enter through a cap. Otherwise qa stays in the formula, since dp
  // is no longer unit length.
  if (qa > 1e-12f) {
    const float qb = op.dot(dp);
    const float qc = op.length2() - r * r;
    const float disc = qb * qb - qa * qc;
    if (disc >= 0.0f) {
      const float t = (-qb - std::sqrt(disc)) / qa;
      const float y = o[a] + d[a] * t;
      if (t >= 0.0f && y >= -half && y <= half) {
        best = t;
        normal = (op + dp * t) / r;
      }
    }
  }
  for (const float end : {-half, half}) {
    btVector3 c(0, 0, 0);
    c[a] = end;
    const float t = EnterSphere(o, d, c, r);
    if (t >= 0.0f && t < best) {
      best = t;
      normal = (o + d * t - c) / r;
    }
  }
  // A miss leaves best infinite, beyond any finite length.
  if (best > length) return false;
  hit.distance = best;
  hit.normal = normal;
  return true;
}

}  // namespace

// Keep these types in step with the switch in RaycastPrimitive, which answers false for others.
bool IsRayPrimitive(const btCollisionShape* shape) {
  const int type = shape->getShapeType();
  return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

bool RaycastPrimitive(const btCollisionShape* shape, const btTransform& pose, const btVector3& origin,
                      const btVector3& direction, float length, RayHit& hit) {
  const btTransform inverse = pose.inverse();
  const btVector3 o = inverse * origin;
  const btVector3 d = inverse.getBasis() * direction;
  bool found = false;
  switch (shape->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: found = Sphere(*static_cast<const btSphereShape*>(shape), o, d, length, hit); break;
    case BOX_SHAPE_PROXYTYPE: found = Box(*static_cast<const btBoxShape*>(shape), o, d, length, hit); break;
    case CAPSULE_SHAPE_PROXYTYPE: found = Capsule(*static_cast<const btCapsuleShape*>(shape), o, d, length, hit); break;
    default: return false;
  }
  if (found) hit.normal = (pose.getBasis() * hit.normal).normalized();
  return found;
}

}  // namespace hw::physics

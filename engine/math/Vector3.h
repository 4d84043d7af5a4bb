/*
 * Supplies the vector arithmetic that the rotations, matrices, rays and meshes are built on.
 * Vectors are passed and returned by value, and apart from the compound assignments, Normalize()
 * and the writable index, operations leave their operands alone. Functions that divide by a length
 * mostly test it first and return a fixed answer for a vanishing one, which callers compare with
 * zero(). Slerp and RotateTowards are just declared here, because their bodies need Quaternion,
 * whose header includes this one.
 */
#pragma once
#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace hw {

/// A point or direction. Y is up, Z forward, X right.
struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  // Explicit, like the conversion back to Vector2, so that a dimension is not gained or dropped
  // unnoticed.
  constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  // Forward is +Z here, while the projections in Matrix4x4 look down -z, so a view matrix has to
  // flip that axis.
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // No check for zero here: s must be non-zero, and the helpers below test a length before
  // dividing by it.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
  // Compares exactly, with no tolerance: values that differ by rounding are unequal, and a NaN
  // component makes a vector unequal to itself.
  constexpr bool operator==(const Vector3&) const = default;
  // An index other than 0 or 1 selects z, so 2 is the intended last value and larger ones are not
  // reported.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr explicit operator Vector2() const { return {x, y}; }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  /// Unit vector, or zero when the length is at most 0.00001.
  Vector3 normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? *this / m : zero();
  }
  void Normalize() { *this = normalized(); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b) {
    // Order matters: Cross(right, up) is forward, and Cross(up, right) is back. The length equals
    // the area of the parallelogram the two vectors span.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Works on each component alone, so the result can be a corner that is neither input: (1, 5, 0)
  // and (2, 3, 0) give (1, 3, 0).
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    const Vector3 d = target - current;
    const float m = d.magnitude();
    // Returning target itself makes the arrival exact, so callers may compare for equality. The
    // zero test guards the division when maxDelta is negative.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
  }
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    const float s = Dot(onNormal, onNormal);
    if (s < Mathf::Epsilon) return zero();
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) on (2, 0,
    // 0) gives 6 / 4 = 1.5 and so (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / s);
  }
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    const float s = Dot(planeNormal, planeNormal);
    // Without a usable normal there is no plane to flatten onto, so v comes back unchanged,
    // whereas Project returns zero.
    if (s < Mathf::Epsilon) return v;
    return v - planeNormal * (Dot(v, planeNormal) / s);
  }
  // The normal must have unit length. With up as normal, (1, -1, 0) has a dot product of -1 and
  // bounces to (1, 1, 0).
  static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * Dot(normal, dir)); }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    // Comparing squares spares the root for vectors already short enough. maxLength should not be
    // negative, as squaring hides its sign.
    return v.sqrMagnitude() > maxLength * maxLength ? v.normalized() * maxLength : v;
  }
  /// Unsigned angle in degrees, 0 when either vector is (nearly) zero.
  static float Angle(Vector3 from, Vector3 to) {
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the quotient for parallel vectors just past 1, where acos would return
    // NaN.
    return std::acos(Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  /// Angle around `axis` in (-180, 180]: positive is clockwise looking down the axis.
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float a = Angle(from, to);
    const Vector3 c = Cross(from, to);
    // The axis decides the sign and nothing else; the size is the full angle between the vectors,
    // not one measured in the plane across the axis. Forward to right about up gives +90.
    return Dot(axis, c) < 0.0f ? -a : a;
  }
  static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude);
  static Vector3 Slerp(Vector3 a, Vector3 b, float t);
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Serves as the homogeneous form in Matrix4x4: w is 1 for points and 0 for directions. Its default
// w is 0.
struct Vector4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vector4&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
};

}  // namespace hw

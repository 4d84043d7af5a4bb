/*
 * Creates, blends and applies rotations, and reads them back as Euler angles. The functions that
 * build a rotation from directions normalise them first and fall back to the identity when a
 * direction has no length. A quaternion and its negative mean the same rotation, so Angle and the
 * blends look at the sign of the dot product to take the shorter way. The two Vector3 functions at
 * the end are defined here because they need quaternions, while Quaternion.h itself includes
 * Vector3.h.
 */
#include "engine/math/Quaternion.h"

namespace hw {

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  const float hx = ex * Mathf::Deg2Rad * 0.5f, hy = ey * Mathf::Deg2Rad * 0.5f, hz = ez * Mathf::Deg2Rad * 0.5f;
  const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  // In a product the right factor turns the vector first, so this order is what makes Z act before
  // X and X before Y.
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.normalized();
  // normalized() returns exact zeros for a vector that is too short, so this exact comparison is
  // reliable.
  if (n == Vector3::zero()) return identity();
  const float h = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(h);
  // A 90 degree turn about up gives (0, 0.707, 0, 0.707), which carries forward (+Z) to right
  // (+X).
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

namespace {
Quaternion FromBasis(Vector3 xa, Vector3 ya, Vector3 za) {
  // Columns xa, ya, za form the rotation matrix.
  const float m00 = xa.x, m01 = ya.x, m02 = za.x;
  const float m10 = xa.y, m11 = ya.y, m12 = za.y;
  const float m20 = xa.z, m21 = ya.z, m22 = za.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch takes the root of a component that is large enough, so s is not close to zero when
  // it divides. A half turn about Y has the diagonal -1, 1, -1 and trace -1; the third branch then
  // gets s = 4 and y = 1.
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}
}  // namespace

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 za = forward.normalized();
  if (za == Vector3::zero()) return identity();
  // Up cross forward points right in these axes; swapping the operands would mirror the basis. A
  // zero up vector also ends in the fallback below.
  Vector3 xa = Vector3::Cross(up, za).normalized();
  if (xa == Vector3::zero()) {
    // Up is parallel to forward: take the shortest arc from the Z axis instead.
    return FromToRotation(Vector3::forward(), za);
  }
  const Vector3 ya = Vector3::Cross(za, xa);
  return FromBasis(xa, ya, za);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized(), b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  const float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // For opposite directions the cross product and 1 + d both vanish, so the general formula has no
  // axis to offer. Any perpendicular axis will do; up replaces right when a itself lies along X.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin(angle) and w is 1 + cos(angle), which stand in the ratio of
  // the half angle's sine and cosine. Normalising is enough, with no trigonometric call.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // The absolute value treats q and -q as equal, and the cap keeps rounding from pushing acos out
  // of its domain.
  const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const float m = std::sqrt(Dot(q, q));
  if (m < Mathf::Epsilon) return identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // Flipping b keeps its rotation but makes the blend follow the shorter arc.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Near-equal rotations have a sine close to zero, which would be a poor divisor below; a
  // straight blend is practically the same there.
  if (d > 0.9995f) {
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
  }
  const float theta = std::acos(d);
  const float s = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  // Avoids dividing by zero and lands exactly on the target. Otherwise 30 degrees allowed out of
  // 90 gives t = 1/3.
  if (angle == 0.0f) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::eulerAngles() const {
  const float r02 = 2.0f * (x * z + w * y), r22 = 1.0f - 2.0f * (x * x + y * y);
  const float r10 = 2.0f * (x * y + w * z), r11 = 1.0f - 2.0f * (x * x + z * z);
  const float r12 = 2.0f * (y * z - w * x);
  const float r00 = 1.0f - 2.0f * (y * y + z * z), r20 = 2.0f * (x * z - w * y);
  float ex, ey, ez;
  // atan2 of sine and cosine stays exact near the poles, where asin loses digits.
  const float cx = std::sqrt(r10 * r10 + r11 * r11);
  ex = std::atan2(-r12, cx);
  if (cx > 1e-5f) {
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // With X at 90 or -90 degrees, Y and Z turn about the same line and cannot be told apart, so Y
    // takes the whole turn. Euler(90, 50, 20) reads back as about (90, 30, 0).
    ey = std::atan2(-r20, r00);
    ez = 0.0f;
  }
  auto wrap = [](float rad) {
    float d = rad * Mathf::Rad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay inside
    // the range.
    return d >= 360.0f ? 0.0f : d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  const Vector3 u{x, y, z};
  // Gives the same result as q * v * inverse(q) with two cross products. It expects a unit
  // quaternion.
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  t = Mathf::Clamp01(t);
  const float ma = a.magnitude(), mb = b.magnitude();
  if (ma < 1e-6f || mb < 1e-6f) return Lerp(a, b, t);
  // Direction and length are blended separately: halfway between lengths 2 and 4 the result has
  // length 3, where a straight Lerp would cut the corner.
  const Quaternion q = Quaternion::SlerpUnclamped(Quaternion::identity(), Quaternion::FromToRotation(a, b), t);
  return (q * (a / ma)) * Mathf::LerpUnclamped(ma, mb, t);
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitude) {
  const float mc = current.magnitude(), mt = target.magnitude();
  if (mc < 1e-6f || mt < 1e-6f) return MoveTowards(current, target, maxMagnitude);
  const float angle = Angle(current, target) * Mathf::Deg2Rad;
  // The fraction of the full turn allowed in this call, capped at 1 so the target is not overshot.
  const float step = angle > 0.0f ? std::min(1.0f, maxRadians / angle) : 1.0f;
  const Quaternion q = Quaternion::SlerpUnclamped(Quaternion::identity(), Quaternion::FromToRotation(current, target), step);
  return (q * (current / mc)) * Mathf::MoveTowards(mc, mt, maxMagnitude);
}

}  // namespace hw

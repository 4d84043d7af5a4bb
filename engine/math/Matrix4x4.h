#pragma once
// A 4x4 matrix for cameras and the window: column vectors, stored column by
// column as OpenGL reads them. Projections follow the OpenGL convention (camera
// space looks down -z, depth maps to -1..1).
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace hw {

struct Matrix4x4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  ///< Column-major.

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 zero();
  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  /// Translation, then rotation, then scale applied to a point: T * R * S.
  static Matrix4x4 TRS(Vector3 t, Quaternion q, Vector3 s);
  /// Vertical field of view in degrees; maps camera space (looking down -z) to clip space.
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  float operator()(int row, int col) const { return m[col * 4 + row]; }
  float& operator()(int row, int col) { return m[col * 4 + row]; }
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  bool operator==(const Matrix4x4&) const = default;

  /// Full projective transform of a point, divided by w (w near 0 is kept at a tiny value of its sign).
  Vector3 MultiplyPoint(Vector3 p) const;
  /// Affine transform of a point (the last row is ignored).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  /// Rotation and scale only.
  Vector3 MultiplyVector(Vector3 v) const;

  Matrix4x4 transpose() const;
  float determinant() const;
  /// The inverse; the zero matrix when this one is singular.
  Matrix4x4 inverse() const;
};

}  // namespace hw

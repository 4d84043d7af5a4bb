#pragma once
// A trail left behind a moving object: the points its object passed through
// in the last `time` seconds, as state for the window. The FxSystem samples the
// object's position each frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

class StateHasher;

class TrailRenderer : public Component {
 public:
  /// Points kept at most; the oldest go first past this.
  static constexpr int kMaxPoints = 4096;

  float time = 5.0f;               ///< Seconds a point stays. [Limit: >= 0]
  float minVertexDistance = 0.1f;  ///< A new point needs the object this far from the last one.
  float startWidth = 1.0f;
  float endWidth = 0.0f;
  float widthMultiplier = 1.0f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool emitting = true;      ///< Adds points while on; the trail fades out either way.
  bool autodestruct = false; ///< Destroys the object once the trail has faded out completely.

  int positionCount() const { return static_cast<int>(points_.size()); }
  /// Oldest first; out of range reads the origin.
  Vector3 GetPosition(int index) const;
  void AddPosition(Vector3 p);
  void Clear() { points_.clear(); }

  /// Ages the trail and samples the object (the FxSystem calls this).
  void Advance(float deltaTime);
  void HashInto(StateHasher& h) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  struct Point {
    Vector3 position;
    float age = 0.0f;
  };
  std::vector<Point> points_;
  bool hadPoints_ = false;
};

}  // namespace hw

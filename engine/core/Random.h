#pragma once
// The World's seeded generator (xoshiro256**) with our own uniform mappings, so
// the same seed gives the same draws on every machine and compiler.
#include <cstdint>

#include "engine/math/Quaternion.h"

namespace hw {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);

  std::uint64_t NextU64();
  /// Uniform integer in [0, n); 0 when n <= 0.
  std::uint64_t Below(std::uint64_t n);

  /// Integer in [minInclusive, maxExclusive); returns min when max <= min.
  int Range(int minInclusive, int maxExclusive);
  /// Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  /// Integer in [lo, hi], both ends included.
  int RangeInclusive(int lo, int hi) { return Range(lo, hi + 1); }
  /// Uniform index into a container of n items; 0 when n <= 0.
  int Index(int n) { return n > 0 ? static_cast<int>(Below(static_cast<std::uint64_t>(n))) : 0; }
  /// Float in [0, 1], both ends included.
  float value();
  /// Float in [0, 1), one excluded.
  float Unit01Exclusive();

  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();
  Quaternion rotation();

  /// Internal state, for hashing and snapshots.
  const std::uint64_t* state() const { return s_; }

 private:
  std::uint64_t s_[4];
};

}  // namespace hw

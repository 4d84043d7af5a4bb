/*
 * Turns one 64-bit stream into integers, floats, points and rotations. Seed fills the four state
 * words, NextU64 steps them, and the other draws are built on it. Some draws repeat until a value
 * fits, so the number of steps a call takes can vary; adding or reordering calls shifts all later
 * results for the same seed.
 */
#include "engine/core/Random.h"

namespace hw {

namespace {
// Advances x in place, so successive calls differ. The mixing maps distinct inputs to distinct
// outputs, so Seed's four words cannot all be zero, a state the generator would never leave.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::Seed(std::uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

std::uint64_t Random::NextU64() {
  const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

std::uint64_t Random::Below(std::uint64_t n) {
  if (n == 0) return 0;
  // Rejection keeps every value equally likely.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  std::uint64_t r;
  do { r = NextU64(); } while (r >= limit);
  return r % n;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting: from INT_MIN to INT_MAX the span is 2^32 - 1, which does not fit
  // an int.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(Below(span)));
}

float Random::value() {
  // 24 random bits over 2^24 - 1 steps: both 0 and 1 can come out.
  return static_cast<float>(NextU64() >> 40) / 16777215.0f;
}

float Random::Unit01Exclusive() { return static_cast<float>(NextU64() >> 40) / 16777216.0f; }

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
  const float t = value();
  const float v = minInclusive + (maxInclusive - minInclusive) * t;
  // Rounding could carry v just past the upper end, and t = 1 must give that end exactly.
  return t >= 1.0f ? maxInclusive : (v > maxInclusive ? maxInclusive : v);
}

Vector3 Random::insideUnitSphere() {
  for (;;) {
    // Braces evaluate left to right, so x, y and z take their draws in the same order on every
    // compiler. About 52% of the cube's points fall inside the sphere and are kept.
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    const Vector3 p = insideUnitSphere();
    const float m = p.magnitude();
    // Very short vectors are redrawn, as dividing by a length near zero gives a poor direction.
    if (m > 1e-3f) return p / m;
  }
}

Quaternion Random::rotation() {
  // Shoemake's uniform rotation.
  const float u1 = value(), u2 = value() * 2.0f * Mathf::PI, u3 = value() * 2.0f * Mathf::PI;
  const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
  return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

}  // namespace hw

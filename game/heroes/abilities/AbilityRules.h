#pragma once
// The arithmetic of the hero abilities, kept apart from the components so it
// can be read and tested on its own: charges that come back one by one, the
// fall-off of blasts over distance, the drone's soft ceiling and the spread of
// a healing volley.
#include "engine/math/Vector3.h"

namespace hw {

/// Charges of an ability that come back one at a time: while fewer than `max`
/// are left the timer runs, and every `duration` seconds one charge returns
/// (the timer starts again from zero).
class AbilityCharges {
 public:
  int max = 3;            ///< [Limit: >= 1]
  int current = 3;        ///< [Limit: 0..max]
  float duration = 5.0f;  ///< Seconds to regain one charge. [Limit: > 0]
  float timer = 0.0f;

  /// Full charges, timer at rest.
  void Fill();
  /// Runs the timer for `dt` seconds; true when a charge came back.
  bool Advance(float dt);
  /// Takes one charge; false (and nothing taken) when none is left.
  bool Spend();
  bool full() const { return current >= max; }
  bool empty() const { return current <= 0; }
  /// The cooldown image's fill while no charge is left: 1 just after the
  /// last was spent, down to 0 as the next one returns.
  float CooldownFill() const;
};

/// `nearValue` at the centre, `farValue` at `radius` and beyond, linear in
/// between: value = near + (far - near) * clamp(distance / radius, 0, 1).
/// A radius of zero or less puts everything at the rim.
float FalloffLerp(float nearValue, float farValue, float distance, float radius);

/// The camera shake of a mine for a camera `distance` away: `maxPower` at the
/// mine, falling linearly to nothing at the blast's radius, and nothing beyond.
float MineShakeAmplitude(float maxPower, float distance, float radius);

/// The drone's climb input once its ceiling is near: full below
/// `softLimit` units under `maxHeight`, then slowed in proportion to the room
/// left, and none at or above the ceiling. Sinking is never limited.
float DroneClimbInput(float verticalInput, float height, float maxHeight, float softLimit);

/// The flight direction of projectile `index` of a volley of `count`: world
/// forward turned by index * 360 / count degrees about the vertical.
Vector3 VolleyDirection(int index, int count);

/// True when the hero stands behind the zombie: both face the same way
/// (dot of their forward directions above 0.8).
bool IsBehind(Vector3 heroForward, Vector3 zombieForward);

}  // namespace hw

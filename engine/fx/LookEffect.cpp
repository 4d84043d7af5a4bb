/*
 * Turns stored settings and start times into a DrawnLook for one moment. The setters only record
 * values, and At works the whole look out afresh from `now` without changing the component. It
 * takes the pulse first, then the tints, the fade and the fall; DrawnLook::Apply later runs a
 * colour through the gathered mixes in that order.
 */
#include "engine/fx/LookEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"

namespace hw {

namespace {

constexpr float kTwoPi = 6.2831853f;

Color Lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

/// Seconds until a drop from `height` above its rest, starting up at `up` m/s, lands.
float LandingSeconds(float height, float up, float gravity) {
  // Without downward gravity the fall counts as landed at once, which also keeps the division
  // below from a zero divisor.
  if (gravity <= 0.0f) return 0.0f;
  const float h = std::max(height, 0.0f);
  // The later root of height + up * t - gravity * t * t / 2 = 0: height 5, up 0 and gravity 10
  // give sqrt(100) / 10 = 1 second.
  return (up + std::sqrt(up * up + 2.0f * gravity * h)) / gravity;
}

void AddMix(DrawnLook& look, Color to, float by) {
  // Mixes beyond the array are dropped; the three tint slots and the fade together just fill its
  // four entries.
  if (by <= 0.0f || look.mixes >= static_cast<int>(look.mixTo.size())) return;
  look.mixTo[static_cast<size_t>(look.mixes)] = to;
  look.mixBy[static_cast<size_t>(look.mixes)] = std::min(by, 1.0f);
  ++look.mixes;
}

}  // namespace

Color DrawnLook::Apply(Color c) const {
  for (int i = 0; i < mixes; ++i) c = Lerp(c, mixTo[static_cast<size_t>(i)], mixBy[static_cast<size_t>(i)]);
  c.a *= alpha;
  return c;
}

void LookEffect::SetTint(int slot, Color color, float strength, float flickerHz, float flickerDepth) {
  if (slot < 0 || slot >= kTintSlots) return;
  tints[static_cast<size_t>(slot)] = {color, std::clamp(strength, 0.0f, 1.0f), std::max(flickerHz, 0.0f),
                                      std::clamp(flickerDepth, 0.0f, 1.0f)};
}

void LookEffect::FadeOut(double start, float seconds) {
  fadeStart = start;
  // The floor turns a zero or negative length into a nearly instant fade, as At divides by this.
  fadeSeconds = std::max(seconds, 1e-3f);
}

void LookEffect::Pulse() {
  pulsedAt = world().time().timeAsDouble;
  ++pulses;
}

void LookEffect::Fall(Vector3 velocity, Vector3 axis, float degrees, float drop) {
  fallStart = world().time().timeAsDouble;
  fallVelocity = velocity;
  // A near-zero axis has no direction to normalize, so the tumble falls back to the right axis.
  spinAxis = axis.sqrMagnitude() > 1e-8f ? axis.normalized() : Vector3::right();
  spinDegrees = degrees;
  fallDrop = drop;
}

float LookEffect::FallSeconds() const {
  // Same choice of drop as in At, so both agree on the landing time.
  const float drop = std::isfinite(floorY) ? transform()->position().y - floorY : fallDrop;
  return LandingSeconds(drop, (transform()->rotation() * fallVelocity).y, gravity);
}

DrawnLook LookEffect::At(double now) const {
  DrawnLook look;
  if (pulseSeconds > 0.0f) {
    const double since = now - pulsedAt;
    // Before the first Pulse, pulsedAt is minus infinity, so `since` is infinite and the object
    // stays hidden.
    if (!(since >= 0.0 && since <= pulseSeconds)) {
      look.hidden = true;
      return look;
    }
    const float t = static_cast<float>(since) / pulseSeconds;
    // Swells fast and settles, as a burst does.
    const float swell = 1.0f - (1.0f - t) * (1.0f - t);
    // Halfway through, swell is already 0.75, so a scale from 1 to 3 stands at 2.5.
    const float size = pulseScaleFrom + (pulseScaleTo - pulseScaleFrom) * swell;
    look.reshaped = true;
    look.local = Matrix4x4::Rotate(Quaternion::AngleAxis(pulseRollDegrees * static_cast<float>(pulses), Vector3::forward())) *
                 Matrix4x4::Scale(Vector3::one() * size);
    look.alpha *= 1.0f + (pulseAlphaTo - 1.0f) * t;
  }
  // Flames of different objects flicker out of step.
  const float phase = static_cast<float>(GetInstanceID() % 97) * 0.37f;
  for (const LookTint& tint : tints) {
    if (tint.strength <= 0.0f) continue;
    // Time is wrapped at an hour before it becomes a float, which would otherwise lose the fine
    // steps of a large value.
    const float wave = 0.5f + 0.5f * std::sin(kTwoPi * tint.flickerHz * static_cast<float>(std::fmod(now, 3600.0)) + phase);
    // Strength 0.6 with depth 0.5 swings between 0.6 and 0.3.
    AddMix(look, tint.color, tint.strength * (1.0f - tint.flickerDepth * wave));
  }
  if (now >= fadeStart) {
    const float t = std::clamp(static_cast<float>((now - fadeStart) / fadeSeconds), 0.0f, 1.0f);
    AddMix(look, fadeColor, fadeColorShare * t);
    look.alpha *= 1.0f - t;
    if (look.alpha <= 0.0f) look.hidden = true;
  }
  if (now >= fallStart) {
    const Quaternion facing = transform()->rotation();
    const Vector3 origin = transform()->position();
    const Vector3 velocity = facing * fallVelocity;
    const float drop = std::isfinite(floorY) ? origin.y - floorY : fallDrop;
    const float landing = LandingSeconds(drop, velocity.y, gravity);
    // Holding t at the landing time keeps the object in its final pose for good.
    const float t = std::min(static_cast<float>(now - fallStart), landing);
    Vector3 offset = velocity * t + Vector3{0.0f, -0.5f * gravity * t * t, 0.0f};
    offset.y = std::max(offset.y, -drop);
    const float turned = landing > 0.0f ? spinDegrees * t / landing : spinDegrees;
    look.moved = true;
    // Read from the right: the object's origin goes to zero, is turned there, then goes to its
    // fallen place. The axis is rotated by `facing` because this matrix works in world space.
    look.world = Matrix4x4::Translate(origin + offset) * Matrix4x4::Rotate(Quaternion::AngleAxis(turned, facing * spinAxis)) *
                 Matrix4x4::Translate(-origin);
  }
  return look;
}

}  // namespace hw

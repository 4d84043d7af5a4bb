#pragma once
// A change to how an object and everything under it is drawn, worked out by
// the window from game time as it draws: tints while a status effect holds
// (flames flicker), a fade before a part goes away, a short flash after each
// pulse (a muzzle flash, a blast's fireball), a fall and tumble to the ground.
// Game code only sets its fields; nothing in a match reads them and nothing
// here draws from the World's generator, so a match and its trace stay the
// same whether a window looks at it or not.
//
//   look->SetTint(LookEffect::kFireTint, {1.6f, 0.6f, 0.15f}, 0.6f, 7.0f, 0.5f);
//   look->FadeOut(world.time().timeAsDouble + 2.0, 1.0f);
//   flash->Pulse();  // seen for pulseSeconds from now
#include <array>
#include <limits>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace hw {

/// A colour the drawn colours lean towards by `strength` (0 off, 1 all of it),
/// less by up to `flickerDepth` of it `flickerHz` times a second. Channels may
/// exceed 1 to brighten (embers).
struct LookTint {
  Color color = Color::white();
  float strength = 0.0f;
  float flickerHz = 0.0f;
  float flickerDepth = 0.0f;  ///< [Limit: 0..1]
};

/// What the window does to one drawn part of the object at one moment.
struct DrawnLook {
  bool hidden = false;
  std::array<Color, 4> mixTo{};     ///< Tints and the fade's colour, applied in order...
  std::array<float, 4> mixBy{};     ///< ...each by this share.
  int mixes = 0;
  float alpha = 1.0f;               ///< Multiplies the part's alpha.
  bool moved = false;
  Matrix4x4 world;                  ///< Applied in world space before the part's matrix (falls).
  bool reshaped = false;
  Matrix4x4 local;                  ///< Applied in the part's own space after its matrix (pulses).

  bool changesNothing() const { return !hidden && mixes == 0 && alpha >= 1.0f && !moved && !reshaped; }
  Color Apply(Color c) const;
};

class LookEffect final : public Component {
 public:
  static constexpr int kTintSlots = 3;
  /// The slots the status effects use, so several hold at once.
  static constexpr int kFireTint = 0, kFrostTint = 1, kGoopTint = 2;
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  std::array<LookTint, kTintSlots> tints;

  // ---- Fade: alpha 1 to 0 over fadeSeconds from fadeStart, leaning towards fadeColor. ----
  double fadeStart = kNever;
  float fadeSeconds = 1.0f;   ///< [Limit: > 0]
  Color fadeColor = Color::white();
  float fadeColorShare = 0.0f;  ///< How far the colours lean towards fadeColor by the end. [Limit: 0..1]

  // ---- Pulse: with pulseSeconds > 0 the object shows only for that long after each Pulse(). ----
  float pulseSeconds = 0.0f;
  float pulseScaleFrom = 1.0f;  ///< Size at the pulse's start...
  float pulseScaleTo = 1.0f;    ///< ...and at its end, about the part's own origin, swelling fast at first.
  float pulseAlphaTo = 0.0f;    ///< Alpha at its end (1 at its start).
  float pulseRollDegrees = 0.0f;  ///< Turned about its forward axis by this much more each pulse, so flashes differ.
  double pulsedAt = -kNever;
  int pulses = 0;

  // ---- Fall: from fallStart the object drops from where it is, tumbling, and rests fallDrop lower. ----
  double fallStart = kNever;
  Vector3 fallVelocity;          ///< Metres a second at the start, in the object's own axes.
  Vector3 spinAxis{1.0f, 0.0f, 0.0f};  ///< In the object's own axes, through its origin.
  float spinDegrees = 0.0f;      ///< Turned by the time it lands.
  float fallDrop = 0.0f;         ///< Metres its origin ends up below where it started...
  float floorY = -kNever;        ///< ...or, when finite, the world height it comes to rest at wherever it is.
  float gravity = 9.81f;

  void SetTint(int slot, Color color, float strength, float flickerHz = 0.0f, float flickerDepth = 0.0f);
  void ClearTint(int slot) { SetTint(slot, Color::white(), 0.0f); }
  /// Fades out over `seconds` from game time `start`.
  void FadeOut(double start, float seconds);
  /// Shows the pulse from now.
  void Pulse();
  /// Drops from now, landing `drop` metres lower having turned `degrees` about `axis`.
  void Fall(Vector3 velocity, Vector3 axis, float degrees, float drop);
  /// Seconds from the fall's start to its landing.
  float FallSeconds() const;

  /// The look at game time `now`, about where the object stands.
  DrawnLook At(double now) const;
};

}  // namespace hw

#pragma once
// One floating damage number: it rises `speedUp` units a second, fades out
// over `fadeDuration` seconds and goes back to its pool; after the animation
// of every frame it faces the camera and scales with the camera's distance and
// field of view so that it keeps one size on the screen.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

class Camera;
class DamageTextManager;
class Text;

class AdvancedBillboardCanvas : public Component {
 public:
  static constexpr float kOutlineWidth = 0.266f;
  /// tan 30 degrees: at a 60-degree field of view the scale is distance x baseScale x sizeMultiplier.
  static constexpr float kTanThirty = 0.57735026f;

  float speedUp = 2.0f;        ///< Units a second upwards.
  float fadeDuration = 0.3f;   ///< Seconds of life. [Limit: > 0]
  float baseScale = 0.01f;
  float sizeMultiplier = 1.0f;
  Ref<Text> text;
  Color startColor = Color::white();
  Color outlineStartColor = Color::black();
  float lifeTime = 0.0f;
  Ref<Camera> mainCamera;
  Ref<DamageTextManager> pool;

  void SetupDamageText(Vector3 spawnPosition, Color color, Color outlineColor, float damage, DamageTextManager* pool);

  /// The number shown for `damage`: the largest integer not above it.
  static std::string DamageLabel(float damage);
  /// A colour as the text mesh stores it: 8-bit channels, clamped to 0..255.
  static Color ToTextColor(Color c);
  /// The uniform scale that keeps the number's on-screen size.
  static float ScaleFor(float distance, float fieldOfView, float baseScale, float sizeMultiplier);

  void Update() override;
  void LateUpdate() override;

 private:
  void ApplyColors(float alpha);
  void FaceCamera();
};

/// The camera the player looks through: the one drawn last (highest depth) of
/// the enabled cameras, so a hero's own camera over the map's overview camera;
/// null when none is on.
Camera* PlayerViewCamera(World& world);

}  // namespace hw

#pragma once
// Moves the player's own hero over the ground relative to the heading of the
// hero camera: ground probe with a short grace, gravity with a capped fall,
// the jump, a speed modifier set on landing, sliding on steep slopes,
// acceleration and braking, and the locomotion parameters of the animator.
// Only the owning client runs it (remote copies switch it off and follow the
// relay's transform stream).
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class Camera;
class CameraController;
class CharacterController;
class JoystickController;
class MultiplierCrosshairController;
class Transform;

class PlayerController : public Component {
 public:
  // ---- Tunables ----
  float moveSpeed = 5.0f;                  ///< Ground speed at full input, units/s. [Limit: >= 0]
  float gravity = -9.81f;                  ///< Doubled once when the hero starts. [Limit: < 0]
  float jumpHeight = 2.0f;                 ///< Apex at speed modifier 1. [Limit: >= 0]
  float acceleration = 30.0f;              ///< Units/s per second towards the target with input. [Limit: >= 0]
  float deceleration = 20.0f;              ///< Units/s per second towards rest without input. [Limit: >= 0]
  float airControlForce = 12.0f;           ///< Units/s per second towards the airborne target. [Limit: >= 0]
  float slideSpeed = 8.0f;                 ///< Added down a too-steep slope. [Limit: >= 0]
  float groundDistance = 0.4f;             ///< Radius of the ground probe. [Limit: > 0]
  float groundCheckDelay = 0.15f;          ///< Grace after the probe first misses, seconds. [Limit: >= 0]
  float jumpSpeedMultiplier = 1.3f;        ///< Airborne target speed factor. [Limit: >= 0]
  float landingSlowdownPercent = 0.3f;     ///< Speed lost after landing lower. [Limit: 0..1, floor 0.4 applies]
  float highPlatformBonusPercent = 0.2f;   ///< Speed gained after landing higher. [Limit: >= 0]
  bool isHaveNeckRotate = false;           ///< The camera has a free-look neck that moving need not undo.

  // ---- Links ----
  Ref<JoystickController> joystick;
  Ref<CharacterController> controller;     ///< The character mover.
  Ref<Camera> playerCamera;
  Ref<Animator> animator;
  Ref<CameraController> cameraController;
  Ref<MultiplierCrosshairController> crosshairController;
  Ref<Transform> groundCheck;              ///< A point at the feet.
  unsigned groundMask = 1u;                ///< Layers that count as ground.
  Ref<AudioSource> audioSource;
  std::vector<const AudioClip*> spawnAudioClips;
  std::vector<const AudioClip*> jumpAudioClips;

  // ---- Written by other components ----
  bool isCanMove = true;                   ///< Cleared while the hero is held in place.
  float moveSpeedMultipiller = 1.0f;       ///< [Limit: >= 0]

  // ---- Run-time state ----
  Vector3 velocity;                        ///< Only the vertical component is used.
  bool isGrounded = false;
  bool jumpRequested = false;
  bool wasGrounded = true;
  float groundCheckTimer = 0.0f;
  float jumpIgnoreGroundTimer = 0.0f;
  Vector3 currentMoveDirection;            ///< Horizontal velocity carried between frames.
  float jumpStartHeight = 0.0f;
  float currentSpeedModifier = 1.0f;       ///< [Limit: 0.4 .. 1 + highPlatformBonusPercent]
  bool isPcControls = false;

  static constexpr float kJumpIgnoreGroundTime = 0.15f;
  static constexpr float kMaxFallSpeed = 30.0f;
  static constexpr float kGroundedFallSpeed = -2.0f;
  static constexpr float kSpeedModifierRecovery = 0.5f;  ///< Per second.
  static constexpr float kAnimatorDampTime = 0.15f;

  void Awake() override;
  void Start() override;
  void Update() override;

  /// The on-screen jump button.
  void Jump();
  /// The Space key on the desktop scheme.
  void PCControls();
  /// Footstep animation event ("RandomSound"); plays nothing.
  void RandomSound() {}

 private:
  void PlayRandom(const std::vector<const AudioClip*>& clips);
  bool ProbeGround(float dt);
  void ApplyGravity(float dt);
  void JumpOrLand(bool& probeHit);
  Vector2 ReadInput() const;
  Vector2 ShapeInput(Vector2 raw);
  Vector3 TargetVelocity(Vector2 input) const;
  void Accelerate(Vector2 input, Vector3 target, float dt);
  Vector3 SlideMotion(Vector2 input, Vector3 target) const;
  void DriveAnimator(Vector2 input, float dt);
  float Height() const;
};

}  // namespace hw

/*
 * Turns stick or keyboard input into the hero's motion, frame by frame. Update probes the ground,
 * applies gravity, handles a jump or landing, and only then builds the horizontal velocity, which
 * depends on the ground state and speed modifier settled before it. The vertical speed lives in
 * velocity and the horizontal one in currentMoveDirection; a single Move adds both to the slope
 * slide. isGrounded carries the grace, while wasGrounded keeps the earlier raw probe, and
 * comparing them reveals a landing.
 */
#include "game/heroes/movement/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "game/heroes/camera/CameraController.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "game/heroes/movement/IsPCControls.h"
#include "game/heroes/movement/JoystickController.h"

namespace hw {

namespace {

/// A direction on the ground plane, or zero when it has none.
Vector3 Flattened(Vector3 v) { return Vector3{v.x, 0.0f, v.z}.normalized(); }

constexpr float kDeadZone = 0.1f;
constexpr float kNeckKeepInput = 0.25f;
constexpr float kSlopeRayExtra = 0.3f;
// The target must point more than about 96 degrees away from downhill to count as against the
// slide.
constexpr float kAgainstSlideDot = -0.1f;
constexpr float kSlideAgainstFactor = 0.2f;
constexpr float kLandingDifference = 0.1f;
constexpr float kMinLandingModifier = 0.4f;

}  // namespace

void PlayerController::Awake() {
  RegisterAnimationEvent("RandomSound", [this] { RandomSound(); });
}

void PlayerController::Start() {
  isPcControls = IsPCControls::ReadFrom(world());
  // Goes from -9.81 to -19.62. The jump formula uses the doubled value too, so the apex stays at
  // jumpHeight and only the rise and fall get quicker.
  gravity *= 2.0f;
  PlayRandom(spawnAudioClips);
}

void PlayerController::Jump() {
  if (isGrounded) jumpRequested = true;
}

void PlayerController::PCControls() {
  if (isGrounded) jumpRequested = true;
}

void PlayerController::PlayRandom(const std::vector<const AudioClip*>& clips) {
  if (!audioSource || clips.empty()) return;
  audioSource->PlayOneShot(clips[static_cast<size_t>(world().random().Index(static_cast<int>(clips.size())))]);
}

float PlayerController::Height() const { return transform()->position().y; }

void PlayerController::Update() {
  const float dt = world().time().deltaTime;
  if (isPcControls && world().input().GetKeyDown(KeyCode::Space)) PCControls();
  if (jumpIgnoreGroundTimer > 0.0f) jumpIgnoreGroundTimer -= dt;

  bool probeHit = ProbeGround(dt);
  if (crosshairController) crosshairController->isJumping = !isGrounded;
  ApplyGravity(dt);
  // A held hero still has its fall speed updated but is not moved, and a pending jump request
  // waits until it is let go.
  if (!isCanMove) return;

  JumpOrLand(probeHit);
  // Must follow JumpOrLand, which needs the old value to recognise a landing.
  wasGrounded = probeHit;
  currentSpeedModifier = Mathf::MoveTowards(currentSpeedModifier, 1.0f, kSpeedModifierRecovery * dt);

  const Vector2 input = ShapeInput(ReadInput());
  if (cameraController && (!isHaveNeckRotate || input.magnitude() > kNeckKeepInput)) cameraController->ForceReturnLook(1.0f);

  const Vector3 target = TargetVelocity(input);
  Accelerate(input, target, dt);
  const Vector3 movement = currentMoveDirection + (isGrounded ? SlideMotion(input, target) : Vector3::zero());
  if (controller) controller->Move((movement + velocity) * dt);
  DriveAnimator(input, dt);
}

bool PlayerController::ProbeGround(float dt) {
  bool hit = false;
  // Just after take-off the probe sphere can still touch the floor; counting that as ground would
  // allow a second jump in the air.
  if (jumpIgnoreGroundTimer <= 0.0f) {
    const Vector3 feet = groundCheck ? groundCheck->position() : transform()->position();
    hit = Physics::CheckSphere(world(), feet, groundDistance, groundMask);
  }
  if (hit) {
    isGrounded = true;
    groundCheckTimer = 0.0f;
  } else if (wasGrounded) {
    groundCheckTimer += dt;
    isGrounded = groundCheckTimer < groundCheckDelay;
  } else {
    isGrounded = false;
  }
  return hit;
}

void PlayerController::ApplyGravity(float dt) {
  // The small downward speed keeps the hero pressed to the floor. Only a falling hero is reset, so
  // upward speed is left alone.
  if (isGrounded && velocity.y < 0.0f) {
    velocity.y = kGroundedFallSpeed;
    return;
  }
  velocity.y += gravity * dt;
  if (velocity.y < -kMaxFallSpeed) velocity.y = -kMaxFallSpeed;
}

void PlayerController::JumpOrLand(bool& probeHit) {
  if (jumpRequested) {
    if (isGrounded) {
      jumpStartHeight = Height();
      // A bonus above 1 never raises a jump; a tuning that would give a
      // negative root (gravity set upwards) gives no jump rather than NaN.
      const float lift = -2.0f * gravity * jumpHeight * std::min(currentSpeedModifier, 1.0f);
      // With gravity -19.62, height 2 and modifier 1 this is the root of 78.48, about 8.86
      // units/s; modifier 0.7 gives about 7.41 and an apex of 1.4.
      velocity.y = std::sqrt(std::max(lift, 0.0f));
      PlayRandom(jumpAudioClips);
      isGrounded = false;
      jumpIgnoreGroundTimer = kJumpIgnoreGroundTime;
      groundCheckTimer = groundCheckDelay;
      probeHit = false;
    }
    // Cleared even when the hero is off the ground, so a late request is dropped instead of firing
    // on landing.
    jumpRequested = false;
    return;
  }
  if (isGrounded && !wasGrounded && jumpIgnoreGroundTimer <= 0.0f) {
    // Measured from the last jump's start, even after walking off a ledge. With the default
    // tunables, one unit lower gives 0.7, one higher 1.2, and a difference within 0.1 gives 1.
    const float d = Height() - jumpStartHeight;
    if (d < -kLandingDifference) currentSpeedModifier = std::max(1.0f - landingSlowdownPercent, kMinLandingModifier);
    else if (d > kLandingDifference) currentSpeedModifier = 1.0f + highPlatformBonusPercent;
    else currentSpeedModifier = 1.0f;
  }
}

Vector2 PlayerController::ReadInput() const {
  Vector2 input;
  if (isPcControls) {
    const Input& in = world().input();
    input = {in.GetAxisRaw("Horizontal"), in.GetAxisRaw("Vertical")};
  }
  if (input.x == 0.0f && input.y == 0.0f && joystick) input = joystick->GetInput();
  return input;
}

Vector2 PlayerController::ShapeInput(Vector2 input) {
  const float length = input.magnitude();
  // Takes the raw length, about 1.41 for a keyboard diagonal, before the movement input is cut to
  // 1.
  if (crosshairController) crosshairController->runIndex = length;
  if (length > 1.0f) input = input.normalized();
  const bool running = length > kDeadZone;
  if (!running) input = Vector2::zero();
  if (crosshairController) crosshairController->isRunning = running;
  return input;
}

Vector3 PlayerController::TargetVelocity(Vector2 input) const {
  const Transform* heading = playerCamera ? playerCamera->transform() : transform();
  const Vector3 forward = Flattened(heading->forward());
  const Vector3 right = Flattened(heading->right());
  return (forward * input.y + right * input.x) * (moveSpeed * moveSpeedMultipiller * currentSpeedModifier);
}

void PlayerController::Accelerate(Vector2 input, Vector3 target, float dt) {
  const bool hasInput = input.x != 0.0f || input.y != 0.0f;
  if (!isGrounded) {
    currentMoveDirection = Vector3::MoveTowards(currentMoveDirection, target * jumpSpeedMultiplier, airControlForce * dt);
  } else if (hasInput) {
    currentMoveDirection = Vector3::MoveTowards(currentMoveDirection, target, acceleration * dt);
  } else {
    currentMoveDirection = Vector3::MoveTowards(currentMoveDirection, Vector3::zero(), deceleration * dt);
  }
}

Vector3 PlayerController::SlideMotion(Vector2 input, Vector3 target) const {
  if (!controller) return Vector3::zero();
  RaycastHit hit;
  const float length = controller->height * 0.5f + kSlopeRayExtra;
  if (!Physics::Raycast(world(), transform()->position(), Vector3::down(), hit, length, groundMask)) return Vector3::zero();
  if (Vector3::Angle(hit.normal, Vector3::up()) <= controller->slopeLimit) return Vector3::zero();
  const Vector3 n = hit.normal.normalized();
  // Flipping the normal's height turns it downhill: (0.71, 0.71, 0) becomes (0.71, -0.71, 0).
  const Vector3 slide = Vector3{n.x, -n.y, n.z}.normalized();
  const bool hasInput = input.x != 0.0f || input.y != 0.0f;
  const bool against = hasInput && Vector3::Dot(target.normalized(), slide) < kAgainstSlideDot;
  return slide * (against ? slideSpeed * kSlideAgainstFactor : slideSpeed);
}

void PlayerController::DriveAnimator(Vector2 input, float dt) {
  if (!animator) return;
  animator->SetBool("IsGround", isGrounded);
  animator->SetFloat("VVelocity", velocity.y);
  Vector2 blend = input;
  if (isPcControls) {
    const float largest = std::max(std::fabs(blend.x), std::fabs(blend.y));
    // Stretches a keyboard diagonal of (0.71, 0.71) to (1, 1), while the touch stick stays within
    // length 1.
    if (largest > kDeadZone) blend = blend / largest;
  } else {
    blend = Vector2::ClampMagnitude(blend, 1.0f);
  }
  animator->SetFloat("X", blend.x, kAnimatorDampTime, dt);
  animator->SetFloat("Y", blend.y, kAnimatorDampTime, dt);
}

}  // namespace hw

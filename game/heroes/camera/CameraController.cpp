/*
 * Turns look input into four angles (neck yaw, body heading, pitch and spine bend) and poses the
 * hero and camera from them. On the local copy Update and the pointer events change the angles,
 * FixedUpdate hands neck yaw over to the body, and LateUpdate writes the result to the transforms.
 * On other players' copies the angles received from the owner are kept as targets, and LateUpdate
 * blends towards them before posing the same rig.
 */
#include "game/heroes/camera/CameraController.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/heroes/movement/IsPCControls.h"
#include "net/client/NetworkStream.h"
#include "net/views/NetworkView.h"

namespace hw {

// A hero without a NetworkView counts as local even in a room.
bool CameraController::IsLocalLook() const {
  if (RoleOf(world()) == NetRole::Alone) return true;
  const NetworkView* view = GetComponentInParent<NetworkView>(true);
  return !view || view->IsMine();
}

void CameraController::Start() {
  isPcControls = IsPCControls::ReadFrom(world());
  // This comes before the search for the main camera, so another player's hero switches off its
  // own camera and does not take over the local player's.
  if (!IsLocalLook()) {
    if (cameraMain) cameraMain->gameObject()->SetActive(false);
    return;
  }
  if (!cameraMain) {
    if (Camera* main = Camera::main(world())) cameraMain = main->transform();
  }
  if (!collisionTarget) collisionTarget = cameraPivot;
  // Starting at the resting place spares the camera a visible glide from wherever the scene left
  // it.
  if (cameraMain && cameraPivot) cameraMain->SetPosition(cameraPivot->TransformPoint(defaultLocalPos));
  // LateUpdate writes `playerYaw` to the body, so it starts from the heading the hero was placed
  // with.
  if (isHaveNeck && player) playerYaw = player->eulerAngles().y;
  if (isPcControls) {
    world().input().cursorLockState = CursorLockMode::Locked;
    world().input().cursorVisible = false;
  }
}

// Yaw goes to the neck until a step would pass the limit. With a limit of 45, a neck at 44 and a
// step of 3, the neck stays at 44, the body takes the 3 and the return begins; until it ends, yaw
// goes straight to the body.
void CameraController::ApplyRotationDelta(float d, float e) {
  if (isHaveNeck) {
    pitch = Mathf::Clamp(pitch - e, -verticalAngleLimit, verticalAngleLimit);
    if (returningNeck) {
      playerYaw += d;
    } else {
      const float n = neckYaw + d;
      if (std::fabs(n) <= maxNeckYaw) {
        neckYaw = n;
      } else {
        if (animator) animator->SetTrigger("Turn");
        returningNeck = true;
        playerYaw += d;
      }
    }
  }
  if (isHaveSpine) {
    currentSpineRotation = Mathf::Clamp(currentSpineRotation - e, -maxSpineRotation, maxSpineRotation);
  }
}

void CameraController::Update() {
  if (!IsLocalLook()) return;
  ReadMouse();
  Input& input = world().input();
  if (input.GetKeyDown(KeyCode::Escape)) {
    input.cursorLockState = CursorLockMode::None;
    input.cursorVisible = true;
  }
  ReleaseLostFinger();
}

// Once Escape has unlocked the cursor, mouse movement no longer turns the look.
void CameraController::ReadMouse() {
  const Input& input = world().input();
  if (!isPcControls || input.cursorLockState != CursorLockMode::Locked) return;
  const float d = input.GetAxis("Mouse X") * horizontalSensitivity;
  const float e = input.GetAxis("Mouse Y") * verticalSensitivity;
  if (std::fabs(d) > 0.01f || std::fabs(e) > 0.01f) ApplyRotationDelta(d, e);
}

// A finger missing from the current touches is taken as lifted. Without this the old id would stay
// set and OnPointerDown would turn away every later finger.
void CameraController::ReleaseLostFinger() {
  if (activeFingerId == kNoFinger) return;
  for (const Touch& t : world().input().touches()) {
    if (t.fingerId == activeFingerId) return;
  }
  activeFingerId = kNoFinger;
}

void CameraController::OnPointerDown(PointerEventData& eventData) {
  if (!IsLocalLook() || activeFingerId != kNoFinger) return;
  activeFingerId = eventData.pointerId;
  touchStart = eventData.position;
}

void CameraController::OnDrag(PointerEventData& eventData) {
  if (!IsLocalLook() || activeFingerId == kNoFinger || eventData.pointerId != activeFingerId) return;
  const float d = (eventData.position.x - touchStart.x) * horizontalSensitivity * kTouchScale;
  const float e = (eventData.position.y - touchStart.y) * verticalSensitivity * kTouchScale;
  // Moving the start point makes each event count only the travel since the last one. At
  // sensitivity 2, 50 pixels give 50 * 2 * 0.1 = 10 degrees.
  touchStart = eventData.position;
  ApplyRotationDelta(d, e);
}

// What the neck loses the body gains, so the view direction holds still. With a neck at 40, a rate
// of 10 and a step of 0.02 s, the neck drops to 32 and the heading grows by 8. The last bit below
// `kNeckSettled` is handed over whole, which ends the return.
void CameraController::FixedUpdate() {
  if (!IsLocalLook() || !returningNeck || !isHaveNeck) return;
  const float n = Mathf::Lerp(neckYaw, 0.0f, Mathf::Clamp01(world().time().fixedDeltaTime * neckReturnSpeed));
  playerYaw += neckYaw - n;
  neckYaw = n;
  if (std::fabs(n) < kNeckSettled) {
    playerYaw += n;
    neckYaw = 0.0f;
    returningNeck = false;
  }
}

// Covers one frame's share of the return, so it has to be called every frame to finish. Pitch is
// not eased, only snapped to 0 when almost there.
void CameraController::ForceReturnLook(float speedMultiplier) {
  if (!IsLocalLook()) return;
  const float t = Mathf::Clamp01(world().time().deltaTime * neckReturnSpeed * speedMultiplier);
  const float n = Mathf::Lerp(neckYaw, 0.0f, t);
  playerYaw += neckYaw - n;
  neckYaw = std::fabs(n) < kNeckSettled ? 0.0f : n;
  if (std::fabs(pitch) < kNeckSettled) pitch = 0.0f;
}

void CameraController::LateUpdate() {
  const float dt = world().time().deltaTime;
  if (IsLocalLook()) {
    // The pivot must be turned first, because PlaceCamera works out the camera's place from it.
    ApplyRotations(true);
    PlaceCamera(dt);
    return;
  }
  BlendTowardsNetwork(dt);
  ApplyRotations(false);
}

// At 60 frames a second a step closes a quarter of the gap; frames longer than 1/15 s land on the
// target. A heading of 350 with a target of 10 has a difference of +20, so that step gives 355 and
// does not swing back through 180.
void CameraController::BlendTowardsNetwork(float dt) {
  const float t = Mathf::Clamp01(dt * kRemoteBlendRate);
  neckYaw = Mathf::Lerp(neckYaw, networkNeckYaw, t);
  currentSpineRotation = Mathf::Lerp(currentSpineRotation, networkSpineRotation, t);
  pitch = Mathf::Lerp(pitch, networkPitch, t);
  // The heading turns the short way round: the owner's count of whole turns
  // is nobody else's business, and a copy made after three of them must not spin.
  playerYaw = WrapHeading(playerYaw + Mathf::DeltaAngle(WrapHeading(playerYaw), networkPlayerYaw) * t);
}

float CameraController::WrapHeading(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  return Mathf::Repeat(degrees, 360.0f);
}

// `startGradus` is added for the local copy only; the streamed spine angle does not contain it.
void CameraController::ApplyRotations(bool ownerSpine) {
  if (player) player->SetRotation(Quaternion::Euler(0.0f, playerYaw, 0.0f));
  if (cameraPivot) cameraPivot->SetLocalRotation(Quaternion::Euler(0.0f, neckYaw, pitch));
  if (isHaveNeck && neck) neck->SetLocalRotation(Quaternion::Euler(-neckYaw, 0.0f, 0.0f));
  if (isHaveSpine && spine) {
    const float bend = ownerSpine ? startGradus - currentSpineRotation : -currentSpineRotation;
    spine->SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, bend));
  }
}

void CameraController::PlaceCamera(float dt) {
  if (!cameraMain || !cameraPivot) return;
  const Vector3 desired = cameraPivot->TransformPoint(defaultLocalPos);
  Vector3 target = desired;
  if (collisionTarget) {
    const Vector3 origin = collisionTarget->position();
    const Vector3 toDesired = desired - origin;
    const Vector3 dir = toDesired.normalized();
    const float dist = toDesired.magnitude();
    RaycastHit hit;
    // With the camera's place right on the probe's origin there is no direction to cast in, so the
    // probe is skipped.
    if (dir != Vector3::zero() &&
        Physics::SphereCast(world(), origin, collisionRadius, dir, hit, dist, collisionLayers)) {
      // Casting a sphere and not a ray keeps the camera about `collisionRadius` clear of the wall.
      target = origin + dir * hit.distance;
    }
  }
  cameraMain->SetPosition(Vector3::Lerp(cameraMain->position(), target, Mathf::Clamp01(dt * smoothSpeed)));
}

void CameraController::OnSerializeView(NetworkStream& stream, const NetworkMessageInfo&) {
  if (stream.IsWriting()) WriteLook(stream);
  else ReadLook(stream);
}

// The order of the four values is the stream's format: ReadLook must take them in the same order.
void CameraController::WriteLook(NetworkStream& stream) const {
  stream.SendNext(neckYaw);
  stream.SendNext(currentSpineRotation);
  stream.SendNext(pitch);
  stream.SendNext(WrapHeading(playerYaw));
}

// All four values are read and checked before one is stored, so a bad message leaves the previous
// targets whole. The finite test is needed because clamping does not reliably remove a value that
// is not a number.
void CameraController::ReadLook(NetworkStream& stream) {
  const float neckIn = stream.ReceiveNext<float>();
  const float spineIn = stream.ReceiveNext<float>();
  const float pitchIn = stream.ReceiveNext<float>();
  const float yawIn = stream.ReceiveNext<float>();
  if (!stream.ok()) return;  // The relay reports the damaged stream.
  if (!std::isfinite(neckIn) || !std::isfinite(spineIn) || !std::isfinite(pitchIn) || !std::isfinite(yawIn)) {
    log().Warning("CameraController: look of " + name() + " refused: a value is not a number");
    return;
  }
  // The owner never leaves these ranges, so a value outside them is kept at the edge.
  networkNeckYaw = Mathf::Clamp(neckIn, -maxNeckYaw, maxNeckYaw);
  networkSpineRotation = Mathf::Clamp(spineIn, -maxSpineRotation, maxSpineRotation);
  networkPitch = Mathf::Clamp(pitchIn, -verticalAngleLimit, verticalAngleLimit);
  networkPlayerYaw = WrapHeading(yawIn);
}

}  // namespace hw

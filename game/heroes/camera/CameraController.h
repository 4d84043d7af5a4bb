#pragma once
// The third-person look of a hero: mouse or touch-drag input turns a free-look
// neck and, past its limit, the body; the vertical look pitches the camera rig
// and bends the spine; the camera eases to its resting place and is pulled in
// front of walls. The owner streams the look (neck yaw, spine, pitch, heading)
// so every copy of the hero looks the same way.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventHandlers.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Animator;
class NetworkStream;
class Transform;

class CameraController : public Component,
                         public NetworkObservable,
                         public IPointerDownHandler,
                         public IDragHandler {
 public:
  // ---- Rig ----
  Ref<Transform> player;           ///< The hero's root; its heading is `playerYaw`.
  Ref<Transform> cameraPivot;      ///< Carries neck yaw and pitch (pitch about its local z).
  Ref<Transform> cameraMain;       ///< The camera object; the scene's main camera when empty.
  Ref<Transform> collisionTarget;  ///< Origin of the wall probe; the pivot when empty.
  Ref<Transform> neck;
  Ref<Transform> spine;
  Ref<Animator> animator;          ///< Gets the trigger "Turn" when the body catches up with the look.

  // ---- Tunables ----
  float horizontalSensitivity = 2.0f;  ///< Halved while aiming.
  float verticalSensitivity = 1.5f;    ///< Halved while aiming.
  float verticalAngleLimit = 70.0f;    ///< Pitch stays within +- this. [Limit: >= 0]
  bool isHaveNeck = true;              ///< Without a neck the look input is ignored; only the spine bends.
  float maxNeckYaw = 45.0f;            ///< [Limit: >= 0]
  float neckReturnSpeed = 10.0f;       ///< [Limit: >= 0]
  float collisionRadius = 0.25f;       ///< [Limit: > 0]
  unsigned collisionLayers = 1u;       ///< What the camera may not pass through.
  float smoothSpeed = 15.0f;           ///< [Limit: >= 0]
  bool isHaveSpine = true;
  float maxSpineRotation = 15.0f;      ///< [Limit: >= 0]
  Vector3 defaultLocalPos;             ///< The camera's resting place in the pivot's space.
  float startGradus = 0.0f;            ///< Rest angle of the spine on the owning client.

  // ---- Run-time state ----
  float pitch = 0.0f;
  float playerYaw = 0.0f;
  float neckYaw = 0.0f;
  float currentSpineRotation = 0.0f;
  bool returningNeck = false;  ///< The body is turning to catch up with the neck.
  int activeFingerId = kNoFinger;
  Vector2 touchStart;
  float networkNeckYaw = 0.0f;
  float networkSpineRotation = 0.0f;
  float networkPitch = 0.0f;
  float networkPlayerYaw = 0.0f;
  bool isPcControls = false;

  static constexpr int kNoFinger = -1;
  static constexpr float kTouchScale = 0.1f;        ///< Screen pixels to degrees, before sensitivity.
  static constexpr float kRemoteBlendRate = 15.0f;  ///< Per second.
  static constexpr float kNeckSettled = 0.05f;      ///< Degrees below which the neck counts as centred.

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  /// Hands the neck's turn over to the body (moving turns the body back under the camera).
  void ForceReturnLook(float speedMultiplier);
  /// One look step of yaw `d` and pitch `e` degrees.
  void ApplyRotationDelta(float d, float e);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnSerializeView(NetworkStream& stream, const NetworkMessageInfo& info) override;

  /// The owner's copy, or any copy while not in a room.
  bool IsLocalLook() const;
  /// A heading in [0, 360] degrees; one that is not a number faces 0.
  static float WrapHeading(float degrees);

 private:
  void ReadMouse();
  void ReleaseLostFinger();
  void BlendTowardsNetwork(float dt);
  void ApplyRotations(bool ownerSpine);
  void PlaceCamera(float dt);
  void WriteLook(NetworkStream& stream) const;
  void ReadLook(NetworkStream& stream);
};

}  // namespace hw

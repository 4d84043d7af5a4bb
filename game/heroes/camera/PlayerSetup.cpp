/*
 * Decides once, at start, whether this hero belongs to another client, and if so reduces it in
 * three passes. The first pass switches off components by type, using two keep lists. Cameras,
 * listeners and canvases are on the first list, so the later passes have to deal with them
 * separately.
 */
#include "game/heroes/camera/PlayerSetup.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/fx/VisualEffect.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/common/NetRole.h"
#include "game/heroes/camera/CameraController.h"
#include "net/views/NetworkView.h"
#include "net/views/TransformView.h"

namespace hw {

namespace {

/// The engine's own parts of an object (body, look, sound, animation): not
/// behaviours, so a remote copy keeps them. Its colliders still take hits.
bool IsEnginePart(const Component& c) {
  // A dynamic_cast also matches derived classes, so one entry covers, for example, every kind of
  // collider.
  return dynamic_cast<const Transform*>(&c) || dynamic_cast<const Collider*>(&c) ||
         dynamic_cast<const Rigidbody*>(&c) || dynamic_cast<const Animator*>(&c) ||
         dynamic_cast<const AudioSource*>(&c) || dynamic_cast<const AudioListener*>(&c) ||
         dynamic_cast<const Camera*>(&c) || dynamic_cast<const MeshFilter*>(&c) ||
         dynamic_cast<const MeshRenderer*>(&c) || dynamic_cast<const ParticleSystem*>(&c) ||
         dynamic_cast<const VisualEffect*>(&c) || dynamic_cast<const LineRenderer*>(&c) ||
         dynamic_cast<const TrailRenderer*>(&c) || dynamic_cast<const RectTransform*>(&c) ||
         dynamic_cast<const Canvas*>(&c);
}

/// What a remote copy needs running: identity, pose and look.
bool IsKeptOnRemoteCopy(const Component& c) {
  // PlayerSetup keeps itself, and CameraController stays enabled so that the copy's look goes on
  // working.
  return dynamic_cast<const NetworkView*>(&c) || dynamic_cast<const TransformView*>(&c) ||
         dynamic_cast<const PlayerSetup*>(&c) || dynamic_cast<const CameraController*>(&c);
}

}  // namespace

// Whatever is on neither list is stripped, so a new behaviour that must run on remote copies has
// to be added to one of them.
bool PlayerSetup::IsStrippedOnRemoteCopy(const Component& c) { return !IsEnginePart(c) && !IsKeptOnRemoteCopy(c); }

void PlayerSetup::Start() {
  if (RoleOf(world()) == NetRole::Alone) return;
  const NetworkView* view = GetComponentInParent<NetworkView>(true);
  // A hero without a network view counts as local and is left whole.
  if (!view || view->IsMine()) return;
  DisableBehaviours();
  SilenceCameraAndListener();
  HideCanvases();
}

void PlayerSetup::DisableBehaviours() {
  for (Component* c : gameObject()->GetComponentsInChildren<Component>(true)) {
    // Disabling the component rather than removing it leaves it in place to receive remote calls.
    if (IsStrippedOnRemoteCopy(*c)) c->SetEnabled(false);
  }
}

void PlayerSetup::SilenceCameraAndListener() {
  // The camera's whole object is deactivated, along with whatever hangs under it; the listener is
  // only disabled as a component.
  if (Camera* camera = gameObject()->GetComponentInChildren<Camera>(true)) camera->gameObject()->SetActive(false);
  if (AudioListener* listener = gameObject()->GetComponentInChildren<AudioListener>(true)) listener->SetEnabled(false);
}

void PlayerSetup::HideCanvases() {
  for (Canvas* canvas : gameObject()->GetComponentsInChildren<Canvas>(true)) canvas->gameObject()->SetActive(false);
}

}  // namespace hw

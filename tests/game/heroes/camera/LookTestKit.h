#pragma once
// A hero reduced to its look: the rig CameraController turns (body, pivot,
// neck, spine, camera), its movement (to see what a remote copy switches off)
// and an interface canvas, built the way the hero templates build it.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/heroes/camera/CameraController.h"
#include "game/heroes/camera/PlayerSetup.h"
#include "game/heroes/movement/PlayerController.h"
#include "net/views/NetworkView.h"
#include "net/views/TransformView.h"

namespace hw::test {

inline constexpr const char* kLookHero = "LookHero";
/// The camera's resting place in the pivot's space: 3 behind, 0.4 up (the pivot's +x points behind).
inline const Vector3 kRestingPlace{3.0f, 0.4f, 0.0f};

/// The parts of a look rig, found by name.
struct LookRig {
  GameObject* root = nullptr;
  CameraController* look = nullptr;
  Transform* pivot = nullptr;
  Transform* camera = nullptr;
  Transform* neck = nullptr;
  Transform* spine = nullptr;

  static LookRig Of(GameObject* root) {
    LookRig r;
    r.root = root;
    r.look = root->GetComponent<CameraController>();
    r.pivot = root->transform()->Find("CameraRig/CameraPivot");
    r.camera = root->transform()->Find("CameraRig/CameraPivot/CameraHolder");
    r.neck = root->transform()->Find("Neck");
    r.spine = root->transform()->Find("Spine");
    return r;
  }
};

inline void BuildLookHero(GameObject& root) {
  World& w = root.world();
  root.AddComponent<PlayerSetup>();
  auto* view = root.AddComponent<NetworkView>();
  auto* pose = root.AddComponent<TransformView>();
  pose->synchronizeRotation = false;
  root.AddComponent<PlayerController>();
  auto turn = AnimatorController::Create("Look");
  turn->AddTrigger("Turn");
  turn->AddState("Stand", nullptr);
  auto* animator = root.AddComponent<Animator>(turn);

  GameObject* rig = w.CreateGameObject("CameraRig", root.transform());
  rig->transform()->SetLocalPosition({0.0f, 1.6f, 0.0f});
  rig->transform()->SetLocalRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
  GameObject* pivot = w.CreateGameObject("CameraPivot", rig->transform());
  GameObject* holder = w.CreateGameObject("CameraHolder", pivot->transform());
  holder->transform()->SetLocalRotation(Quaternion::Euler(0.0f, -90.0f, 0.0f));
  holder->AddComponent<Camera>();
  GameObject* neck = w.CreateGameObject("Neck", root.transform());
  GameObject* spine = w.CreateGameObject("Spine", root.transform());

  GameObject* canvas = w.CreateGameObject("Interface", root.transform());
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();

  auto* look = root.AddComponent<CameraController>();
  look->player = root.transform();
  look->cameraPivot = pivot->transform();
  look->cameraMain = holder->transform();
  look->animator = animator;
  look->neck = neck->transform();
  look->spine = spine->transform();
  look->defaultLocalPos = kRestingPlace;
  look->startGradus = 5.0f;
  view->ObservedComponents = {pose, look};
}

}  // namespace hw::test

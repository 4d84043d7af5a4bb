#pragma once
// A hero that only walks: the character mover, PlayerController and a heading
// camera, on ground boxes built in code.
#include <algorithm>
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "game/heroes/movement/IsPCControls.h"
#include "game/heroes/movement/JoystickController.h"
#include "game/heroes/movement/PlayerController.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

class MovementFixture : public WorldFixture {
 protected:
  MovementFixture() { world().Local<PhysicsWorld>(); }

  /// A static box whose top face is at `top`, centred at (x, z).
  BoxCollider* Block(Vector3 centre, Vector3 size) {
    GameObject* g = Make("Block");
    g->transform()->SetPosition(centre);
    auto* box = g->AddComponent<BoxCollider>();
    box->size = size;
    return box;
  }
  /// Wide ground whose surface is at y = 0.
  BoxCollider* Ground() { return Block({0.0f, -0.5f, 0.0f}, {200.0f, 1.0f, 200.0f}); }

  void Scheme(bool desktop) { Make("Scheme")->AddComponent<IsPCControls>()->isPcControls = desktop; }

  static std::shared_ptr<AnimatorController> Locomotion() {
    auto c = AnimatorController::Create("Hero");
    c->AddBool("IsGround");
    c->AddFloat("VVelocity");
    c->AddFloat("X");
    c->AddFloat("Y");
    c->AddState("Move", nullptr);
    return c;
  }

  /// A hero whose feet stand at `feet`, heading along +z.
  PlayerController* Hero(Vector3 feet) {
    GameObject* g = Make("Hero");
    g->transform()->SetPosition(feet);
    auto* mover = g->AddComponent<CharacterController>();
    mover->height = 2.0f;
    mover->radius = 0.4f;
    mover->center = {0.0f, 1.0f, 0.0f};
    GameObject* eye = Make("HeroCamera", g->transform());
    eye->transform()->SetLocalPosition({0.0f, 2.0f, -3.0f});
    auto* move = g->AddComponent<PlayerController>();
    move->controller = mover;
    move->playerCamera = eye->AddComponent<Camera>();
    move->animator = g->AddComponent<Animator>(Locomotion());
    move->crosshairController = Make("Crosshair")->AddComponent<MultiplierCrosshairController>();
    GameObject* feetPoint = Make("GroundCheck", g->transform());
    feetPoint->transform()->SetLocalPosition({0.0f, 0.23f, 0.0f});
    move->groundCheck = feetPoint->transform();
    g->SetLayer(8);
    return move;
  }

  /// Steps until the hero stands on the probe, at most two seconds.
  void Settle(PlayerController* hero) {
    for (int i = 0; i < 120 && !(hero->isGrounded && hero->wasGrounded); ++i) StepFrames(1);
    ASSERT_TRUE(hero->isGrounded);
  }

  /// Highest feet height over `seconds`.
  float Apex(PlayerController* hero, float seconds) {
    float top = hero->transform()->position().y;
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
      StepFrames(1);
      top = std::max(top, hero->transform()->position().y);
    }
    return top;
  }

  void PressJump() {
    world().input().SetKey(KeyCode::Space, true);
    StepFrames(1);
    world().input().SetKey(KeyCode::Space, false);
  }

  static float Horizontal(Vector3 v) { return Vector3{v.x, 0.0f, v.z}.magnitude(); }
};

}  // namespace hw::test

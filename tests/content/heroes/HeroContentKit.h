#pragma once
// The hero templates on a World with physics and animation, for the content
// tests of the heroes: spawning one, a floor to stand on, its parts by name.
#include <functional>
#include <string>
#include <vector>

#include "content/heroes/HeroTemplates.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

/// A scene of one static slab `size` metres across whose top is the plane y = 0.
inline std::function<void(World&)> FlatFieldScene(float size) {
  return [size](World& w) {
    GameObject* floor = w.CreateGameObject("Floor");
    floor->isStatic = true;
    floor->transform()->SetPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<BoxCollider>()->size = {size, 1.0f, size};
  };
}

class HeroContentTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().Local<PhysicsWorld>();
    world().Local<AnimationSystem>();
    names_ = RegisterHeroTemplates(world());
  }
  /// Just above the floor, so the hero's first frames settle it on the ground.
  GameObject* Spawn(const std::string& name, Vector3 at = {0.0f, 0.1f, 0.0f}) {
    return world().Instantiate(name, at, Quaternion::identity());
  }
  /// A static slab whose top is the plane y = 0.
  void Floor() {
    GameObject* g = Make("Floor");
    g->isStatic = true;
    g->transform()->SetPosition({0.0f, -0.5f, 0.0f});
    g->AddComponent<BoxCollider>()->size = {100.0f, 1.0f, 100.0f};
  }
  /// The part of `hero` called `name`, inactive ones included.
  Transform* Find(GameObject* hero, const std::string& name) {
    for (Transform* t : hero->GetComponentsInChildren<Transform>(true)) {
      if (t->gameObject()->name() == name) return t;
    }
    return nullptr;
  }

  std::vector<std::string> names_;
};

}  // namespace hw::test

#pragma once
// Small scenes for the physics tests: a World plus helpers that place colliders.
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

/// Records every contact callback its object receives, as "Enter:Other" lines.
class ContactRecorder : public Component {
 public:
  void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c.collider); collisions.push_back(c); }
  void OnCollisionStay(const Collision& c) override { ++stays; (void)c; }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.collider); }
  void OnTriggerEnter(Collider* other) override { Note("TriggerEnter", other); }
  void OnTriggerStay(Collider*) override { ++stays; }
  void OnTriggerExit(Collider* other) override { Note("TriggerExit", other); }

  std::vector<std::string> events;
  std::vector<Collision> collisions;  ///< Copies; their pointers are only for identity checks.
  int stays = 0;

 private:
  void Note(const char* what, Collider* other) { events.push_back(std::string(what) + ":" + (other ? other->name() : "?")); }
};

class PhysicsFixture : public WorldFixture {
 protected:
  PhysicsWorld& physics() { return world().Local<PhysicsWorld>(); }

  GameObject* Place(const std::string& name, Vector3 position, int layer = 0) {
    GameObject* g = Make(name);
    g->transform()->SetPosition(position);
    g->SetLayer(layer);
    return g;
  }
  BoxCollider* Box(const std::string& name, Vector3 position, Vector3 size, int layer = 0) {
    auto* c = Place(name, position, layer)->AddComponent<BoxCollider>();
    c->size = size;
    return c;
  }
  SphereCollider* Ball(const std::string& name, Vector3 position, float radius, int layer = 0) {
    auto* c = Place(name, position, layer)->AddComponent<SphereCollider>();
    c->radius = radius;
    return c;
  }
  /// A dynamic ball of mass 1.
  Rigidbody* DynamicBall(const std::string& name, Vector3 position, float radius = 0.5f) {
    auto* c = Ball(name, position, radius);
    return c->gameObject()->AddComponent<Rigidbody>();
  }
  /// A flat 40 x 40 ground mesh at height `y`, centred on the origin.
  MeshCollider* MeshGround(float y = 0.0f, const std::string& name = "Ground") {
    auto* g = Place(name, {-20.0f, y, -20.0f});
    auto* c = g->AddComponent<MeshCollider>();
    c->sharedMesh = Mesh::HeightField(8, 8, 40.0f, 40.0f, [](float, float) { return 0.0f; });
    return c;
  }
  /// A ramp rising at `degrees` towards +Z, starting at z = 0 on ground level.
  BoxCollider* Ramp(float degrees, const std::string& name = "Ramp") {
    const float length = 20.0f;
    const float rad = degrees * Mathf::Deg2Rad;
    auto* c = Box(name, {0.0f, std::sin(rad) * length * 0.5f - std::cos(rad) * 0.5f, std::cos(rad) * length * 0.5f + std::sin(rad) * 0.5f},
                  {10.0f, 1.0f, length});
    c->transform()->SetRotation(Quaternion::Euler(-degrees, 0.0f, 0.0f));
    return c;
  }
  CharacterController* Mover(Vector3 feet) {
    auto* g = Place("Hero", feet);
    auto* cc = g->AddComponent<CharacterController>();
    cc->center = {0.0f, 1.0f, 0.0f};
    return cc;
  }
  /// Moves the mover by `perFrame` each frame for `frames` frames.
  void Walk(CharacterController* cc, Vector3 perFrame, int frames) {
    for (int i = 0; i < frames; ++i) {
      cc->Move(perFrame);
      StepFrames(1);
    }
  }
};

}  // namespace hw::test

/*
 * Builds a small scene from code when the World runs the builder registered under kDemoSceneName.
 * The builder makes two static shapes, then the camera, then the walkers. A walker is an invisible
 * parent that carries the DemoWalker, with a body and a head from AddShape as its children, so
 * moving the parent moves both. The settings are captured by value, so the builder does not depend
 * on the caller's copy.
 */
#include "render/DemoScene.h"

#include "engine/camera/Camera.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "render/DemoWalker.h"

namespace hw::render {

namespace {

const Color kGrass{0.30f, 0.62f, 0.25f};
const Color kSoil{0.45f, 0.30f, 0.18f};
const Color kZombie{0.55f, 0.62f, 0.45f};
const Color kZombieHead{0.47f, 0.53f, 0.38f};

void BuildCamera(World& w) {
  GameObject* eye = w.CreateGameObject("Main Camera");
  eye->SetTag("MainCamera");
  eye->transform()->SetPosition({0, 16, -24});
  eye->transform()->LookAt(Vector3{0, 0, 0});
  eye->AddComponent<Camera>();
}

void BuildWalkers(World& w, int count) {
  // The walkers share one mesh of each kind, which lets DrawList group them by mesh pointer.
  const std::shared_ptr<const Mesh> body = Mesh::Capsule();
  const std::shared_ptr<const Mesh> head = Mesh::Sphere();
  for (int i = 0; i < count; ++i) {
    GameObject* zombie = w.CreateGameObject("Zombie");
    zombie->SetTag("Zombie");
    // Even angles with five repeating distances, 6 to 16: of 30 walkers, number 7 stands at 84
    // degrees and 6 + 2 * 2.5 = 11 from the centre.
    const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(count > 0 ? count : 1);
    const Vector3 at = Quaternion::Euler(0, angle, 0) * Vector3{0, 0, 6.0f + static_cast<float>(i % 5) * 2.5f};
    zombie->transform()->SetPosition(at);
    zombie->AddComponent<DemoWalker>();
    GameObject* look = AddShape(w, "Body", body, kZombie, {}, {0.6f, 0.8f, 0.6f});
    look->transform()->SetParent(zombie->transform(), false);
    // Set after parenting, so the offset counts from the walker's origin.
    look->transform()->SetLocalPosition({0, 0.8f, 0});
    GameObject* skull = AddShape(w, "Head", head, kZombieHead, {}, {0.5f, 0.5f, 0.5f});
    skull->transform()->SetParent(zombie->transform(), false);
    skull->transform()->SetLocalPosition({0, 1.85f, 0});
  }
}

}  // namespace

GameObject* AddShape(World& world, const std::string& name, std::shared_ptr<const Mesh> mesh, Color color,
                     Vector3 position, Vector3 scale) {
  GameObject* g = world.CreateGameObject(name);
  g->transform()->SetPosition(position);
  g->transform()->SetLocalScale(scale);
  g->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
  g->AddComponent<MeshRenderer>()->color = color;
  return g;
}

void RegisterDemoScene(World& world, DemoSceneSettings settings) {
  world.RegisterScene(kDemoSceneName, [settings](World& w) {
    AddShape(w, "Ground", Mesh::Plane(), kGrass, {0, 0, 0}, {4, 1, 4})->isStatic = true;
    AddShape(w, "GardenBed", Mesh::Box(), kSoil, {0, 0.25f, 0}, {3, 0.5f, 3})->isStatic = true;
    BuildCamera(w);
    BuildWalkers(w, settings.walkers);
  });
}

}  // namespace hw::render

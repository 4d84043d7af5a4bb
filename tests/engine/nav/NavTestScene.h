#pragma once
// A flat static field with an optional static wall, built in code, for the
// navigation tests.
#include "engine/core/World.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSystem.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

/// A static box mesh object of `size` centred at `center`.
inline GameObject* AddStaticBox(World& w, const std::string& name, Vector3 center, Vector3 size, bool isStatic = true) {
  GameObject* g = w.CreateGameObject(name);
  g->isStatic = isStatic;
  g->transform()->SetPosition(center);
  g->transform()->SetLocalScale(size);
  g->AddComponent<MeshFilter>()->sharedMesh = Mesh::Box();
  return g;
}

/// A static ground plane of `size` x `size` metres centred on the origin.
inline GameObject* AddGround(World& w, float size) {
  GameObject* g = w.CreateGameObject("Ground");
  g->isStatic = true;
  g->transform()->SetLocalScale({size / 10.0f, 1.0f, size / 10.0f});
  g->AddComponent<MeshFilter>()->sharedMesh = Mesh::Plane(4);
  return g;
}

/// The wall splits the 40 m field along z: x in [-1, 1], z in [-10, 10], 3 m high.
inline void AddFieldWithWall(World& w, bool wallIsStatic = true) {
  AddGround(w, 40.0f);
  AddStaticBox(w, "Wall", {0.0f, 1.5f, 0.0f}, {2.0f, 3.0f, 20.0f}, wallIsStatic);
}

inline NavMeshAgent* AddAgent(World& w, Vector3 at, const std::string& name = "Agent") {
  GameObject* g = w.CreateGameObject(name);
  g->transform()->SetPosition(at);
  return g->AddComponent<NavMeshAgent>();
}

inline float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

inline bool InsideWall(Vector3 p) { return std::abs(p.x) < 1.0f && std::abs(p.z) < 10.0f; }

class NavFixture : public WorldFixture {
 protected:
  NavMeshSystem& nav() { return world().Local<NavMeshSystem>(); }
  void BuildFieldWithWall() {
    AddFieldWithWall(world());
    ASSERT_TRUE(nav().Build());
  }
};

}  // namespace hw::test

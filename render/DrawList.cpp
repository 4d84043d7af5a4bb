#include "render/DrawList.h"

#include <algorithm>
#include <unordered_map>

#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/PartMotion.h"

namespace hw::render {

namespace {
constexpr float kOpaqueAlpha = 0.999f;

struct BatchKey {
  const Mesh* mesh;
  bool transparent;
  bool unlit;
  bool castShadows;
  bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
  size_t operator()(const BatchKey& k) const {
    return std::hash<const void*>()(k.mesh) ^ (k.transparent ? 0x9e3779b97f4a7c15ULL : 0) ^ (k.unlit ? 0x51ed27ULL : 0) ^
           (k.castShadows ? 0 : 0x7f4a7c15ULL);
  }
};
}  // namespace

namespace {
/// A transform's local matrix with the pose its PartMotion gives it now.
Matrix4x4 PosedLocal(const Transform* t) {
  const Matrix4x4 local = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
  const PartMotion* motion = t->gameObject()->GetComponent<PartMotion>();
  return motion ? local * motion->Pose() : local;
}
}  // namespace

Matrix4x4 DrawList::LocalToWorld(const Transform* t) {
  Matrix4x4 m = PosedLocal(t);
  for (const Transform* p = t->parent(); p; p = p->parent()) m = PosedLocal(p) * m;
  return m;
}

void DrawList::Build(const World& world, unsigned layerMask) {
  batches_.clear();
  std::unordered_map<BatchKey, size_t, BatchKeyHash> index;
  for (const MeshRenderer* renderer : world.FindObjectsOfType<MeshRenderer>()) {
    const GameObject* g = renderer->gameObject();
    if (!renderer->enabled() || !g->activeInHierarchy() || (layerMask & Layers::Mask(g->layer())) == 0) continue;
    const MeshFilter* filter = g->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh || filter->sharedMesh->indices.empty()) continue;
    const BatchKey key{filter->sharedMesh.get(), renderer->color.a < kOpaqueAlpha, renderer->unlit,
                       renderer->castShadows && !renderer->unlit};
    auto [it, added] = index.emplace(key, batches_.size());
    if (added) batches_.push_back({filter->sharedMesh, key.transparent, key.unlit, key.castShadows, {}});
    batches_[it->second].items.push_back({LocalToWorld(g->transform()), renderer->color, g});
  }
  std::stable_partition(batches_.begin(), batches_.end(), [](const DrawBatch& b) { return !b.transparent; });
}

int DrawList::itemCount() const {
  int n = 0;
  for (const auto& b : batches_) n += static_cast<int>(b.items.size());
  return n;
}

bool DrawList::Bounds(hw::Bounds& out) const {
  bool any = false;
  Vector3 lo, hi;
  for (const auto& batch : batches_) {
    const hw::Bounds local = batch.mesh->bounds();
    for (const auto& item : batch.items) {
      for (int corner = 0; corner < 8; ++corner) {
        const Vector3 c = local.center + Vector3{corner & 1 ? local.extents.x : -local.extents.x,
                                                 corner & 2 ? local.extents.y : -local.extents.y,
                                                 corner & 4 ? local.extents.z : -local.extents.z};
        const Vector3 w = item.model.MultiplyPoint3x4(c);
        lo = any ? Vector3::Min(lo, w) : w;
        hi = any ? Vector3::Max(hi, w) : w;
        any = true;
      }
    }
  }
  if (any) out = hw::Bounds::FromMinMax(lo, hi);
  return any;
}

}  // namespace hw::render

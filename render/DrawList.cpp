/*
 * Gathers what a frame draws into batches of items with finished world matrices. Build fills the
 * batches from the mesh renderers, and AddEffects then appends one more batch of quads for
 * particles, trails and lines. Build has to come first: it clears the batches along with the
 * matrix and animator caches, and AddEffects takes the matrices of local-space lines from that
 * same cache. Bounds and itemCount read whatever the batches hold when called, effects included
 * once they are added.
 */
#include "render/DrawList.h"

#include <algorithm>
#include <unordered_map>

#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/mesh/PartMotion.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "render/ComponentKinds.h"

namespace hw::render {

namespace {
// Alpha just short of 1 still counts as opaque: 0.9995 is drawn solid, 0.99 is blended.
constexpr float kOpaqueAlpha = 0.999f;

// Items share a batch only when all four fields agree. Colour stays with the item and matters here
// only through its alpha.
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
using MeshKinds = ComponentKinds<MeshFilter, PartMotion>;
/// Every drawn object is asked for both on every build.
MeshKinds& Kinds() {
  // One per thread and kept between builds, so remembered types carry over without locking.
  thread_local MeshKinds kinds;
  return kinds;
}

Matrix4x4 LocalMatrix(const Transform* t) { return Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale()); }
/// A transform's local matrix with the pose its PartMotion gives it now.
Matrix4x4 PosedLocalNow(const Transform* t) {
  const PartMotion* motion = t->gameObject()->GetComponent<PartMotion>();
  return motion ? LocalMatrix(t) * motion->Pose() : LocalMatrix(t);
}
}  // namespace

// Walks the whole parent chain on each call and asks each PartMotion for its pose afresh, without
// the caches that Build uses. Parents multiply from the left, so the child's matrix applies to a
// point first.
Matrix4x4 DrawList::LocalToWorld(const Transform* t) {
  Matrix4x4 m = PosedLocalNow(t);
  for (const Transform* p = t->parent(); p; p = p->parent()) m = PosedLocalNow(p) * m;
  return m;
}

// Parts driven by the same animator share one reading of its layer states per build. A part
// without an animator keeps its plain local matrix.
Matrix4x4 DrawList::PosedLocal(const Transform* t) {
  const PartMotion* motion = Kinds().Find<PartMotion>(*t->gameObject());
  if (!motion || !motion->animator) return LocalMatrix(t);
  const Animator* animator = motion->animator.get();
  auto [it, added] = animatorStates_.try_emplace(animator);
  // Only the first part to meet an animator reads it. One without a controller keeps a count of 0,
  // and its entry stays in the map.
  if (added && animator->hasController()) {
    // `layers` has room for four, so further layers are not read.
    it->second.count = std::min(animator->layerCount(), 4);
    for (int l = 0; l < it->second.count; ++l) it->second.layers[l] = animator->GetCurrentAnimatorStateInfo(l);
  }
  return LocalMatrix(t) * motion->Pose(it->second.layers, it->second.count);
}

// Recurses up to the nearest ancestor already in the cache and stores each matrix on the way back,
// so siblings do not repeat their parents' work. The reference survives later insertions, as
// unordered_map keeps its elements in place, but not the clear in the next Build.
const Matrix4x4& DrawList::WorldMatrix(const Transform* t) {
  auto found = worldMatrices_.find(t);
  if (found != worldMatrices_.end()) return found->second;
  Matrix4x4 m = PosedLocal(t);
  if (const Transform* parent = t->parent()) m = WorldMatrix(parent) * m;
  return worldMatrices_.emplace(t, m).first->second;
}

void DrawList::Build(const World& world, unsigned layerMask) { Build(SceneObjects::Of(world), layerMask); }

void DrawList::Build(const SceneObjects& objects, unsigned layerMask) {
  batches_.clear();
  worldMatrices_.clear();
  animatorStates_.clear();
  // Maps a key to a position in `batches_`. Positions stay valid while the vector grows, but not
  // after the partition at the end, so the lookups must all come before it.
  thread_local std::unordered_map<BatchKey, size_t, BatchKeyHash> index;
  index.clear();
  MeshKinds& kinds = Kinds();
  for (const MeshRenderer* renderer : objects.meshRenderers) {
    const GameObject* g = renderer->gameObject();
    if (!renderer->enabled() || !g->activeInHierarchy() || (layerMask & Layers::Mask(g->layer())) == 0) continue;
    const MeshFilter* filter = kinds.Find<MeshFilter>(*g);
    if (!filter || !filter->sharedMesh || filter->sharedMesh->indices.empty()) continue;
    // Unlit objects never cast shadows, whatever their renderer says, so the flag cannot split
    // them into two batches.
    const BatchKey key{filter->sharedMesh.get(), renderer->color.a < kOpaqueAlpha, renderer->unlit,
                       renderer->castShadows && !renderer->unlit};
    auto [it, added] = index.emplace(key, batches_.size());
    if (added) batches_.push_back({filter->sharedMesh, key.transparent, key.unlit, key.castShadows, {}});
    batches_[it->second].items.push_back({WorldMatrix(g->transform()), renderer->color, g});
  }
  // The stable form keeps the first-met order within both the opaque and the transparent group.
  std::stable_partition(batches_.begin(), batches_.end(), [](const DrawBatch& b) { return !b.transparent; });
}

namespace {

/// A unit square in the xy plane facing +z, centred on the origin.
std::shared_ptr<const Mesh> BillboardQuad() {
  auto m = std::make_shared<Mesh>();
  m->name = "Billboard";
  m->vertices = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
  m->normals.assign(4, Vector3::forward());
  m->indices = {0, 1, 2, 0, 2, 3};
  return m;
}

// The axes keep their lengths, so they carry scale as well as direction; `at` is the translation.
Matrix4x4 Columns(Vector3 x, Vector3 y, Vector3 z, Vector3 at) {
  Matrix4x4 m = Matrix4x4::identity();
  const Vector3 cols[4] = {x, y, z, at};
  for (int c = 0; c < 4; ++c) {
    m(0, c) = cols[c].x;
    m(1, c) = cols[c].y;
    m(2, c) = cols[c].z;
  }
  return m;
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Shown(const Component& c, unsigned layerMask) {
  const GameObject* g = c.gameObject();
  return c.enabled() && g->activeInHierarchy() && (layerMask & Layers::Mask(g->layer())) != 0;
}

}  // namespace

// Makes one quad per segment, so n points give up to n - 1 items and fewer than two give none.
// Width and colour are constant along a quad, taken at its middle: with 5 points, t is 0.125,
// 0.375, 0.625 and 0.875.
void DrawList::AddStrip(const std::vector<Vector3>& points, float startWidth, float endWidth, Color startColor,
                        Color endColor, Vector3 eye, std::vector<DrawItem>& out) const {
  const size_t n = points.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    const Vector3 a = points[i], b = points[i + 1];
    const Vector3 along = b - a;
    const float length = along.magnitude();
    if (length < 1e-4f) continue;
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n - 1);
    const Vector3 mid = (a + b) * 0.5f;
    const Vector3 toEye = (eye - mid).normalized();
    Vector3 side = Vector3::Cross(along, toEye);
    // A segment pointing straight at the eye has no sideways direction, and normalizing the
    // near-zero cross product would be meaningless.
    if (side.sqrMagnitude() < 1e-8f) continue;
    const float width = startWidth + (endWidth - startWidth) * t;
    // The floor of 0.01 keeps a strip that narrows to zero from collapsing its matrix.
    side = side.normalized() * std::max(width, 0.01f);
    // The quad's y runs along the segment, its x across, facing the eye.
    out.push_back({Columns(side, along, Vector3::Cross(side, along).normalized(), mid), Mix(startColor, endColor, t), nullptr});
  }
}

void DrawList::AddEffects(const World& world, const Matrix4x4& view, unsigned layerMask) {
  AddEffects(SceneObjects::Of(world), view, layerMask);
}

void DrawList::AddEffects(const SceneObjects& objects, const Matrix4x4& view, unsigned layerMask) {
  if (!quad_) quad_ = BillboardQuad();
  const Matrix4x4 cameraToWorld = view.inverse();
  const Vector3 right = cameraToWorld.MultiplyVector(Vector3::right()).normalized();
  const Vector3 up = cameraToWorld.MultiplyVector(Vector3::up()).normalized();
  const Vector3 back = cameraToWorld.MultiplyVector(Vector3::forward()).normalized();  // the camera looks down -z
  const Vector3 eye = cameraToWorld.MultiplyPoint3x4(Vector3::zero());
  // Transparent, unlit and without shadows. It is appended after Build's partition, which is what
  // puts it last.
  DrawBatch batch{quad_, true, true, false, {}};
  for (const ParticleSystem* ps : objects.particleSystems) {
    if (!Shown(*ps, layerMask)) continue;
    for (int i = 0; i < ps->particleCount(); ++i) {
      // lifeShare scales the quad from 35% of startSize at 0 to the full size at 1.
      const ParticleView p = ps->GetParticle(i);
      // Each particle swells in and shrinks and fades as its life runs out.
      const float size = ps->main.startSize * (0.35f + 0.65f * p.lifeShare);
      Color c = ps->main.startColor;
      // Alpha holds until lifeShare drops below 1 / 1.6 = 0.625, then falls evenly: 0.25 leaves
      // 0.4 of it.
      c.a *= std::min(1.0f, p.lifeShare * 1.6f);
      batch.items.push_back({Columns(right * size, up * size, back, p.position), c, ps->gameObject()});
    }
  }
  std::vector<Vector3> points;
  for (const TrailRenderer* trail : objects.trails) {
    // One stored point is enough, because the object's own position is added as the second.
    if (!Shown(*trail, layerMask) || trail->positionCount() < 1) continue;
    points.clear();
    for (int i = 0; i < trail->positionCount(); ++i) points.push_back(trail->GetPosition(i));
    // The head of the trail is the object itself; the oldest point is the thin, faded end.
    points.push_back(trail->transform()->position());
    // AddStrip runs from the start values to the end values, so the head must be the first point.
    std::reverse(points.begin(), points.end());
    AddStrip(points, trail->startWidth * trail->widthMultiplier, trail->endWidth * trail->widthMultiplier,
             trail->startColor, trail->endColor, eye, batch.items);
  }
  for (const LineRenderer* line : objects.lines) {
    if (!Shown(*line, layerMask) || line->positionCount() < 2) continue;
    points = line->positions();
    if (!line->useWorldSpace) {
      const Matrix4x4 m = WorldMatrix(line->transform());
      for (Vector3& p : points) p = m.MultiplyPoint3x4(p);
    }
    // Repeating the first point closes the ring with one more segment.
    if (line->loop) points.push_back(points.front());
    AddStrip(points, line->startWidth * line->widthMultiplier, line->endWidth * line->widthMultiplier, line->startColor,
             line->endColor, eye, batch.items);
  }
  if (!batch.items.empty()) batches_.push_back(std::move(batch));
}

int DrawList::itemCount() const {
  int n = 0;
  for (const auto& b : batches_) n += static_cast<int>(b.items.size());
  return n;
}

// Takes all eight corners of each mesh's box through the item's matrix, since a rotation can make
// any of them the outermost. `out` is left untouched when there are no items.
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
        // The first corner seeds both limits; starting from zero would pull the origin into the
        // box.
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

/*
 * Rewrites a finished draw list so that active look effects show. The first pass maps every object
 * under an effect to its look, and the second filters and alters each batch's items by that map.
 * Opaque items that become see-through are set aside, then joined to a blended batch with the same
 * mesh and lighting or to a new one at the end of the list.
 */
#include "render/LookEffects.h"

#include <unordered_map>

#include "engine/fx/LookEffect.h"

namespace hw::render {

namespace {

// An item from an opaque batch stays there at this alpha or above; below it, the item has to be
// blended.
constexpr float kOpaqueAlpha = 0.999f;
constexpr float kUnseenAlpha = 0.004f;

/// Every object under `t`, itself included, takes `look`; an effect further
/// down, met later in scene order, overrides it for its own branch.
void MarkBranch(const Transform* t, const DrawnLook* look, std::unordered_map<const GameObject*, const DrawnLook*>& out) {
  out[t->gameObject()] = look;
  for (const Transform* child : t->children()) MarkBranch(child, look, out);
}

struct BlendedKey {
  const Mesh* mesh;
  bool unlit;
  bool operator==(const BlendedKey&) const = default;
};
struct BlendedKeyHash {
  size_t operator()(const BlendedKey& k) const { return std::hash<const void*>()(k.mesh) ^ (k.unlit ? 0x51ed27ULL : 0); }
};

}  // namespace

void ApplyLookEffects(DrawList& list, const std::vector<const LookEffect*>& effects, double now) {
  if (effects.empty()) return;
  std::vector<DrawnLook> looks;
  // The map stores pointers into this vector, so it must not reallocate while looks are added. At
  // most one look per effect is pushed, so this capacity is enough.
  looks.reserve(effects.size());
  std::unordered_map<const GameObject*, const DrawnLook*> under;
  for (const LookEffect* effect : effects) {
    if (!effect->enabled() || !effect->gameObject()->activeInHierarchy()) continue;
    DrawnLook look = effect->At(now);
    if (look.changesNothing()) continue;
    looks.push_back(look);
    MarkBranch(effect->transform(), &looks.back(), under);
  }
  if (under.empty()) return;

  std::vector<DrawBatch>& batches = list.mutableBatches();
  std::unordered_map<BlendedKey, size_t, BlendedKeyHash> blended;
  for (size_t b = 0; b < batches.size(); ++b) {
    // If several blended batches share a key, emplace keeps the first, and that one takes the
    // joining items.
    if (batches[b].transparent) blended.emplace(BlendedKey{batches[b].mesh.get(), batches[b].unlit}, b);
  }
  // Parts turned see-through join their blended batch once every batch has
  // been looked at, so none of them takes its look twice.
  const size_t original = batches.size();
  std::vector<std::vector<DrawItem>> joining(original);
  std::vector<DrawBatch> added;
  for (size_t b = 0; b < original; ++b) {
    std::vector<DrawItem> kept;
    std::vector<DrawItem> seeThrough;
    bool changed = false;
    for (const DrawItem& item : batches[b].items) {
      const auto found = item.object ? under.find(item.object) : under.end();
      if (found == under.end()) {
        kept.push_back(item);
        continue;
      }
      changed = true;
      const DrawnLook& look = *found->second;
      if (look.hidden) continue;
      DrawItem shown = item;
      shown.color = look.Apply(item.color);
      if (shown.color.a <= kUnseenAlpha) continue;
      // World is multiplied on the left, so it acts after the object's own placement; local is on
      // the right, so it acts on the mesh before placement. With both set the result is world *
      // model * local.
      if (look.moved) shown.model = look.world * shown.model;
      if (look.reshaped) shown.model = shown.model * look.local;
      if (!batches[b].transparent && shown.color.a < kOpaqueAlpha) seeThrough.push_back(shown);
      else kept.push_back(shown);
    }
    if (!changed) continue;
    batches[b].items = std::move(kept);
    if (seeThrough.empty()) continue;
    // Indices from original upwards mean new batches. With 5 batches in the list, the first new
    // one gets index 5 and is found at added[0]. The index is worked out before the push, so it
    // matches the slot filled next.
    const auto [it, isNew] = blended.emplace(BlendedKey{batches[b].mesh.get(), batches[b].unlit}, original + added.size());
    if (isNew) added.push_back({batches[b].mesh, true, batches[b].unlit, false, {}});
    auto& into = it->second < original ? joining[it->second] : added[it->second - original].items;
    into.insert(into.end(), seeThrough.begin(), seeThrough.end());
  }
  for (size_t b = 0; b < original; ++b) {
    batches[b].items.insert(batches[b].items.end(), joining[b].begin(), joining[b].end());
  }
  // Appended only now, so batch indices and the count in original stay valid throughout the passes
  // above.
  for (DrawBatch& batch : added) batches.push_back(std::move(batch));
}

}  // namespace hw::render

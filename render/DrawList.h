#pragma once
// What one frame draws: every active object with a MeshFilter and an enabled
// MeshRenderer, grouped by mesh so each group is one instanced draw. Built from
// the World without touching it, and without GL, so it can be checked headless.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/anim/Animator.h"

#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/mesh/Mesh.h"
#include "render/SceneObjects.h"

namespace hw::render {

struct DrawItem {
  Matrix4x4 model;
  Color color;
  const GameObject* object = nullptr;
};

struct DrawBatch {
  std::shared_ptr<const Mesh> mesh;
  bool transparent = false;  ///< Any colour alpha below 1: blended after the opaque batches.
  bool unlit = false;        ///< Its own colour, unshaded (MeshRenderer::unlit).
  bool castShadows = true;
  std::vector<DrawItem> items;
};

class DrawList {
 public:
  /// Collects the World's drawable objects on the layers in `layerMask`.
  void Build(const World& world, unsigned layerMask = Layers::AllMask);
  /// The same from the frame's objects, found once for every camera and the interface.
  void Build(const SceneObjects& objects, unsigned layerMask = Layers::AllMask);
  /// Adds the World's particles, trails and lines on those layers as glowing
  /// quads turned to the eye of `view` (world to camera), blended last.
  void AddEffects(const World& world, const Matrix4x4& view, unsigned layerMask = Layers::AllMask);
  void AddEffects(const SceneObjects& objects, const Matrix4x4& view, unsigned layerMask = Layers::AllMask);
  /// Opaque batches first, each group in the order its mesh was first met.
  const std::vector<DrawBatch>& batches() const { return batches_; }
  /// For passes that change the frame's items after they were gathered (look effects).
  std::vector<DrawBatch>& mutableBatches() { return batches_; }
  int itemCount() const;
  /// World-space box around every item's mesh; false when nothing is drawn.
  bool Bounds(hw::Bounds& out) const;

  /// Local-to-world matrix of `t` through all its parents.
  static Matrix4x4 LocalToWorld(const Transform* t);

 private:
  void AddStrip(const std::vector<Vector3>& points, float startWidth, float endWidth, Color startColor, Color endColor,
                Vector3 eye, std::vector<DrawItem>& out) const;

  /// Local-to-world with part poses, each transform and each animator met once a build.
  const Matrix4x4& WorldMatrix(const Transform* t);
  Matrix4x4 PosedLocal(const Transform* t);

  std::vector<DrawBatch> batches_;
  std::shared_ptr<const Mesh> quad_;
  std::unordered_map<const Transform*, Matrix4x4> worldMatrices_;
  struct AnimatorStates {
    AnimatorStateInfo layers[4];
    int count = 0;
  };
  std::unordered_map<const Animator*, AnimatorStates> animatorStates_;
};

}  // namespace hw::render

#pragma once
// Draws a DrawList: one instanced draw per mesh, one directional light with
// lambert + ambient shading, depth tested.
#include <memory>
#include <string>
#include <vector>

#include "render/CameraView.h"
#include "render/DrawList.h"
#include "render/GlApi.h"
#include "render/MeshCache.h"
#include "render/ShaderProgram.h"

namespace hw::render {

struct DirectionalLight {
  Vector3 direction = Quaternion::Euler(50.0f, -30.0f, 0.0f) * Vector3::forward();  ///< The way the light travels.
  Color color{0.65f, 0.65f, 0.62f, 1.0f};
  Color ambient{0.38f, 0.38f, 0.42f, 1.0f};
};

struct SceneStats {
  int objects = 0;
  int drawCalls = 0;
};

class SceneRenderer {
 public:
  explicit SceneRenderer(GlApi& gl) : gl_(gl), program_(gl), meshes_(gl) {}
  bool Init(std::string& error);
  /// Clears the view's rectangle as it asks and draws `list` into it, in a
  /// `width` x `height` target.
  SceneStats Draw(const DrawList& list, const CameraView& view, int width, int height);
  /// Clears the whole target to `color`, for a frame that no camera fills.
  void ClearAll(Color color, int width, int height);

  DirectionalLight light;
  MeshCache& meshes() { return meshes_; }

 private:
  struct PendingDraw {
    GpuMesh* gpu = nullptr;
    bool transparent = false;
    std::vector<float> data;  ///< kInstanceFloats per instance.
  };
  void Clear(const CameraView& view, bool partial);
  void GatherInstances(const DrawList& list);
  void DrawInstances(PendingDraw& pending, SceneStats& stats);

  GlApi& gl_;
  ShaderProgram program_;
  MeshCache meshes_;
  GLint viewProjection_ = -1, toLight_ = -1, lightColor_ = -1, ambient_ = -1;
  std::vector<PendingDraw> pending_;  ///< Kept between frames to reuse their buffers.
  int framesSinceCollect_ = 0;
};

}  // namespace hw::render

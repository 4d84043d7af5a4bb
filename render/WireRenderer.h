#pragma once
// Draws world-space lines over the scene, seen through walls: the debug view.
#include <string>
#include <vector>

#include "render/CameraView.h"
#include "render/DebugShapes.h"
#include "render/GlApi.h"
#include "render/ShaderProgram.h"

namespace hw::render {

class WireRenderer {
 public:
  explicit WireRenderer(GlApi& gl) : gl_(gl), program_(gl) {}
  ~WireRenderer();
  WireRenderer(const WireRenderer&) = delete;
  WireRenderer& operator=(const WireRenderer&) = delete;

  bool Init(std::string& error);
  void Draw(const std::vector<DebugLine>& lines, const CameraView& view);

 private:
  GlApi& gl_;
  ShaderProgram program_;
  GLuint vertexArray_ = 0;
  GLuint buffer_ = 0;
  GLint viewProjection_ = -1;
  std::vector<float> vertices_;
};

}  // namespace hw::render

#include "render/SceneRenderer.h"

namespace hw::render {

namespace {

constexpr int kCollectEveryFrames = 120;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
  // Two matrix-vector products per vertex, not a matrix product.
  gl_Position = uViewProjection * (iModel * vec4(aPosition, 1.0));
  vNormal = iNormalMatrix * aNormal;
  vColor = iColor;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
  float len = length(vNormal);
  vec3 n = len > 1e-6 ? vNormal / len : vec3(0.0, 1.0, 0.0);
  float lambert = max(dot(n, uToLight), 0.0);
  fragColor = vec4(vColor.rgb * (uAmbient + uLightColor * lambert), vColor.a);
}
)";

void AppendInstance(const DrawItem& item, std::vector<float>& out) {
  out.insert(out.end(), std::begin(item.model.m), std::end(item.model.m));
  out.insert(out.end(), {item.color.r, item.color.g, item.color.b, item.color.a});
  // Normals of a non-uniformly scaled mesh turn with the inverse transpose.
  const Matrix4x4 n = item.model.inverse().transpose();
  for (int column = 0; column < 3; ++column) {
    out.insert(out.end(), {n(0, column), n(1, column), n(2, column)});
  }
}

}  // namespace

bool SceneRenderer::Init(std::string& error) {
  if (!program_.Build(kVertexShader, kFragmentShader, error)) return false;
  viewProjection_ = program_.Uniform("uViewProjection");
  toLight_ = program_.Uniform("uToLight");
  lightColor_ = program_.Uniform("uLightColor");
  ambient_ = program_.Uniform("uAmbient");
  return true;
}

SceneStats SceneRenderer::Draw(const DrawList& list, const CameraView& view, int width, int height) {
  SceneStats stats;
  const bool partial = view.viewportWidth > 0 && view.viewportHeight > 0;
  if (partial) gl_.Viewport(view.viewportX, view.viewportY, view.viewportWidth, view.viewportHeight);
  else gl_.Viewport(0, 0, width, height);
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LESS);
  gl_.DepthMask(GL_TRUE);
  gl_.Disable(GL_CULL_FACE);
  gl_.Disable(GL_BLEND);
  Clear(view, partial);
  program_.Use();
  const Matrix4x4 vp = view.viewProjection();
  gl_.UniformMatrix4fv(viewProjection_, 1, GL_FALSE, vp.m);
  const Vector3 toLight = (-light.direction).normalized();
  const float toLightArr[3] = {toLight.x, toLight.y, toLight.z};
  const float lightArr[3] = {light.color.r, light.color.g, light.color.b};
  const float ambientArr[3] = {light.ambient.r, light.ambient.g, light.ambient.b};
  gl_.Uniform3fv(toLight_, 1, toLightArr);
  gl_.Uniform3fv(lightColor_, 1, lightArr);
  gl_.Uniform3fv(ambient_, 1, ambientArr);

  GatherInstances(list);
  bool blending = false;
  for (auto& pending : pending_) {
    if (pending.transparent && !blending) {
      // Blended surfaces after the opaque ones, tested against but not writing depth.
      gl_.Enable(GL_BLEND);
      gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      gl_.DepthMask(GL_FALSE);
      blending = true;
    }
    DrawInstances(pending, stats);
  }
  gl_.DepthMask(GL_TRUE);
  gl_.Disable(GL_BLEND);
  gl_.BindVertexArray(0);
  if (++framesSinceCollect_ >= kCollectEveryFrames) {
    framesSinceCollect_ = 0;
    meshes_.Collect();
  }
  return stats;
}

void SceneRenderer::ClearAll(Color color, int width, int height) {
  gl_.Viewport(0, 0, width, height);
  gl_.DepthMask(GL_TRUE);
  gl_.ClearColor(color.r, color.g, color.b, 1.0f);
  gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SceneRenderer::Clear(const CameraView& view, bool partial) {
  if (view.clear == ClearMode::Nothing) return;
  // A camera that covers part of the screen wipes only its own rectangle.
  if (partial) {
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(view.viewportX, view.viewportY, view.viewportWidth, view.viewportHeight);
  }
  if (view.clear == ClearMode::ColorAndDepth) {
    gl_.ClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
  }
  gl_.Disable(GL_SCISSOR_TEST);
}

void SceneRenderer::GatherInstances(const DrawList& list) {
  // Batches of different Mesh objects with the same contents share one upload
  // and are merged here into one draw.
  for (auto& p : pending_) p.data.clear();
  size_t used = 0;
  for (const auto& batch : list.batches()) {
    GpuMesh* gpu = meshes_.Get(batch.mesh);
    if (!gpu) continue;
    size_t slot = 0;
    while (slot < used && (pending_[slot].gpu != gpu || pending_[slot].transparent != batch.transparent)) ++slot;
    if (slot == used) {
      if (used == pending_.size()) pending_.emplace_back();
      pending_[used].gpu = gpu;
      pending_[used].transparent = batch.transparent;
      ++used;
    }
    for (const auto& item : batch.items) AppendInstance(item, pending_[slot].data);
  }
  pending_.resize(used);
}

void SceneRenderer::DrawInstances(PendingDraw& pending, SceneStats& stats) {
  const auto count = static_cast<GLsizei>(pending.data.size() / kInstanceFloats);
  if (count == 0) return;
  meshes_.UploadInstances(*pending.gpu, pending.data);
  gl_.BindVertexArray(pending.gpu->vertexArray);
  gl_.DrawElementsInstanced(GL_TRIANGLES, pending.gpu->indexCount, GL_UNSIGNED_INT, nullptr, count);
  stats.objects += count;
  ++stats.drawCalls;
}

}  // namespace hw::render

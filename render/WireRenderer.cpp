/*
 * Turns a list of coloured world-space lines into one vertex stream and draws it with a single
 * call. Init must succeed once before the first Draw; it builds the shader and records the vertex
 * layout in the vertex array, which Draw then only has to bind. Each Draw replaces the buffer's
 * whole content.
 */
#include "render/WireRenderer.h"

namespace hw::render {

namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
  vColor = aColor;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Seven floats for each vertex, x y z then r g b a: 28 bytes, with the colour starting at byte 12.
constexpr GLsizei kStride = 7 * sizeof(float);

}  // namespace

WireRenderer::~WireRenderer() {
  // Both names are still 0 if Init never ran or the shaders failed to build.
  if (buffer_) gl_.DeleteBuffers(1, &buffer_);
  if (vertexArray_) gl_.DeleteVertexArrays(1, &vertexArray_);
}

bool WireRenderer::Init(std::string& error) {
  if (!program_.Build(kVertexShader, kFragmentShader, error)) return false;
  viewProjection_ = program_.Uniform("uViewProjection");
  gl_.GenVertexArrays(1, &vertexArray_);
  gl_.GenBuffers(1, &buffer_);
  gl_.BindVertexArray(vertexArray_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  gl_.EnableVertexAttribArray(0);
  gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
  gl_.EnableVertexAttribArray(1);
  gl_.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<const void*>(3 * sizeof(float)));
  gl_.BindVertexArray(0);
  return true;
}

void WireRenderer::Draw(const std::vector<DebugLine>& lines, const CameraView& view) {
  if (lines.empty()) return;
  // Clearing keeps the capacity, so later frames of similar size need no new allocation.
  vertices_.clear();
  for (const DebugLine& l : lines) {
    for (Vector3 p : {l.from, l.to}) vertices_.insert(vertices_.end(), {p.x, p.y, p.z, l.color.r, l.color.g, l.color.b, l.color.a});
  }
  // Without the depth test, nearer geometry cannot hide the lines. It is switched on again at the
  // end, whatever its state was before.
  gl_.Disable(GL_DEPTH_TEST);
  program_.Use();
  const Matrix4x4 vp = view.viewProjection();
  gl_.UniformMatrix4fv(viewProjection_, 1, GL_FALSE, vp.m);
  gl_.BindVertexArray(vertexArray_);
  gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
  // Two vertices for each line: 3 lines make 6 vertices, or 42 floats in the buffer.
  gl_.DrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size() * 2));
  gl_.BindVertexArray(0);
  gl_.Enable(GL_DEPTH_TEST);
}

}  // namespace hw::render

#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

namespace hw::render {

namespace {

constexpr int kCollectEveryFrames = 120;

// Light is worked out at the vertices: the meshes are low-poly with flat
// faces, where it hardly varies across a face, and the CPU rasteriser pays for
// every instruction a pixel runs. A pixel keeps only its shadow lookup and fog.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in mat3 iNormalMatrix;
layout(location = 10) in vec4 aColor;
layout(location = 11) in float iGlow;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform float uShadowTexel;
out vec4 vBase;
out vec3 vSun;
out vec3 vWorld;
out vec3 vShadow;
out float vFogShare;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  gl_Position = uViewProjection * world;
  vWorld = world.xyz;
  vec4 color = iColor * aColor;
  vec3 normal = iNormalMatrix * aNormal;
  float len = length(normal);
  vec3 n = len > 1e-6 ? normal / len : vec3(0.0, 1.0, 0.0);
  // Thin parts are seen from both sides: light the side that faces the eye.
  if (dot(n, uEye - world.xyz) < 0.0) n = -n;
  float lambert = max(dot(n, uToLight), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  vBase = vec4(mix(color.rgb * ambient, color.rgb, iGlow), color.a);
  vSun = color.rgb * uLightColor * (lambert * (1.0 - iGlow));
  vFogShare = 1.0 - 0.6 * iGlow;
  // Looked up a little off the surface, so a face does not shadow itself; steeper
  // faces need more bias. The light's projection is orthographic, so the map
  // coordinates interpolate linearly across a triangle.
  vec4 light = uLightViewProjection * vec4(world.xyz + (len > 1e-6 ? normal / len : vec3(0.0)) * uNormalOffset, 1.0);
  vShadow = light.xyz / light.w * 0.5 + 0.5;
  vShadow.z -= uShadowTexel * (1.0 + 2.0 * (1.0 - lambert));
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 vBase;
in vec3 vSun;
in vec3 vWorld;
in vec3 vShadow;
in float vFogShare;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogDensity;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
out vec4 fragColor;
float Sunlit() {
  if (uShadows == 0) return 1.0;
  vec3 p = vShadow;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // One lookup: the linear compare filter already blends the four nearest texels.
  return texture(uShadowMap, p);
}
void main() {
  vec3 lit = vBase.rgb;
  if (vSun.r + vSun.g + vSun.b > 0.0) lit += vSun * Sunlit();
  float fog = 1.0 - exp(-max(length(vWorld - uEye) - uFogStart, 0.0) * uFogDensity);
  fragColor = vec4(mix(lit, uFogColor, fog * vFogShare), vBase.a);
}
)";

const char* kShadowVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in mat4 iModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * (iModel * vec4(aPosition, 1.0)); }
)";

const char* kShadowFragmentShader = R"(#version 330 core
void main() {}
)";

// One triangle over the whole view. Its corners carry the way the eye looks
// through them (the far plane's points are linear in the screen, so the
// directions interpolate exactly); each pixel only normalises it. The sky shows
// over much of the screen, so its pixels take no powers but the sun's disc.
const char* kSkyVertexShader = R"(#version 330 core
uniform mat4 uInverseViewProjection;
uniform vec3 uEye;
out vec3 vDirection;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vDirection = (far.xyz - uEye * far.w) * sign(far.w);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragmentShader = R"(#version 330 core
in vec3 vDirection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToLight;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vDirection);
  vec3 sky = mix(uHorizon, uZenith, sqrt(clamp(dir.y, 0.0, 1.0)));
  sky = mix(sky, uHorizon * 0.9, clamp(-dir.y * 4.0, 0.0, 1.0));
  float sun = max(dot(dir, uToLight), 0.0);
  float sun4 = sun * sun;
  sun4 *= sun4;
  // The glow round the sun falls off as its twelfth power; the disc is a sharp one.
  sky += vec3(1.0, 0.95, 0.8) * (sun4 * sun4 * sun4 * 0.18);
  if (sun > 0.99) sky += vec3(1.0, 0.95, 0.8) * (pow(sun, 900.0) * 2.0);
  fragColor = vec4(sky, 1.0);
}
)";

void AppendInstance(const DrawItem& item, float glow, std::vector<float>& out) {
  out.insert(out.end(), std::begin(item.model.m), std::end(item.model.m));
  out.insert(out.end(), {item.color.r, item.color.g, item.color.b, item.color.a});
  // Normals of a non-uniformly scaled mesh turn with the inverse transpose.
  const Matrix4x4 n = item.model.inverse().transpose();
  for (int column = 0; column < 3; ++column) {
    out.insert(out.end(), {n(0, column), n(1, column), n(2, column)});
  }
  out.push_back(glow);
}

/// A shadow caster needs only its place: the depth pass reads no colour or normal.
void AppendCaster(const DrawItem& item, std::vector<float>& out) {
  out.insert(out.end(), std::begin(item.model.m), std::end(item.model.m));
  out.insert(out.end(), kInstanceFloats - 16, 0.0f);
}

/// The six planes (a x + b y + c z + d >= 0 inside) of what a view-projection shows.
struct Frustum {
  float planes[6][4];
};

Frustum FrustumOf(const Matrix4x4& vp) {
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = i % 2 == 0 ? 1.0f : -1.0f;
    for (int c = 0; c < 4; ++c) f.planes[i][c] = vp(3, c) + sign * vp(row, c);
  }
  return f;
}

/// A box (centre, half size) partly inside: on the inner side of every plane.
bool Overlaps(const Frustum& f, Vector3 centre, Vector3 extents) {
  for (const auto& p : f.planes) {
    const float reach = std::fabs(p[0]) * extents.x + std::fabs(p[1]) * extents.y + std::fabs(p[2]) * extents.z;
    if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] + reach < 0.0f) return false;
  }
  return true;
}

/// The world box around a mesh's own box placed by `model`.
void WorldBox(const Matrix4x4& model, const Bounds& local, Vector3& centre, Vector3& extents) {
  centre = model.MultiplyPoint3x4(local.center);
  const Vector3 e = local.extents;
  extents.x = std::fabs(model(0, 0)) * e.x + std::fabs(model(0, 1)) * e.y + std::fabs(model(0, 2)) * e.z;
  extents.y = std::fabs(model(1, 0)) * e.x + std::fabs(model(1, 1)) * e.y + std::fabs(model(1, 2)) * e.z;
  extents.z = std::fabs(model(2, 0)) * e.x + std::fabs(model(2, 1)) * e.y + std::fabs(model(2, 2)) * e.z;
}

/// Ground, grass fields, paths: wide and hardly above their base, so the only
/// thing they could shadow is what lies under them, which nobody sees. Kept
/// out of the shadow pass, where their many texels cost the most.
bool LiesFlat(Vector3 extents) {
  return extents.y <= 0.3f && extents.y <= 0.03f * std::min(extents.x, extents.z);
}

bool Mirrors(const Matrix4x4& m) {
  const float det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                    m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
  return det < 0.0f;
}

void SetColor(GlApi& gl, GLint location, Color c) {
  const float v[3] = {c.r, c.g, c.b};
  gl.Uniform3fv(location, 1, v);
}

void SetVector(GlApi& gl, GLint location, Vector3 p) {
  const float v[3] = {p.x, p.y, p.z};
  gl.Uniform3fv(location, 1, v);
}

/// World to light space: looking along `direction` from `centre`.
Matrix4x4 LightView(Vector3 direction, Vector3 centre) {
  const Vector3 forward = direction.normalized();
  const Vector3 upHint = std::fabs(forward.y) > 0.99f ? Vector3::forward() : Vector3::up();
  const Vector3 right = Vector3::Cross(upHint, forward).normalized();
  const Vector3 up = Vector3::Cross(forward, right);
  Matrix4x4 m = Matrix4x4::identity();
  // Rows: right, up, -forward (the light looks down its -z), translated to the centre.
  const Vector3 rows[3] = {right, up, -forward};
  for (int r = 0; r < 3; ++r) {
    m(r, 0) = rows[r].x;
    m(r, 1) = rows[r].y;
    m(r, 2) = rows[r].z;
    m(r, 3) = -Vector3::Dot(rows[r], centre);
  }
  return m;
}

}  // namespace

RenderQuality RenderQuality::Preset(int level) {
  // The scene stays at the window's resolution: on the CPU rasteriser stretching a
  // smaller picture onto the window is a pass over every pixel of it, which cost
  // more than the smaller scene saved at 1280x720 (a horde in the Garden).
  RenderQuality q;
  if (level <= 0) return q;
  if (level == 1) {
    q.shadowDistance = 25.0f;
    q.shadowMapSize = 512;
    return q;
  }
  q.shadows = false;
  q.skyGradient = false;
  return q;
}

SceneRenderer::~SceneRenderer() {
  if (shadowFramebuffer_) gl_.DeleteFramebuffers(1, &shadowFramebuffer_);
  if (shadowTexture_) gl_.DeleteTextures(1, &shadowTexture_);
  if (emptyVertexArray_) gl_.DeleteVertexArrays(1, &emptyVertexArray_);
}

bool SceneRenderer::Init(std::string& error) {
  if (!program_.Build(kVertexShader, kFragmentShader, error)) return false;
  if (!shadowProgram_.Build(kShadowVertexShader, kShadowFragmentShader, error)) return false;
  if (!skyProgram_.Build(kSkyVertexShader, kSkyFragmentShader, error)) return false;
  u_.viewProjection = program_.Uniform("uViewProjection");
  u_.lightViewProjection = program_.Uniform("uLightViewProjection");
  u_.normalOffset = program_.Uniform("uNormalOffset");
  u_.toLight = program_.Uniform("uToLight");
  u_.lightColor = program_.Uniform("uLightColor");
  u_.skyAmbient = program_.Uniform("uSkyAmbient");
  u_.groundAmbient = program_.Uniform("uGroundAmbient");
  u_.eye = program_.Uniform("uEye");
  u_.fogColor = program_.Uniform("uFogColor");
  u_.fogStart = program_.Uniform("uFogStart");
  u_.fogDensity = program_.Uniform("uFogDensity");
  u_.shadowMap = program_.Uniform("uShadowMap");
  u_.shadows = program_.Uniform("uShadows");
  u_.shadowTexel = program_.Uniform("uShadowTexel");
  shadowViewProjection_ = shadowProgram_.Uniform("uLightViewProjection");
  skyInverse_ = skyProgram_.Uniform("uInverseViewProjection");
  skyEye_ = skyProgram_.Uniform("uEye");
  skyZenith_ = skyProgram_.Uniform("uZenith");
  skyHorizon_ = skyProgram_.Uniform("uHorizon");
  skyToLight_ = skyProgram_.Uniform("uToLight");
  gl_.GenVertexArrays(1, &emptyVertexArray_);
  return BuildShadowTarget(quality.shadowMapSize, error);
}

bool SceneRenderer::BuildShadowTarget(int size, std::string& error) {
  size = std::clamp(size, 256, 8192);
  if (shadowTexture_ && size == shadowSize_) return true;
  if (!shadowTexture_) gl_.GenTextures(1, &shadowTexture_);
  if (!shadowFramebuffer_) gl_.GenFramebuffers(1, &shadowFramebuffer_);
  gl_.BindTexture(GL_TEXTURE_2D, shadowTexture_);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  gl_.DrawBuffer(GL_NONE);
  gl_.ReadBuffer(GL_NONE);
  const GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl_.BindTexture(GL_TEXTURE_2D, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    error = "the shadow map's framebuffer is incomplete (status " + std::to_string(status) + ")";
    return false;
  }
  shadowSize_ = size;
  return true;
}

Matrix4x4 SceneRenderer::FitLight(const CameraView& view) {
  // A sphere over the first `shadowDistance` metres of the view holds every
  // receiver there; casters behind it along the light are kept by the depth range.
  const float reach = std::min(quality.shadowDistance, view.farClip);
  const Matrix4x4 cameraToWorld = view.view.inverse();
  const Vector3 forward = -cameraToWorld.MultiplyVector(Vector3::forward()).normalized();
  const float radius = reach * 0.5f + 2.0f;
  Vector3 centre = view.position + forward * (reach * 0.5f);
  const Matrix4x4 lightView = LightView(light.direction, Vector3::zero());
  // Whole texels of light space: the map does not shimmer as the camera moves.
  const float texel = 2.0f * radius / static_cast<float>(std::max(shadowSize_, 1));
  shadowTexelMetres_ = texel;
  Vector3 inLight = lightView.MultiplyPoint3x4(centre);
  inLight.x = std::floor(inLight.x / texel) * texel;
  inLight.y = std::floor(inLight.y / texel) * texel;
  centre = lightView.inverse().MultiplyPoint3x4(inLight);
  const float depth = radius + 60.0f;  // room for tall casters up-light of the sphere
  const Matrix4x4 projection = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.0f, depth + radius);
  const Matrix4x4 fitted = LightView(light.direction, centre - light.direction.normalized() * depth);
  lightFrontFace_ = Mirrors(fitted) ? GL_CW : GL_CCW;
  return projection * fitted;
}

SceneStats SceneRenderer::Draw(const DrawList& list, const CameraView& view, int width, int height) {
  SceneStats stats;
  std::string error;
  const bool shadowed = quality.shadows && BuildShadowTarget(quality.shadowMapSize, error);
  if (shadowed) lightViewProjection_ = FitLight(view);
  GatherInstances(list, view, shadowed);
  OrderForDrawing();
  if (shadowed) {
    frontFace_ = lightFrontFace_;
    DrawShadows(stats);
  }
  frontFace_ = Mirrors(view.view) ? GL_CW : GL_CCW;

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
  SetUniforms(view, shadowed);

  // The sky goes behind the opaque surfaces, where the depth is still the
  // cleared far plane: drawn after them, it is shaded only where it shows.
  bool skyPending = view.sky && view.clear == ClearMode::ColorAndDepth && quality.skyGradient;
  bool blending = false;
  for (auto& pending : pending_) {
    if (pending.transparent && !blending) {
      if (skyPending) DrawSky(view);
      skyPending = false;
      // Blended surfaces after the opaque ones, tested against but not writing depth.
      gl_.Enable(GL_BLEND);
      gl_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      gl_.DepthMask(GL_FALSE);
      blending = true;
    }
    DrawInstances(pending, stats);
  }
  if (skyPending) DrawSky(view);
  gl_.Disable(GL_CULL_FACE);
  gl_.FrontFace(GL_CCW);
  gl_.DepthMask(GL_TRUE);
  gl_.Disable(GL_BLEND);
  gl_.BindVertexArray(0);
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, 0);
  if (++framesSinceCollect_ >= kCollectEveryFrames) {
    framesSinceCollect_ = 0;
    meshes_.Collect();
  }
  return stats;
}

void SceneRenderer::SetUniforms(const CameraView& view, bool shadowed) {
  const Matrix4x4 vp = view.viewProjection();
  gl_.UniformMatrix4fv(u_.viewProjection, 1, GL_FALSE, vp.m);
  gl_.UniformMatrix4fv(u_.lightViewProjection, 1, GL_FALSE, lightViewProjection_.m);
  SetVector(gl_, u_.toLight, (-light.direction).normalized());
  SetColor(gl_, u_.lightColor, light.color);
  SetColor(gl_, u_.skyAmbient, light.ambient);
  SetColor(gl_, u_.groundAmbient, light.groundAmbient);
  SetVector(gl_, u_.eye, view.position);
  // A solid-colour camera fogs into its own colour, a sky camera into the horizon.
  SetColor(gl_, u_.fogColor, view.sky ? sky.horizon : view.background);
  gl_.Uniform1f(u_.fogStart, sky.fogStart);
  gl_.Uniform1f(u_.fogDensity, view.sky ? sky.fogDensity : 0.0f);
  gl_.Uniform1i(u_.shadows, shadowed ? 1 : 0);
  gl_.Uniform1f(u_.normalOffset, shadowTexelMetres_ * 1.5f);
  gl_.Uniform1f(u_.shadowTexel, 1.0f / static_cast<float>(std::max(shadowSize_, 1)));
  gl_.ActiveTexture(GL_TEXTURE0);
  gl_.BindTexture(GL_TEXTURE_2D, shadowTexture_);
  gl_.Uniform1i(u_.shadowMap, 0);
}

void SceneRenderer::DrawSky(const CameraView& view) {
  // The triangle lies on the far plane: it passes only where nothing was drawn.
  gl_.Disable(GL_CULL_FACE);
  gl_.DepthMask(GL_FALSE);
  gl_.DepthFunc(GL_LEQUAL);
  skyProgram_.Use();
  const Matrix4x4 inverse = view.viewProjection().inverse();
  gl_.UniformMatrix4fv(skyInverse_, 1, GL_FALSE, inverse.m);
  SetVector(gl_, skyEye_, view.position);
  SetColor(gl_, skyZenith_, sky.zenith);
  SetColor(gl_, skyHorizon_, sky.horizon);
  SetVector(gl_, skyToLight_, (-light.direction).normalized());
  gl_.BindVertexArray(emptyVertexArray_);
  gl_.DrawArrays(GL_TRIANGLES, 0, 3);
  gl_.DepthFunc(GL_LESS);
  program_.Use();
}

void SceneRenderer::DrawShadows(SceneStats& stats) {
  GLint previous = 0;
  gl_.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
  gl_.Viewport(0, 0, shadowSize_, shadowSize_);
  gl_.Enable(GL_DEPTH_TEST);
  gl_.DepthFunc(GL_LESS);
  gl_.DepthMask(GL_TRUE);
  gl_.Disable(GL_BLEND);
  gl_.Clear(GL_DEPTH_BUFFER_BIT);
  gl_.Enable(GL_POLYGON_OFFSET_FILL);
  gl_.PolygonOffset(1.5f, 2.0f);
  shadowProgram_.Use();
  gl_.UniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, lightViewProjection_.m);
  for (auto& pending : pending_) {
    const auto count = static_cast<GLsizei>(pending.casters.size() / kInstanceFloats);
    if (count == 0) continue;
    meshes_.UploadInstances(*pending.gpu, pending.casters);
    // A closed caster's nearest surface to the light is a front face: its back faces change no depth.
    SetFaceCulling(pending);
    gl_.BindVertexArray(pending.gpu->vertexArray);
    gl_.DrawElementsInstanced(GL_TRIANGLES, pending.gpu->indexCount, GL_UNSIGNED_INT, nullptr, count);
    stats.shadowCasters += count;
  }
  gl_.Disable(GL_POLYGON_OFFSET_FILL);
  gl_.Disable(GL_CULL_FACE);
  gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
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
    const Color c = view.sky ? sky.horizon : view.background;
    gl_.ClearColor(c.r, c.g, c.b, 1.0f);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
  }
  gl_.Disable(GL_SCISSOR_TEST);
}

void SceneRenderer::GatherInstances(const DrawList& list, const CameraView& view, bool shadowed) {
  // Batches of different Mesh objects with the same contents share one upload
  // and are merged here into one draw. Only instances the camera can see are
  // drawn, and only those in the light's box cast, each found by its box on the
  // CPU before anything is uploaded.
  for (auto& p : pending_) {
    p.data.clear();
    p.casters.clear();
  }
  for (auto& s : seen_) s.clear();
  const Frustum viewFrustum = FrustumOf(view.viewProjection());
  const Frustum lightFrustum = FrustumOf(lightViewProjection_);
  const Vector3 forward = -view.view.inverse().MultiplyVector(Vector3::forward()).normalized();
  size_t used = 0;
  for (const auto& batch : list.batches()) {
    GpuMesh* gpu = meshes_.Get(batch.mesh);
    if (!gpu) continue;
    size_t slot = 0;
    while (slot < used && (pending_[slot].gpu != gpu || pending_[slot].transparent != batch.transparent ||
                           pending_[slot].castShadows != batch.castShadows)) {
      ++slot;
    }
    if (slot == used) {
      if (used == pending_.size()) pending_.emplace_back();
      if (used == seen_.size()) seen_.emplace_back();
      pending_[used].gpu = gpu;
      pending_[used].transparent = batch.transparent;
      pending_[used].castShadows = batch.castShadows;
      pending_[used].lyingFlat = true;
      pending_[used].cullBackFaces = gpu->closed && !batch.transparent;
      ++used;
    }
    PendingDraw& pending = pending_[slot];
    const float glow = batch.unlit ? 1.0f : 0.0f;
    const bool mayCast = shadowed && batch.castShadows && !batch.transparent;
    for (const auto& item : batch.items) {
      // A mirroring transform turns the winding over: its front faces would be culled.
      if (pending.cullBackFaces && Mirrors(item.model)) pending.cullBackFaces = false;
      Vector3 centre, extents;
      WorldBox(item.model, gpu->bounds, centre, extents);
      const bool flat = LiesFlat(extents);
      pending.lyingFlat = pending.lyingFlat && flat;
      if (mayCast && !flat && Overlaps(lightFrustum, centre, extents)) AppendCaster(item, pending.casters);
      if (Overlaps(viewFrustum, centre, extents)) {
        seen_[slot].push_back({Vector3::Dot(centre - view.position, forward), glow, &item});
      }
    }
  }
  pending_.resize(used);
  for (size_t slot = 0; slot < used; ++slot) {
    auto& seen = seen_[slot];
    PendingDraw& pending = pending_[slot];
    // Opaque surfaces nearest first, so the depth test turns away hidden
    // pixels before they are shaded; blended ones farthest first, as they mix.
    if (pending.transparent) {
      std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.depth > b.depth; });
    } else {
      std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.depth < b.depth; });
    }
    pending.nearest = seen.empty() ? 0.0f : std::min(seen.front().depth, seen.back().depth);
    pending.data.reserve(seen.size() * kInstanceFloats);
    for (const Seen& s : seen) AppendInstance(*s.item, s.glow, pending.data);
  }
}

void SceneRenderer::OrderForDrawing() {
  // Opaque batches by their nearest instance, the ground after them (it lies
  // under everything else), blended batches last in the order they came.
  std::stable_sort(pending_.begin(), pending_.end(), [](const PendingDraw& a, const PendingDraw& b) {
    if (a.transparent != b.transparent) return b.transparent;
    if (a.transparent) return false;
    if (a.lyingFlat != b.lyingFlat) return b.lyingFlat;
    return a.nearest < b.nearest;
  });
}

void SceneRenderer::SetFaceCulling(const PendingDraw& pending) {
  if (!pending.cullBackFaces) {
    gl_.Disable(GL_CULL_FACE);
    return;
  }
  gl_.Enable(GL_CULL_FACE);
  gl_.CullFace(GL_BACK);
  gl_.FrontFace(frontFace_);
}

void SceneRenderer::DrawInstances(PendingDraw& pending, SceneStats& stats) {
  const auto count = static_cast<GLsizei>(pending.data.size() / kInstanceFloats);
  if (count == 0) return;
  meshes_.UploadInstances(*pending.gpu, pending.data);
  SetFaceCulling(pending);
  gl_.BindVertexArray(pending.gpu->vertexArray);
  gl_.DrawElementsInstanced(GL_TRIANGLES, pending.gpu->indexCount, GL_UNSIGNED_INT, nullptr, count);
  stats.objects += count;
  ++stats.drawCalls;
}

}  // namespace hw::render

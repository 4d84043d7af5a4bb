#pragma once
// Draws a DrawList: one instanced draw per mesh under a sun with a shadow map,
// ambient light from the sky above and the ground below, fog towards the
// horizon and a sky gradient behind, depth tested. Vertex colours multiply the
// renderer's colour; unlit parts (flashes, sparks) glow in their own colour.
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
  Color color{1.0f, 0.93f, 0.8f, 1.0f};
  Color ambient{0.42f, 0.48f, 0.58f, 1.0f};        ///< From the sky, on surfaces facing up.
  Color groundAmbient{0.30f, 0.27f, 0.2f, 1.0f};   ///< Bounced off the ground, on surfaces facing down.
};

/// The look of the air: the sky's gradient and the fog that fades the distance into the horizon.
struct SkyLook {
  Color zenith{0.26f, 0.48f, 0.82f, 1.0f};
  Color horizon{0.74f, 0.84f, 0.92f, 1.0f};
  float fogStart = 30.0f;     ///< Metres from the eye before fog begins.
  float fogDensity = 0.018f;  ///< Per metre past the start.
};

/// What the graphics settings trade for speed.
struct RenderQuality {
  bool shadows = true;
  float shadowDistance = 40.0f;  ///< Metres ahead of the camera that cast and receive shadows. [Limit: > 0]
  int shadowMapSize = 2048;      ///< Pixels a side. [Limit: 256..8192]
  float resolutionScale = 1.0f;  ///< Share of the window's pixels the scene is drawn at. [Limit: 0.25..1]
  /// The sky's gradient and sun behind sky cameras; off, they clear to the horizon colour,
  /// which spares the CPU rasteriser a pass over every pixel the sky shows.
  bool skyGradient = true;

  /// The graphics settings' steps: 0 high, 1 medium, 2 low (and below: the lowest).
  static RenderQuality Preset(int level);
};

struct SceneStats {
  int objects = 0;
  int drawCalls = 0;
  int shadowCasters = 0;  ///< Instances drawn into the shadow map.
};

class SceneRenderer {
 public:
  explicit SceneRenderer(GlApi& gl) : gl_(gl), program_(gl), shadowProgram_(gl), skyProgram_(gl), meshes_(gl) {}
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  bool Init(std::string& error);
  /// Clears the view's rectangle as it asks and draws `list` into it, in a
  /// `width` x `height` target.
  SceneStats Draw(const DrawList& list, const CameraView& view, int width, int height);
  /// Clears the whole target to `color`, for a frame that no camera fills.
  void ClearAll(Color color, int width, int height);

  DirectionalLight light;
  SkyLook sky;
  RenderQuality quality;
  MeshCache& meshes() { return meshes_; }
  /// The light's view-projection of the last shadowed draw (for tests and tools).
  const Matrix4x4& lightViewProjection() const { return lightViewProjection_; }

 private:
  struct PendingDraw {
    GpuMesh* gpu = nullptr;
    bool transparent = false;
    bool castShadows = true;
    bool lyingFlat = false;      ///< Ground-like: drawn after the other opaque batches, where it is mostly hidden.
    bool cullBackFaces = false;  ///< A closed mesh, no instance mirrored: its back faces are never seen.
    float nearest = 0.0f;        ///< Depth of its nearest instance in the view.
    std::vector<float> data;     ///< kInstanceFloats per instance seen by the camera, nearest first.
    std::vector<float> casters;  ///< The same for instances in the light's box.
  };
  /// One instance seen by the camera, waiting to be sorted by depth.
  struct Seen {
    float depth;
    float glow;
    const DrawItem* item;
  };
  bool BuildShadowTarget(int size, std::string& error);
  void Clear(const CameraView& view, bool partial);
  void DrawSky(const CameraView& view);
  void GatherInstances(const DrawList& list, const CameraView& view, bool shadowed);
  void OrderForDrawing();
  Matrix4x4 FitLight(const CameraView& view);
  void DrawShadows(SceneStats& stats);
  void DrawInstances(PendingDraw& pending, SceneStats& stats);
  void SetFaceCulling(const PendingDraw& pending);
  void SetUniforms(const CameraView& view, bool shadowed);

  GlApi& gl_;
  ShaderProgram program_;
  ShaderProgram shadowProgram_;
  ShaderProgram skyProgram_;
  MeshCache meshes_;
  struct Uniforms {
    GLint viewProjection = -1, lightViewProjection = -1, normalOffset = -1, toLight = -1, lightColor = -1, skyAmbient = -1,
          groundAmbient = -1, eye = -1, fogColor = -1, fogStart = -1, fogDensity = -1, shadowMap = -1, shadows = -1,
          shadowTexel = -1;
  } u_;
  GLint shadowViewProjection_ = -1;
  GLint skyInverse_ = -1, skyEye_ = -1, skyZenith_ = -1, skyHorizon_ = -1, skyToLight_ = -1;
  GLuint shadowFramebuffer_ = 0, shadowTexture_ = 0, emptyVertexArray_ = 0;
  int shadowSize_ = 0;
  Matrix4x4 lightViewProjection_;
  float shadowTexelMetres_ = 0.02f;  ///< World size of one shadow-map texel in the last fit.
  /// The winding of front faces on the target of the pass being drawn: the
  /// meshes are wound counter-clockwise seen from outside, which a view that
  /// mirrors (as cameras and the light's view do, turning +z around) shows clockwise.
  GLenum frontFace_ = GL_CCW;
  GLenum lightFrontFace_ = GL_CCW;
  std::vector<PendingDraw> pending_;  ///< Kept between frames to reuse their buffers.
  std::vector<std::vector<Seen>> seen_;  ///< Per pending draw, this frame.
  int framesSinceCollect_ = 0;
};

}  // namespace hw::render

#pragma once
// GPU copies of the engine's meshes. Each Mesh is uploaded once and found again
// by its pointer; meshes with identical contents (content that builds a fresh
// primitive per object) share one upload, so they still draw as one batch.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/mesh/Mesh.h"
#include "render/GlApi.h"

namespace hw::render {

/// Per-instance attributes: model matrix, colour, normal matrix, glow (0 lit, 1 unlit): 30 floats.
inline constexpr int kInstanceFloats = 16 + 4 + 9 + 1;

struct GpuMesh {
  GLuint vertexArray = 0;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  GLuint instanceBuffer = 0;
  GLsizei indexCount = 0;
  size_t instanceCapacity = 0;  ///< Instances the instance buffer holds now.
  Bounds bounds;                ///< The mesh's own box, for culling instances without walking its vertices.
  bool closed = false;          ///< Its back faces never show (MeshCache::ClosedFromOutside).
  int users = 0;                ///< Live Mesh objects that map here.
};

class MeshCache {
 public:
  explicit MeshCache(GlApi& gl) : gl_(gl) {}
  ~MeshCache();
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  /// The upload of `mesh`, made on first sight. Null for a mesh with nothing to draw.
  GpuMesh* Get(const std::shared_ptr<const Mesh>& mesh);
  /// Streams `instances` (kInstanceFloats each) into the mesh's instance buffer.
  void UploadInstances(GpuMesh& gpu, const std::vector<float>& data);
  /// Frees uploads whose meshes are all gone.
  void Collect();

  /// True when `mesh` is closed and wound counter-clockwise seen from outside:
  /// every edge of a triangle (by position) is run the other way by another,
  /// and the enclosed volume is positive. Such a mesh shows only its front faces
  /// from outside, so its back faces can be left out before they are rasterised.
  static bool ClosedFromOutside(const Mesh& mesh);

  int uploads() const { return uploads_; }          ///< Uploads made so far.
  int resident() const { return static_cast<int>(byContent_.size()); }

 private:
  struct Seen {
    std::weak_ptr<const Mesh> mesh;
    std::uint64_t contentKey = 0;
  };
  static std::uint64_t ContentKey(const Mesh& mesh);
  GpuMesh Upload(const Mesh& mesh);
  void Release(GpuMesh& gpu);

  GlApi& gl_;
  std::unordered_map<const Mesh*, Seen> byPointer_;
  std::unordered_map<std::uint64_t, GpuMesh> byContent_;
  int uploads_ = 0;
};

}  // namespace hw::render

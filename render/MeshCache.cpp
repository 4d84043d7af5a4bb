/*
 * Keeps one set of GL buffers per distinct mesh content. Get looks a mesh up by address, falls
 * back to a hash of its content, and calls Upload only when both are new. Upload lays out the
 * vertex and instance attributes once in a vertex array, and UploadInstances later refills just
 * the instance data. Each live Mesh counts as a user of its upload, and Collect frees uploads
 * whose count has dropped to zero. The GlApi is held by reference and must outlive the cache,
 * whose destructor still deletes GL objects.
 */
#include "render/MeshCache.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/StateHasher.h"

namespace hw::render {

namespace {

// A matrix attribute takes one location per column: the model matrix fills 2 to 5 and the normal
// matrix 7 to 9, which is why the numbers jump. They must match the locations the shaders declare.
constexpr GLuint kPosition = 0, kNormal = 1, kModel = 2, kColor = 6, kNormalMatrix = 7, kVertexColor = 10, kGlow = 11;
constexpr int kVertexFloats = 3 + 3 + 4;

/// Interleaved position + normal + colour; a mesh without normals gets them
/// computed, one without colours is white.
std::vector<float> Interleave(const Mesh& mesh) {
  Mesh withNormals;
  const Mesh* source = &mesh;
  if (mesh.normals.size() != mesh.vertices.size()) {
    withNormals = mesh;
    withNormals.RecalculateNormals();
    source = &withNormals;
  }
  std::vector<float> out;
  out.reserve(source->vertices.size() * kVertexFloats);
  // Colours count only when there is one per vertex; a list of any other length is ignored and the
  // whole mesh is white.
  const bool coloured = source->colors.size() == source->vertices.size();
  for (size_t i = 0; i < source->vertices.size(); ++i) {
    const Vector3 p = source->vertices[i], n = source->normals[i];
    const Color c = coloured ? source->colors[i] : Color::white();
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
  }
  return out;
}

/// Only indices that name a vertex are kept: a bad index must not read past the buffer.
std::vector<std::uint32_t> ValidIndices(const Mesh& mesh) {
  std::vector<std::uint32_t> out;
  out.reserve(mesh.indices.size());
  const auto vertexCount = static_cast<std::uint32_t>(mesh.vertices.size());
  // One bad index drops its whole triangle, so the rest keep their grouping in threes. One or two
  // leftover indices at the end are ignored: 8 indices give at most 2 triangles.
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    if (a < vertexCount && b < vertexCount && c < vertexCount) out.insert(out.end(), {a, b, c});
  }
  return out;
}

// The pointer refers to whichever buffer is bound to GL_ARRAY_BUFFER at the call, so the instance
// buffer must be bound first. A divisor of 1 makes the attribute advance once per instance instead
// of once per vertex.
void InstanceAttribute(GlApi& gl, GLuint location, GLint size, size_t offsetFloats) {
  gl.EnableVertexAttribArray(location);
  gl.VertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, kInstanceFloats * sizeof(float),
                         reinterpret_cast<const void*>(offsetFloats * sizeof(float)));
  gl.VertexAttribDivisor(location, 1);
}

}  // namespace

bool MeshCache::ClosedFromOutside(const Mesh& mesh) {
  const std::vector<std::uint32_t> indices = ValidIndices(mesh);
  if (indices.empty()) return false;
  // Vertices split for their normals or colours are one corner where they share a place.
  const Bounds box = mesh.bounds();
  const float size = std::max({box.extents.x, box.extents.y, box.extents.z, 1e-6f});
  // The grid scales with the mesh, so corners are matched equally well on tiny and huge models.
  const float cell = size * 1e-5f;
  std::unordered_map<std::uint64_t, std::uint32_t> cornerOf;
  std::vector<std::uint32_t> corner(mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vector3 p = mesh.vertices[i];
    auto q = [&](float v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v / cell)) & 0x1fffff); };
    // Packs three 21-bit cell numbers into one key. Masking wraps large coordinates, but a mesh is
    // at most about 200,000 cells across, far below the 2,097,152 values available, so wrapping
    // does not merge separate corners.
    const std::uint64_t key = q(p.x) | q(p.y) << 21 | q(p.z) << 42;
    corner[i] = cornerOf.try_emplace(key, static_cast<std::uint32_t>(cornerOf.size())).first->second;
  }
  // Each directed edge must be matched by as many running the other way.
  std::unordered_map<std::uint64_t, int> edges;
  auto edge = [](std::uint32_t a, std::uint32_t b) { return static_cast<std::uint64_t>(a) << 32 | b; };
  double volume = 0.0;
  for (size_t t = 0; t < indices.size(); t += 3) {
    const std::uint32_t c[3] = {corner[indices[t]], corner[indices[t + 1]], corner[indices[t + 2]]};
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = c[e], b = c[(e + 1) % 3];
      if (a == b) continue;  // a degenerate triangle's collapsed edge (a sphere's pole)
      // Both directions share one key, smaller corner first. A triangle running 3 to 7 adds 1 and
      // its neighbour running 7 to 3 takes 1 away, leaving 0; an open border leaves a remainder.
      if (a < b) ++edges[edge(a, b)];
      else --edges[edge(b, a)];
    }
    // The total for a closed mesh is the same from any reference point; the box centre keeps the
    // numbers small, and so the float error, when the mesh lies far from its origin.
    const Vector3 p0 = mesh.vertices[indices[t]] - box.center, p1 = mesh.vertices[indices[t + 1]] - box.center,
                  p2 = mesh.vertices[indices[t + 2]] - box.center;
    volume += static_cast<double>(Vector3::Dot(p0, Vector3::Cross(p1, p2)));
  }
  for (const auto& [key, balance] : edges) {
    if (balance != 0) return false;
  }
  // Six times the enclosed volume; a two-sided sheet (each face doubled the other way) encloses none.
  return volume > 1e-4 * static_cast<double>(size) * size * size;
}

MeshCache::~MeshCache() {
  for (auto& [key, gpu] : byContent_) Release(gpu);
}

// Covers the vertex, normal, index and colour data that Upload reads. An attribute added to the
// upload must be added here too, or meshes that differ only in it would share one upload.
std::uint64_t MeshCache::ContentKey(const Mesh& mesh) {
  StateHasher h;
  h.Add(static_cast<std::uint64_t>(mesh.vertices.size()));
  h.Add(static_cast<std::uint64_t>(mesh.indices.size()));
  h.AddBytes(mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
  h.AddBytes(mesh.normals.data(), mesh.normals.size() * sizeof(Vector3));
  h.AddBytes(mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
  h.AddBytes(mesh.colors.data(), mesh.colors.size() * sizeof(Color));
  return h.value();
}

// Content is hashed only when an address is first seen, so a mesh must not be changed in place
// after that. The returned pointer stays valid while the mesh lives, since map growth does not
// move entries and Collect spares those with users.
GpuMesh* MeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
  if (!mesh || mesh->indices.size() < 3) return nullptr;
  auto seen = byPointer_.find(mesh.get());
  // A dead entry at this address belongs to an earlier mesh that was freed.
  if (seen != byPointer_.end() && seen->second.mesh.lock() != mesh) {
    // The old mesh gives up its use here because its record is about to go, and Collect could no
    // longer count it off. The upload itself stays until Collect runs.
    auto old = byContent_.find(seen->second.contentKey);
    if (old != byContent_.end()) --old->second.users;
    byPointer_.erase(seen);
    seen = byPointer_.end();
  }
  if (seen == byPointer_.end()) {
    const std::uint64_t key = ContentKey(*mesh);
    auto gpu = byContent_.find(key);
    if (gpu == byContent_.end()) gpu = byContent_.emplace(key, Upload(*mesh)).first;
    ++gpu->second.users;
    seen = byPointer_.emplace(mesh.get(), Seen{mesh, key}).first;
  }
  GpuMesh& gpu = byContent_.at(seen->second.contentKey);
  // A mesh whose triangles were all dropped keeps its empty entry, so it is not uploaded again on
  // every call.
  return gpu.indexCount > 0 ? &gpu : nullptr;
}

GpuMesh MeshCache::Upload(const Mesh& mesh) {
  ++uploads_;
  GpuMesh gpu;
  const std::vector<float> vertices = Interleave(mesh);
  const std::vector<std::uint32_t> indices = ValidIndices(mesh);
  gpu.indexCount = static_cast<GLsizei>(indices.size());
  gpu.bounds = mesh.bounds();
  gpu.closed = ClosedFromOutside(mesh);
  gl_.GenVertexArrays(1, &gpu.vertexArray);
  gl_.GenBuffers(1, &gpu.vertexBuffer);
  gl_.GenBuffers(1, &gpu.indexBuffer);
  gl_.GenBuffers(1, &gpu.instanceBuffer);
  // From here until the unbind, the vertex array records the attribute pointers and the index
  // buffer, so drawing later needs only this one binding.
  gl_.BindVertexArray(gpu.vertexArray);

  gl_.BindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
  gl_.EnableVertexAttribArray(kPosition);
  gl_.VertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, kVertexFloats * sizeof(float), nullptr);
  gl_.EnableVertexAttribArray(kNormal);
  gl_.VertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, kVertexFloats * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
  gl_.EnableVertexAttribArray(kVertexColor);
  gl_.VertexAttribPointer(kVertexColor, 4, GL_FLOAT, GL_FALSE, kVertexFloats * sizeof(float),
                          reinterpret_cast<const void*>(6 * sizeof(float)));

  gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
  gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);

  // Changing the array buffer leaves the vertex pointers set above alone, as each remembers the
  // buffer bound when it was set. No storage exists yet; UploadInstances provides it.
  gl_.BindBuffer(GL_ARRAY_BUFFER, gpu.instanceBuffer);
  // Offsets count floats within one instance: model matrix 0 to 15, colour 16 to 19, normal matrix
  // 20 to 28, glow 29. Whoever fills the instance data must write it in this order.
  for (GLuint column = 0; column < 4; ++column) InstanceAttribute(gl_, kModel + column, 4, column * 4);
  InstanceAttribute(gl_, kColor, 4, 16);
  for (GLuint column = 0; column < 3; ++column) InstanceAttribute(gl_, kNormalMatrix + column, 3, 20 + column * 3);
  InstanceAttribute(gl_, kGlow, 1, 29);

  gl_.BindVertexArray(0);
  return gpu;
}

// The data must hold whole instances of 30 floats. Capacity never shrinks: after a batch of 10, a
// batch of 3 still allocates 1200 bytes and writes the first 360.
void MeshCache::UploadInstances(GpuMesh& gpu, const std::vector<float>& data) {
  const size_t count = data.size() / kInstanceFloats;
  gl_.BindBuffer(GL_ARRAY_BUFFER, gpu.instanceBuffer);
  // Fresh storage each time: a mesh streams its shadow casters and then its
  // visible instances in one frame, and writing over storage a queued draw
  // still reads would make the driver wait for that draw.
  gpu.instanceCapacity = std::max(gpu.instanceCapacity, count);
  gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gpu.instanceCapacity * kInstanceFloats * sizeof(float)),
                 nullptr, GL_STREAM_DRAW);
  gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data());
}

// Dead meshes must be counted off before the second loop looks for uploads without users, or an
// upload would outlast its last mesh by one more call.
void MeshCache::Collect() {
  for (auto it = byPointer_.begin(); it != byPointer_.end();) {
    if (!it->second.mesh.expired()) {
      ++it;
      continue;
    }
    auto gpu = byContent_.find(it->second.contentKey);
    if (gpu != byContent_.end()) --gpu->second.users;
    it = byPointer_.erase(it);
  }
  for (auto it = byContent_.begin(); it != byContent_.end();) {
    if (it->second.users > 0) {
      ++it;
      continue;
    }
    Release(it->second);
    it = byContent_.erase(it);
  }
}

// Deletes the GL objects but leaves their names in the struct, so the entry must be erased or go
// out of use straight afterwards, as both callers do.
void MeshCache::Release(GpuMesh& gpu) {
  gl_.DeleteVertexArrays(1, &gpu.vertexArray);
  GLuint buffers[3] = {gpu.vertexBuffer, gpu.indexBuffer, gpu.instanceBuffer};
  gl_.DeleteBuffers(3, buffers);
}

}  // namespace hw::render

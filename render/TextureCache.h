#pragma once
// GL textures for the interface's sprites, uploaded once per Texture2D and
// freed when the texture is gone.
#include <memory>
#include <unordered_map>

#include "engine/ui/Sprite.h"
#include "render/GlApi.h"

namespace hw::render {

class TextureCache {
 public:
  explicit TextureCache(GlApi& gl) : gl_(gl) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The GL texture of `texture`; 0 for a texture without usable pixels
  /// (a picture only named, or fewer bytes than its size needs).
  GLuint Get(const std::shared_ptr<const Texture2D>& texture);
  /// Frees the textures of Texture2D objects that are gone.
  void Collect();

 private:
  struct Entry {
    std::weak_ptr<const Texture2D> texture;
    GLuint id = 0;
  };
  GLuint Upload(const Texture2D& texture);

  GlApi& gl_;
  std::unordered_map<const Texture2D*, Entry> entries_;
};

}  // namespace hw::render

/*
 * Keeps one GL texture per Texture2D, looked up by the object's address. A weak pointer beside
 * each entry tells whether the address still belongs to the same object, without keeping it alive.
 * Get uploads on first use, and Collect frees what has expired.
 */
#include "render/TextureCache.h"

namespace hw::render {

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) {
    if (e.id) gl_.DeleteTextures(1, &e.id);
  }
}

GLuint TextureCache::Get(const std::shared_ptr<const Texture2D>& texture) {
  if (!texture) return 0;
  auto it = entries_.find(texture.get());
  if (it != entries_.end() && it->second.texture.lock() == texture) return it->second.id;
  if (it != entries_.end()) {
    // An earlier texture lived at this address.
    if (it->second.id) gl_.DeleteTextures(1, &it->second.id);
    entries_.erase(it);
  }
  const GLuint id = Upload(*texture);
  // A failed upload is stored as 0 as well, so it is not tried again while the texture lives.
  entries_.emplace(texture.get(), Entry{texture, id});
  return id;
}

GLuint TextureCache::Upload(const Texture2D& t) {
  // Four bytes per pixel: 64 x 32 needs 8192. Negative sizes count as zero instead of wrapping to
  // huge values.
  const size_t needed = static_cast<size_t>(t.width > 0 ? t.width : 0) * static_cast<size_t>(t.height > 0 ? t.height : 0) * 4;
  if (needed == 0 || t.rgba.size() < needed) return 0;
  GLuint id = 0;
  gl_.GenTextures(1, &id);
  gl_.BindTexture(GL_TEXTURE_2D, id);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
  gl_.BindTexture(GL_TEXTURE_2D, 0);
  return id;
}

void TextureCache::Collect() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.texture.expired()) {
      ++it;
      continue;
    }
    if (it->second.id) gl_.DeleteTextures(1, &it->second.id);
    // Erasing returns the next entry, so the loop must not advance again.
    it = entries_.erase(it);
  }
}

}  // namespace hw::render

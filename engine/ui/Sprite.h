#pragma once
// A picture the interface shows: a named texture (built in, or downloaded into
// RGBA bytes) and the part of it that is the sprite.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Rect.h"

namespace hw {

struct Texture2D {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  ///< width * height * 4 bytes, or empty for a texture the window loads by name.
};

struct Sprite {
  std::string name;
  std::shared_ptr<const Texture2D> texture;
  Rect rect;                        ///< Pixels of the texture it covers.
  Vector2 pivot{0.5f, 0.5f};        ///< Normalised.

  /// The whole texture, or the part `r` of it.
  static std::shared_ptr<const Sprite> Create(std::shared_ptr<const Texture2D> texture, Rect r, Vector2 pivot = {0.5f, 0.5f});
  /// A sprite that only names a picture of the given size.
  static std::shared_ptr<const Sprite> Named(const std::string& name, float width, float height);
};

}  // namespace hw

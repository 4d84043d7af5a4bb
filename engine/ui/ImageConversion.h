#pragma once
// Pictures from outside bytes (PNG, JPEG, BMP, GIF, TGA): the size is read
// from the header first, so a picture past the allowed size is refused before
// any pixel is decoded.
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Sprite.h"

namespace hw {

struct PictureDecode {
  enum class Outcome { Decoded, NotAPicture, TooLarge };
  Outcome outcome = Outcome::NotAPicture;
  int width = 0;   ///< From the header, also when too large.
  int height = 0;
  std::string error;  ///< For NotAPicture.
  std::shared_ptr<const Texture2D> texture;  ///< RGBA, for Decoded.
  bool ok() const { return outcome == Outcome::Decoded; }
};

/// Decodes `bytes` into an RGBA texture named `name` when it is a picture of at
/// most `maxWidth` x `maxHeight` pixels.
PictureDecode DecodePicture(std::string_view bytes, int maxWidth, int maxHeight, const std::string& name);

}  // namespace hw

// libFuzzer target for downloaded avatar pictures: any bytes are refused or
// give a picture of at most 256x256 whose pixel buffer is exactly its size.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/ui/ImageConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const hw::PictureDecode picture = hw::DecodePicture(bytes, 256, 256, "fuzz");
  if (!picture.ok()) {
    if (picture.texture) std::abort();
    return 0;
  }
  const hw::Texture2D& t = *picture.texture;
  if (t.width <= 0 || t.height <= 0 || t.width > 256 || t.height > 256) std::abort();
  if (t.rgba.size() != static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height) * 4) std::abort();
  return 0;
}

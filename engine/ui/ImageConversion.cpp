#include "engine/ui/ImageConversion.h"

#include <stb_image.h>

#include <climits>

namespace hw {

PictureDecode DecodePicture(std::string_view bytes, int maxWidth, int maxHeight, const std::string& name) {
  PictureDecode result;
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    result.error = bytes.empty() ? "пустой ответ" : "слишком много байт";
    return result;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0) {
    result.error = "не картинка";
    return result;
  }
  result.width = width;
  result.height = height;
  if (width > maxWidth || height > maxHeight) {
    result.outcome = PictureDecode::Outcome::TooLarge;
    return result;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    result.error = std::string("картинка не читается: ") + (why ? why : "?");
    return result;
  }
  auto texture = std::make_shared<Texture2D>();
  texture->name = name;
  texture->width = width;
  texture->height = height;
  texture->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  result.outcome = PictureDecode::Outcome::Decoded;
  result.texture = std::move(texture);
  return result;
}

}  // namespace hw

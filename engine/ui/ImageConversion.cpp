#include "engine/ui/ImageConversion.h"

#include <stb_image.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace hw {
namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

/// The decoder grows its buffer to whatever length a PNG chunk claims before it reads the chunk, so a
/// few hundred bytes that claim a gigabyte would make it allocate one. Every chunk up to IEND must fit
/// in the bytes we hold; other formats pass through to the decoder's own checks.
bool PngChunksFit(std::string_view bytes) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) return true;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = sizeof kSignature;
  while (bytes.size() - at >= 12) {  // length, type, CRC
    const std::uint32_t length = BigEndian32(data + at);
    if (length > bytes.size() - at - 12) return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += 12 + static_cast<std::size_t>(length);
  }
  return true;  // cut short: the decoder says so itself
}

}  // namespace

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
  if (!PngChunksFit(bytes)) {
    result.error = "картинка не читается: часть PNG длиннее файла";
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

#pragma once
// Picture files made in the test: an uncompressed 24-bit BMP of any size.
#include <cstdint>
#include <string>

namespace hw::test {

/// A `width` x `height` BMP, every pixel (r, g, b).
inline std::string BmpPicture(int width, int height, std::uint8_t r = 40, std::uint8_t g = 160, std::uint8_t b = 60) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
  std::string out(54, '\0');
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + pixelBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  out[26] = 1;   // planes
  out[28] = 24;  // bits a pixel
  put32(34, pixelBytes);
  std::string row(static_cast<size_t>(rowBytes), '\0');
  for (int x = 0; x < width; ++x) {
    row[static_cast<size_t>(x * 3)] = static_cast<char>(b);
    row[static_cast<size_t>(x * 3 + 1)] = static_cast<char>(g);
    row[static_cast<size_t>(x * 3 + 2)] = static_cast<char>(r);
  }
  for (int y = 0; y < height; ++y) out += row;
  return out;
}

}  // namespace hw::test

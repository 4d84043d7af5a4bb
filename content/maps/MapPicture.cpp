#include "content/maps/MapPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace hw {

namespace {

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, 1.0f}; }

/// Height of the far skyline at x (0..1 across), as a share of the picture from the bottom.
float Skyline(const MapInfo& map, float x) {
  const std::string_view name = map.name;
  if (name == "VorgashEstate") {
    // The manor: a wide block with a pitched roof and two chimneys, hedges either side.
    float h = 0.42f + 0.02f * std::sin(x * 40.0f);
    if (x > 0.3f && x < 0.7f) h = std::max(h, 0.62f - std::abs(x - 0.5f) * 0.4f);
    if ((x > 0.36f && x < 0.39f) || (x > 0.61f && x < 0.64f)) h = std::max(h, 0.66f);
    return h;
  }
  if (name == "BulwixHills") {
    // Rolling hills, the nearer ones cut into terraces.
    const float hill = 0.45f + 0.12f * std::sin(x * 7.0f + 1.0f) + 0.06f * std::sin(x * 17.0f);
    return std::floor(hill * 24.0f) / 24.0f;
  }
  // The garden: hedges along the back, the shed to the right.
  float h = 0.4f + 0.02f * std::sin(x * 55.0f);
  if (x > 0.68f && x < 0.84f) h = std::max(h, 0.56f - std::abs(x - 0.76f) * 0.8f);
  return h;
}

bool IsLandmark(const MapInfo& map, float x, float y) {
  const std::string_view name = map.name;
  if (name == "VorgashEstate") return x > 0.3f && x < 0.7f && y > 0.4f;
  if (name == "BulwixHills") return false;
  return x > 0.68f && x < 0.84f && y > 0.41f;
}

}  // namespace

std::shared_ptr<const Sprite> MapPicture(const MapInfo& map, int width, int height) {
  width = std::max(width, 8);
  height = std::max(height, 8);
  auto texture = std::make_shared<Texture2D>();
  texture->name = std::string("MapPicture") + map.name;
  texture->width = width;
  texture->height = height;
  texture->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      const float x = (static_cast<float>(px) + 0.5f) / static_cast<float>(width);
      // Texture rows start at the top; y counts from the bottom.
      const float y = 1.0f - (static_cast<float>(py) + 0.5f) / static_cast<float>(height);
      const float skyline = Skyline(map, x);
      Color c;
      if (y > skyline) {
        c = Color::Lerp(map.sky, Shade(map.sky, 1.25f), y);
      } else if (IsLandmark(map, x, y)) {
        // Windows or planks: a darker band every few rows.
        const bool band = std::fmod(y * 30.0f, 1.0f) < 0.25f;
        c = Shade(map.accent, band ? 0.75f : 1.0f);
      } else {
        // Nearer ground is lighter, with mown stripes.
        const bool stripe = std::fmod((x + y * 0.6f) * 10.0f, 1.0f) < 0.5f;
        c = Shade(map.ground, (0.7f + 0.5f * (skyline - y)) * (stripe ? 1.0f : 0.92f));
      }
      const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
      texture->rgba[i] = Byte(c.r);
      texture->rgba[i + 1] = Byte(c.g);
      texture->rgba[i + 2] = Byte(c.b);
      texture->rgba[i + 3] = 255;
    }
  }
  return Sprite::Create(texture, Rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});
}

}  // namespace hw

/*
 * Paints square RGBA textures pixel by pixel on the CPU and wraps each one whole in a Sprite. A
 * pixel's centre is mapped into the shape's coordinates, tested against the shape, coloured and
 * written as four bytes. Nothing is cached here: each call makes a new texture, so a caller that
 * redraws an icon should keep the sprite.
 */
#include "content/models/Icons.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {

/// Inside the heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, in -1.3..1.3 with y up; negative inside.
float HeartField(float x, float y) {
  const float a = x * x + y * y - 1.0f;
  return a * a * a - x * x * y * y * y;
}

// Clamped before the cast, because a float outside a byte's range has no defined conversion. The
// 0.5 rounds: 0.5 gives 128, 1 gives 255.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

std::shared_ptr<const Sprite> HeartIcon(const std::string& name, int size, Color fill, float share) {
  auto texture = std::make_shared<Texture2D>();
  texture->name = name;
  texture->width = size;
  texture->height = size;
  texture->rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  // One pixel in curve units. The inner heart is shrunk by twice this, and size must be above 5 to
  // keep its divisor positive.
  const float outline = 2.6f / static_cast<float>(size);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      // Texture rows start at the top; the curve's y points up.
      const float u = (static_cast<float>(px) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(py) + 0.5f) / static_cast<float>(size);
      const float x = (u - 0.5f) * 2.6f, y = (0.5f - v) * 2.6f + 0.15f;
      const float inner = HeartField(x / (1.0f - outline * 2.0f), y / (1.0f - outline * 2.0f));
      const float outer = HeartField(x, y);
      Color c{0, 0, 0, 0};
      if (inner <= 0.0f) {
        // The tip at y = -1 lies 0.058 of the picture above the bottom edge, and 0.06 makes up for
        // that margin: share 0.5 fills up to 0.56.
        const bool filled = 1.0f - v <= share + 0.06f;
        c = filled ? fill : Color(0.3f, 0.3f, 0.32f, 1.0f);
        // A soft highlight on the upper left lobe.
        const float hx = x + 0.45f, hy = y - 0.55f;
        const float glow = std::max(0.0f, 1.0f - std::sqrt(hx * hx + hy * hy) / 0.35f);
        c = Color(c.r + (1.0f - c.r) * glow * 0.6f, c.g + (1.0f - c.g) * glow * 0.6f, c.b + (1.0f - c.b) * glow * 0.6f, 1.0f);
      } else if (outer <= 0.0f) {
        c = Color(0.12f, 0.03f, 0.03f, 1.0f);
      }
      const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4;
      texture->rgba[i] = Byte(c.r);
      texture->rgba[i + 1] = Byte(c.g);
      texture->rgba[i + 2] = Byte(c.b);
      texture->rgba[i + 3] = Byte(c.a);
    }
  }
  return Sprite::Create(texture, Rect{0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)});
}

std::shared_ptr<const Sprite> DiscIcon(const std::string& name, int size) {
  auto texture = std::make_shared<Texture2D>();
  texture->name = name;
  texture->width = size;
  texture->height = size;
  texture->rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  const float radius = static_cast<float>(size) * 0.5f;
  // At least two pixels, so the rim shows on a small disc; at size 64 it is 2.56.
  const float rim = std::max(2.0f, radius * 0.08f);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      const float dx = static_cast<float>(px) + 0.5f - radius, dy = static_cast<float>(py) + 0.5f - radius;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float alpha = std::clamp(radius - d, 0.0f, 1.0f);  // one pixel of soft edge
      // Pixels beyond the edge keep the rim's grey under zero alpha.
      const float shade = d > radius - rim ? 0.72f : 1.0f;
      const size_t i = (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4;
      texture->rgba[i] = texture->rgba[i + 1] = texture->rgba[i + 2] = Byte(shade);
      texture->rgba[i + 3] = Byte(alpha);
    }
  }
  return Sprite::Create(texture, Rect{0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)});
}

}  // namespace hw

#include "content/maps/MapPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace hw {

namespace {

// The picture is painted back to front in coordinates x (0..1 across) and
// y (0..1 from the bottom); `aspect` is width over height, so round things stay round.
constexpr float kHorizon = 0.42f;

std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
Color Shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, 1.0f}; }
Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

const Color kSun{1.0f, 0.93f, 0.62f};
const Color kDark{0.16f, 0.2f, 0.26f};
const Color kTrim{0.95f, 0.93f, 0.88f};
const Color kLeaf{0.17f, 0.38f, 0.15f};

struct Painter {
  const MapInfo& map;
  float aspect;
  float x, y;  ///< The pixel being painted.
  Color c;

  bool In(float x0, float x1, float y0, float y1) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  /// Under the line from (x0, y0) up to the apex (xm, ym) and down to (x1, y0).
  bool InGable(float x0, float x1, float y0, float ym) const {
    if (x < x0 || x >= x1 || y < y0) return false;
    const float xm = (x0 + x1) * 0.5f;
    const float t = x < xm ? (x - x0) / (xm - x0) : (x1 - x) / (x1 - xm);
    return y < y0 + (ym - y0) * t;
  }
  bool InDisc(float cx, float cy, float r) const {
    const float dx = (x - cx) * aspect, dy = y - cy;
    return dx * dx + dy * dy < r * r;
  }

  void Sky() {
    const float t = Clamp01((y - kHorizon) / (1.0f - kHorizon));
    c = Mix(Shade(map.sky, 1.18f), Shade(map.sky, 0.78f), t);
    const float dx = (x - 0.8f) * aspect, dy = y - 0.8f;
    const float d = std::sqrt(dx * dx + dy * dy);
    c = Mix(c, kSun, Clamp01(0.35f - d) * 1.4f);
    if (d < 0.07f) c = kSun;
  }
  void FarHills(float amplitude) {
    const float h = kHorizon + amplitude * (0.55f + 0.3f * std::sin(x * 5.0f + 0.7f) + 0.15f * std::sin(x * 13.0f));
    if (y < h) c = Mix(map.ground, map.sky, 0.55f);
  }
  /// Mown grass in stripes that run to the vanishing point, lighter nearer.
  void Lawn() {
    if (y >= kHorizon) return;
    const float depth = kHorizon - y;
    const float u = (x - 0.5f) / (depth + 0.03f);
    const bool stripe = static_cast<int>(std::floor(u * 1.6f)) % 2 == 0;
    c = Shade(map.ground, (0.78f + 0.55f * depth) * (stripe ? 1.0f : 0.9f));
  }
  void Hedges(float top) {
    const float h = kHorizon + top * (0.75f + 0.25f * std::fabs(std::sin(x * 60.0f)));
    if (y >= kHorizon - 0.01f && y < h) c = Shade(kLeaf, 0.9f + 0.2f * std::sin(x * 140.0f) * std::sin(y * 90.0f));
  }
  void Tree(float cx, float base, float size) {
    if (In(cx - size * 0.05f, cx + size * 0.05f, base, base + size * 0.5f)) c = Shade(map.accent, 0.55f);
    if (InDisc(cx, base + size * 0.75f, size * 0.34f)) c = Shade(kLeaf, 1.0f + 0.6f * (y - base - size * 0.6f));
  }

  void Garden() {
    FarHills(0.05f);
    Lawn();
    Hedges(0.04f);
    // The shed: plank walls, a dark door, the roof over them.
    const float base = kHorizon - 0.03f;
    if (In(0.64f, 0.8f, base, base + 0.15f)) {
      c = Shade(map.accent, std::fmod((y - base) * 60.0f, 1.0f) < 0.2f ? 0.75f : 1.0f);
      if (In(0.69f, 0.74f, base, base + 0.1f)) c = Shade(map.accent, 0.45f);
    }
    if (InGable(0.62f, 0.82f, base + 0.15f, base + 0.25f)) c = Shade(Color(0.45f, 0.18f, 0.14f), 1.0f);
    Tree(0.2f, kHorizon - 0.01f, 0.22f);
    // The planted bed in front: soil rows with cabbages.
    if (In(0.12f, 0.46f, 0.06f, 0.2f)) {
      c = Shade(Color(0.36f, 0.24f, 0.14f), std::fmod(y * 30.0f, 1.0f) < 0.5f ? 1.0f : 0.8f);
      for (int i = 0; i < 6; ++i) {
        for (int row = 0; row < 2; ++row) {
          if (InDisc(0.15f + 0.055f * static_cast<float>(i), 0.1f + 0.065f * static_cast<float>(row), 0.022f)) {
            c = Color(0.42f, 0.7f, 0.3f);
          }
        }
      }
    }
  }

  void Estate() {
    FarHills(0.04f);
    Lawn();
    // The gravel drive from the front of the picture to the door.
    const float depth = kHorizon - y;
    if (y < kHorizon && std::fabs(x - 0.5f) < 0.02f + depth * 0.32f) c = Shade(Color(0.8f, 0.74f, 0.6f), 0.9f + depth * 0.3f);
    Hedges(0.035f);
    // The manor: cream walls, two rows of windows, the slate roof, chimneys and the portico.
    const float base = kHorizon - 0.02f, top = base + 0.2f;
    if (InGable(0.26f, 0.74f, top, top + 0.1f) && y < top + 0.085f) c = Shade(map.sky, 0.45f);
    if (In(0.34f, 0.37f, top + 0.04f, top + 0.13f) || In(0.63f, 0.66f, top + 0.04f, top + 0.13f)) c = Shade(map.accent, 0.7f);
    if (In(0.28f, 0.72f, base, top)) {
      c = map.accent;
      for (int col = 0; col < 8; ++col) {
        const float wx = 0.305f + 0.055f * static_cast<float>(col);
        for (float wy : {base + 0.03f, base + 0.115f}) {
          if (std::fabs(wx + 0.0175f - 0.5f) < 0.04f && wy < base + 0.05f) continue;
          if (In(wx, wx + 0.035f, wy, wy + 0.055f)) c = kDark;
        }
      }
      if (In(0.48f, 0.52f, base, base + 0.08f)) c = Shade(Color(0.4f, 0.26f, 0.14f), 1.0f);
    }
    if (InGable(0.44f, 0.56f, top - 0.02f, top + 0.04f)) c = kTrim;
    for (float px : {0.455f, 0.485f, 0.515f, 0.545f}) {
      if (In(px - 0.005f, px + 0.005f, base, top - 0.02f)) c = kTrim;
    }
    // Clipped cones either side of the drive.
    for (float cx : {0.2f, 0.8f}) {
      const float b = kHorizon - 0.08f;
      if (y >= b && y < b + 0.16f && std::fabs(x - cx) * aspect < (b + 0.16f - y) * 0.35f) c = Shade(kLeaf, 1.1f);
      if (In(cx - 0.015f, cx + 0.015f, b - 0.03f, b)) c = Color(0.78f, 0.4f, 0.22f);
    }
  }

  void Hills() {
    // Far rounded hills, a terraced one on the left, the valley, a barn on the right slope.
    FarHills(0.16f);
    // The terraced hill: flat treads, each edged by a darker riser.
    const float mid = kHorizon + 0.18f * std::exp(-std::pow((x - 0.25f) * 3.5f, 2.0f));
    if (y < mid) {
      const float level = (y - kHorizon + 0.02f) / 0.035f;
      const float riser = level - std::floor(level);
      c = Shade(map.ground, riser > 0.8f ? 0.72f : 0.95f + 0.05f * std::floor(level));
    }
    const float right = kHorizon + 0.07f * std::exp(-std::pow((x - 0.8f) * 5.0f, 2.0f));
    if (y < right && x > 0.55f) c = Shade(map.ground, 1.05f);
    Lawn();
    if (In(0.74f, 0.84f, right - 0.01f, right + 0.07f)) c = Color(0.62f, 0.16f, 0.12f);
    if (InGable(0.73f, 0.85f, right + 0.07f, right + 0.12f)) c = Shade(kDark, 1.2f);
    if (In(0.775f, 0.805f, right - 0.01f, right + 0.045f)) c = kTrim;
    Tree(0.12f, mid - 0.02f, 0.14f);
    Tree(0.42f, kHorizon - 0.02f, 0.18f);
    Tree(0.93f, kHorizon - 0.06f, 0.24f);
  }

  Color Paint() {
    Sky();
    const std::string_view name = map.name;
    if (name == "VorgashEstate") Estate();
    else if (name == "BulwixHills") Hills();
    else Garden();
    // A soft darkening towards the edges frames the picture.
    const float edge = std::max(std::fabs(x - 0.5f), std::fabs(y - 0.5f));
    return Shade(c, 1.0f - 0.25f * Clamp01((edge - 0.35f) * 4.0f));
  }
};

}  // namespace

std::shared_ptr<const Sprite> MapPicture(const MapInfo& map, int width, int height) {
  width = std::max(width, 8);
  height = std::max(height, 8);
  auto texture = std::make_shared<Texture2D>();
  texture->name = std::string("MapPicture") + map.name;
  texture->width = width;
  texture->height = height;
  texture->rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      // Texture rows start at the top; y counts from the bottom.
      Painter p{map, aspect, (static_cast<float>(px) + 0.5f) / static_cast<float>(width),
                1.0f - (static_cast<float>(py) + 0.5f) / static_cast<float>(height), Color()};
      const Color c = p.Paint();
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

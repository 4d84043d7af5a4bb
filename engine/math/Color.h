/*
 * Holds colours as float channels for arithmetic and as bytes for compact storage, with conversion
 * both ways. The float operators work on all four channels and never clamp, so results may leave
 * 0..1 until Color32::From brings them back into range.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/math/Mathf.h"

namespace hw {

struct Color32;

/// Linear RGBA with float channels in [0, 1].
struct Color {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  // Alpha is scaled too, so halving opaque white gives {0.5, 0.5, 0.5, 0.5}.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr bool operator==(const Color&) const = default;
  // Relies on the unclamped subtraction, since y - x may be negative: red to blue at 0.25 gives
  // {0.75, 0, 0.25, 1}.
  static Color Lerp(Color x, Color y, float t) { t = Mathf::Clamp01(t); return x + (y - x) * t; }
  /// Parses "#RRGGBB" or "#RRGGBBAA" (also without '#') and the names used in rich text.
  static bool TryParseHtmlString(const std::string& text, Color& out);
  std::string ToHtmlRGBA() const;
};

/// 8-bit RGBA.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color32&) const = default;
  static Color32 From(Color c) {
    // Clamping comes before the cast because a value outside 0..255 would wrap in a byte; 0.2
    // becomes 51, and 1.5 becomes 255.
    auto q = [](float v) { return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(v) * 255.0f)); };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
  }
  // Dividing by a float avoids integer division; From turns the result back into the same bytes.
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace hw

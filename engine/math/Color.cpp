/*
 * Converts colours to and from HTML-style text: parsing accepts names or 3, 6 or 8 hex digits, and
 * writing gives eight digits without a '#'.
 */
#include "engine/math/Color.h"

#include <cctype>
#include <cstdio>

namespace hw {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// Leaves `out` untouched on failure, since everything is checked before it is written. Names are
// tried only without a '#', so "#red" fails, while bare digits such as "ff0000" pass.
bool Color::TryParseHtmlString(const std::string& text, Color& out) {
  std::string s = text;
  if (!s.empty() && s[0] == '#') {
    s = s.substr(1);
  } else {
    struct Named { const char* name; Color c; };
    static constexpr Named kNames[] = {{"red", red()},       {"green", green()}, {"blue", blue()},
                                       {"white", white()},   {"black", black()}, {"yellow", yellow()},
                                       {"cyan", cyan()},     {"magenta", magenta()}, {"grey", gray()},
                                       {"gray", gray()},     {"orange", {1.0f, 0.647f, 0.0f, 1.0f}},
                                       {"purple", {0.5f, 0.0f, 0.5f, 1.0f}}, {"lime", {0.0f, 1.0f, 0.0f, 1.0f}},
                                       {"clear", clear()}};
    std::string lower;
    for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& n : kNames) {
      if (lower == n.name) { out = n.c; return true; }
    }
  }
  if (s.size() != 6 && s.size() != 8 && s.size() != 3) return false;
  for (char c : s) if (HexDigit(c) < 0) return false;
  if (s.size() == 3) {
    // Multiplying by 17 doubles a digit: 'f' gives 15 * 17 = 255 and '8' gives 136, the same as
    // "88".
    out = {HexDigit(s[0]) * 17 / 255.0f, HexDigit(s[1]) * 17 / 255.0f, HexDigit(s[2]) * 17 / 255.0f, 1.0f};
    return true;
  }
  // Reads two digits from position i, so "80" becomes 128 / 255, about 0.5. The size check above
  // keeps i + 1 in range.
  auto byte = [&](size_t i) { return (HexDigit(s[i]) * 16 + HexDigit(s[i + 1])) / 255.0f; };
  out = {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
  return true;
}

std::string Color::ToHtmlRGBA() const {
  const Color32 c = Color32::From(*this);
  // Eight digits and the terminator need nine bytes.
  char buf[10];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
  return buf;
}

}  // namespace hw

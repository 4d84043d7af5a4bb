#include "net/protocol/Utf8.h"

#include <cstdint>

namespace hw::net {
namespace {

// Length of the sequence led by `lead`, 0 for a byte that cannot lead one.
int SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
bool SecondByteInRange(std::uint8_t lead, std::uint8_t second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0;
    case 0xED: return second <= 0x9F;
    case 0xF0: return second >= 0x90;
    case 0xF4: return second <= 0x8F;
    default: return true;
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const int len = SequenceLength(p[i]);
    if (len == 0 || i + static_cast<std::size_t>(len) > n) return false;
    if (len > 1 && !SecondByteInRange(p[i], p[i + 1])) return false;
    for (int k = 1; k < len; ++k) {
      if (!IsContinuation(p[i + static_cast<std::size_t>(k)])) return false;
    }
    i += static_cast<std::size_t>(len);
  }
  return true;
}

}  // namespace hw::net

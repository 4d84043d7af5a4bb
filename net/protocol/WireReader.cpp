/*
 * Decodes primitives, counts, byte runs and strings from a span, with pos_ as the cursor.
 * Fixed-size reads pass through Need, which refuses once an error is recorded, so later reads
 * return zero or empty and leave the cursor in place. Callers can thus read several fields in a
 * row and check ok() once, before acting on them.
 */
#include "net/protocol/WireReader.h"

#include <bit>

#include "net/protocol/Utf8.h"

namespace hw::net {

bool WireReader::Need(std::size_t n) {
  if (!ok()) return false;
  if (remaining() < n) {
    Fail("truncated at byte " + std::to_string(pos_) + " (needed " + std::to_string(n) + " more)");
    return false;
  }
  return true;
}

void WireReader::Fail(std::string message) {
  // Keeps the first message, since later failures usually just follow from it.
  if (ok()) error_ = std::move(message);
}

std::uint8_t WireReader::U8() {
  if (!Need(1)) return 0;
  return bytes_[pos_++];
}

// Little-endian, whatever the host's order.
template <class T>
T WireReader::ReadLittleEndian() {
  if (!Need(sizeof(T))) return 0;
  T v = 0;
  // Runs from the highest byte down: 34 12 (hex) becomes 0x12, then 0x1234. The cast is needed
  // because the shift promotes a 16-bit value to int.
  for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<T>((v << 8) | bytes_[pos_ + i]);
  pos_ += sizeof(T);
  return v;
}

std::uint16_t WireReader::U16() { return ReadLittleEndian<std::uint16_t>(); }
std::uint32_t WireReader::U32() { return ReadLittleEndian<std::uint32_t>(); }
std::uint64_t WireReader::U64() { return ReadLittleEndian<std::uint64_t>(); }

float WireReader::F32() { return std::bit_cast<float>(U32()); }
double WireReader::F64() { return std::bit_cast<double>(U64()); }

bool WireReader::Bool(std::string_view what) {
  const std::uint8_t b = U8();
  if (b > 1) Fail(std::string(what) + ": bool byte " + std::to_string(b) + " is neither 0 nor 1");
  return b == 1;
}

// `minBytesEach` is the smallest wire size of one entry; 0 skips that check. Dividing avoids the
// overflow a product could have: at 5 bytes each, 14 bytes left allow 2 entries, so 3 are refused.
// Failure returns 0, so a loop over the count does not run.
std::uint32_t WireReader::Count(std::string_view what, std::size_t limit, std::size_t minBytesEach) {
  const std::uint32_t n = U32();
  if (!ok()) return 0;
  if (n > limit) {
    Fail(std::string(what) + ": " + std::to_string(n) + " entries, limit " + std::to_string(limit));
    return 0;
  }
  if (minBytesEach > 0 && n > remaining() / minBytesEach) {
    Fail(std::string(what) + ": " + std::to_string(n) + " entries cannot fit in the " +
         std::to_string(remaining()) + " bytes left");
    return 0;
  }
  return n;
}

std::span<const std::uint8_t> WireReader::Bytes(std::string_view what, std::size_t limit) {
  const std::uint32_t n = Count(what, limit, 1);
  // Count has already checked the length; this catches its failure, where n is 0 but an error is
  // set.
  if (!Need(n)) return {};
  auto out = bytes_.subspan(pos_, n);
  pos_ += n;
  return out;
}

// The limit counts bytes, not characters.
std::string WireReader::String(std::string_view what, std::size_t limit) {
  const auto raw = Bytes(what, limit);
  std::string s(reinterpret_cast<const char*>(raw.data()), raw.size());
  if (ok() && !IsValidUtf8(s)) {
    Fail(std::string(what) + ": not valid UTF-8");
    return {};
  }
  return s;
}

}  // namespace hw::net

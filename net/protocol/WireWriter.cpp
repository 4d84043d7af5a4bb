/*
 * Encodes integers and floats least significant byte first by appending to the caller's buffer.
 * Floats go out as their bit patterns through the integer writers, and Bytes puts a length in
 * front of its data.
 */
#include "net/protocol/WireWriter.h"

#include <bit>

namespace hw::net {

void WireWriter::U16(std::uint16_t v) {
  // 0x1234 goes out as 34 12.
  out_.push_back(static_cast<std::uint8_t>(v));
  out_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void WireWriter::U32(std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void WireWriter::U64(std::uint64_t v) {
  for (int shift = 0; shift < 64; shift += 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
}

void WireWriter::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
void WireWriter::F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }

void WireWriter::Bytes(const std::uint8_t* data, std::size_t n) {
  U32(static_cast<std::uint32_t>(n));
  out_.insert(out_.end(), data, data + n);
}

}  // namespace hw::net

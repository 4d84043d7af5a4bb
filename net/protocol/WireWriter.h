/*
 * Keeps a reference to the caller's vector, so that vector must outlive the writer. Signed
 * integers and bools are turned into unsigned values and share those writers, and String goes
 * through Bytes, so it carries the same length prefix.
 */
#pragma once
// Appends little-endian primitives to a byte buffer.
#include <cstdint>
#include <string_view>
#include <vector>

namespace hw::net {

class WireWriter {
 public:
  explicit WireWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void U8(std::uint8_t v) { out_.push_back(v); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void U64(std::uint64_t v);
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
  void F32(float v);
  void F64(double v);
  void Bool(bool v) { U8(v ? 1 : 0); }
  /// u32 length, then the bytes.
  void Bytes(const std::uint8_t* data, std::size_t n);
  void String(std::string_view s) { Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }

  // Counts what was already in the buffer before this writer, too.
  std::size_t size() const { return out_.size(); }

 private:
  std::vector<std::uint8_t>& out_;
};

}  // namespace hw::net

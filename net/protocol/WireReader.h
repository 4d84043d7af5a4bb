#pragma once
// Reads little-endian primitives from untrusted bytes. The first problem is
// kept as the error; after it every read returns a zero value, so decoders can
// read a whole structure and check ok() once (and in loops, to stop early).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hw::net {

class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t U8();
  std::uint16_t U16();
  std::uint32_t U32();
  std::uint64_t U64();
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  float F32();
  double F64();
  /// Exactly 0 or 1.
  bool Bool(std::string_view what);
  /// A u32 count that must not pass `limit` and must leave at least
  /// `minBytesEach` bytes per element in the input.
  std::uint32_t Count(std::string_view what, std::size_t limit, std::size_t minBytesEach);
  /// u32 length then bytes, at most `limit` bytes.
  std::span<const std::uint8_t> Bytes(std::string_view what, std::size_t limit);
  /// As Bytes, and well-formed UTF-8.
  std::string String(std::string_view what, std::size_t limit);

  void Fail(std::string message);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  std::size_t position() const { return pos_; }

 private:
  bool Need(std::size_t n);
  template <class T> T ReadLittleEndian();

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace hw::net

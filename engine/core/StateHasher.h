/*
 * Folds values byte by byte into one running 64-bit number, so both the values and the order they
 * are added in affect the result.
 */
#pragma once
// FNV-1a over the exact bits of a state, for determinism checks.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace hw {

class StateHasher {
 public:
  void AddBytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 0x100000001b3ULL;
    }
  }
  template <class T>
  void Add(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    AddBytes(&v, sizeof v);
  }
  void Add(std::string_view s) {
    AddBytes(s.data(), s.size());
    // The length marks where a string ends: "ab" then "c" hashes differently from "a" then "bc".
    Add(static_cast<std::uint64_t>(s.size()));
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace hw

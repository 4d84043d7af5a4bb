#pragma once
// Typed values that cross the relay: call arguments, instantiation data and
// custom properties. A Hashtable is keyed by string and kept sorted, so the
// same table always encodes to the same bytes.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace hw::net {

class Value;
/// Setting a key to a null Value in a property update removes that key.
using Hashtable = std::map<std::string, Value>;
using ByteArray = std::vector<std::uint8_t>;
using IntArray = std::vector<std::int32_t>;
using FloatArray = std::vector<float>;

/// Wire tags; the order of the variant below follows them.
enum class ValueType : std::uint8_t {
  Null = 0,
  Bool = 1,
  Int32 = 2,
  Int64 = 3,
  Float = 4,
  Double = 5,
  String = 6,
  Bytes = 7,
  IntArray = 8,
  FloatArray = 9,
  Vector3 = 10,
  Quaternion = 11,
  Hashtable = 12,
};

class Value {
 public:
  using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                               ByteArray, IntArray, FloatArray, Vector3, Quaternion, Hashtable>;

  Value() = default;
  Value(bool v) : data_(v) {}
  Value(std::int32_t v) : data_(v) {}
  Value(std::int64_t v) : data_(v) {}
  Value(float v) : data_(v) {}
  Value(double v) : data_(v) {}
  Value(std::string v) : data_(std::move(v)) {}
  Value(const char* v) : data_(std::string(v)) {}
  Value(ByteArray v) : data_(std::move(v)) {}
  Value(IntArray v) : data_(std::move(v)) {}
  Value(FloatArray v) : data_(std::move(v)) {}
  Value(Vector3 v) : data_(v) {}
  Value(Quaternion v) : data_(v) {}
  Value(Hashtable v) : data_(std::move(v)) {}

  ValueType type() const { return static_cast<ValueType>(data_.index()); }
  bool isNull() const { return type() == ValueType::Null; }

  template <class T> bool is() const { return std::holds_alternative<T>(data_); }
  /// The value as T; throws std::bad_variant_access on a wrong type (use is<T>() or get_if first).
  template <class T> const T& as() const { return std::get<T>(data_); }
  template <class T> const T* get_if() const { return std::get_if<T>(&data_); }

  const Storage& storage() const { return data_; }
  Storage& storage() { return data_; }

  /// Exact comparison: same type and same content, floats bit for bit (so 1 != 1.0f and a NaN equals its copy).
  bool operator==(const Value& other) const;

 private:
  Storage data_;
};

/// Applies `update` to `table`: null values remove their keys, the others replace or add.
void MergeProperties(Hashtable& table, const Hashtable& update);
/// True when every key of `expected` is in `table` with an equal value.
bool MatchesProperties(const Hashtable& table, const Hashtable& expected);
/// Readable form for logs and test failures, e.g. {map: "Garden", n: 3}.
std::string ToString(const Value& v);
std::string ToString(const Hashtable& t);

}  // namespace hw::net

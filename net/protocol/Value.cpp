/*
 * Compares typed values, merges and matches property tables, and renders both as text. Equality
 * and rendering each visit the variant with a function object, and a nested table leads back into
 * the same entry point, so the rules for a single value hold at each depth. Property matching
 * builds on that exact equality, so a number stored under another type does not match.
 */
#include "net/protocol/Value.h"

#include <bit>
#include <cstdio>
#include <sstream>

namespace hw::net {
namespace {

// Comparing bits makes 0.0 and -0.0 different, although the built-in == calls them equal.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool SameFloats(const FloatArray& a, const FloatArray& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameBits(a[i], b[i])) return false;
  }
  return true;
}

// Requires that `other` holds the same alternative as the visited value; otherwise std::get throws
// std::bad_variant_access. Value::operator== compares the indices first for this reason.
struct SameContent {
  const Value::Storage& other;
  template <class T>
  bool operator()(const T& mine) const {
    const T& theirs = std::get<T>(other);
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
      return SameBits(mine, theirs);
    } else if constexpr (std::is_same_v<T, FloatArray>) {
      return SameFloats(mine, theirs);
    } else if constexpr (std::is_same_v<T, Vector3>) {
      return SameBits(mine.x, theirs.x) && SameBits(mine.y, theirs.y) && SameBits(mine.z, theirs.z);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
      return SameBits(mine.x, theirs.x) && SameBits(mine.y, theirs.y) && SameBits(mine.z, theirs.z) &&
             SameBits(mine.w, theirs.w);
    } else {
      // Tables land here too: std::map's == compares keys and then calls Value::operator== on the
      // values, so floats inside nested tables are also compared by bits.
      return mine == theirs;
    }
  }
};

// %g keeps six significant digits, so 1234567.0 becomes 1.23457e+06. Two unequal values can
// therefore print the same text.
std::string FloatText(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

template <class List, class Fn>
std::string ListText(const List& list, Fn item) {
  std::string s = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) s += ", ";
    s += item(list[i]);
  }
  return s + "]";
}

// Suffixes tell most number types apart: 3 is an int32, 3L an int64 and 3f a float. A double of
// 3.0 also prints as 3, and float array elements carry no suffix. Strings are quoted but not
// escaped.
struct Describe {
  std::string operator()(std::monostate) const { return "null"; }
  std::string operator()(bool v) const { return v ? "true" : "false"; }
  std::string operator()(std::int32_t v) const { return std::to_string(v); }
  std::string operator()(std::int64_t v) const { return std::to_string(v) + "L"; }
  std::string operator()(float v) const { return FloatText(v) + "f"; }
  std::string operator()(double v) const { return FloatText(v); }
  std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
  std::string operator()(const ByteArray& v) const { return "bytes(" + std::to_string(v.size()) + ")"; }
  std::string operator()(const IntArray& v) const {
    return ListText(v, [](std::int32_t i) { return std::to_string(i); });
  }
  std::string operator()(const FloatArray& v) const {
    return ListText(v, [](float f) { return FloatText(f); });
  }
  std::string operator()(const Vector3& v) const {
    return "(" + FloatText(v.x) + ", " + FloatText(v.y) + ", " + FloatText(v.z) + ")";
  }
  std::string operator()(const Quaternion& q) const {
    return "(" + FloatText(q.x) + ", " + FloatText(q.y) + ", " + FloatText(q.z) + ", " + FloatText(q.w) + ")";
  }
  std::string operator()(const Hashtable& t) const { return ToString(t); }
};

}  // namespace

bool Value::operator==(const Value& other) const {
  if (data_.index() != other.data_.index()) return false;
  return std::visit(SameContent{other.data_}, data_);
}

// Merging {b: null, c: 3} into {a: 1, b: 2} gives {a: 1, c: 3}. Removing an absent key does
// nothing. The merge is one level deep: a nested table replaces the old one whole.
void MergeProperties(Hashtable& table, const Hashtable& update) {
  for (const auto& [key, value] : update) {
    if (value.isNull()) {
      table.erase(key);
    } else {
      table[key] = value;
    }
  }
}

bool MatchesProperties(const Hashtable& table, const Hashtable& expected) {
  for (const auto& [key, value] : expected) {
    auto it = table.find(key);
    if (it == table.end()) {
      // An expected null stands for "not set", in line with MergeProperties removing such keys, so
      // a missing key satisfies it. Extra keys in `table` are ignored, and an empty `expected`
      // matches everything.
      if (!value.isNull()) return false;
    } else if (!(it->second == value)) {
      return false;
    }
  }
  return true;
}

std::string ToString(const Value& v) { return std::visit(Describe{}, v.storage()); }

std::string ToString(const Hashtable& t) {
  std::string s = "{";
  bool first = true;
  for (const auto& [key, value] : t) {
    if (!first) s += ", ";
    first = false;
    s += key + ": " + ToString(value);
  }
  return s + "}";
}

}  // namespace hw::net

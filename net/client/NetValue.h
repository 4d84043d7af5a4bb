#pragma once
// The bridge between C++ argument types and the relay's wire values: remote-call
// arguments, serialisation streams and custom properties all travel as values.
// `NetArg<T>` says how a C++ type becomes a value, whether a value can be read
// as one, and the type's name for error lines. Remote-call dispatch matches
// registrations by these rules, so an int never passes for a float.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "net/protocol/Value.h"

namespace hw {

using NetValue = net::Value;
/// Custom properties of a room or a player: text keys, wire values; a null value
/// in an update removes its key.
using Properties = net::Hashtable;

template <class T, class Enable = void>
struct NetArg;

/// Types that have a wire kind of their own.
template <class T>
struct NetArgDirect {
  static NetValue To(const T& v) { return NetValue(v); }
  static bool Is(const NetValue& v) { return v.template is<T>(); }
  static T From(const NetValue& v) { return v.template as<T>(); }
};

template <> struct NetArg<bool> : NetArgDirect<bool> { static const char* Name() { return "bool"; } };
template <> struct NetArg<std::int32_t> : NetArgDirect<std::int32_t> { static const char* Name() { return "int"; } };
template <> struct NetArg<std::int64_t> : NetArgDirect<std::int64_t> { static const char* Name() { return "long"; } };
template <> struct NetArg<float> : NetArgDirect<float> { static const char* Name() { return "float"; } };
template <> struct NetArg<double> : NetArgDirect<double> { static const char* Name() { return "double"; } };
template <> struct NetArg<std::string> : NetArgDirect<std::string> { static const char* Name() { return "string"; } };
template <> struct NetArg<Vector3> : NetArgDirect<Vector3> { static const char* Name() { return "Vector3"; } };
template <> struct NetArg<Quaternion> : NetArgDirect<Quaternion> { static const char* Name() { return "Quaternion"; } };
template <> struct NetArg<net::ByteArray> : NetArgDirect<net::ByteArray> { static const char* Name() { return "byte[]"; } };
template <> struct NetArg<net::IntArray> : NetArgDirect<net::IntArray> { static const char* Name() { return "int[]"; } };
template <> struct NetArg<net::FloatArray> : NetArgDirect<net::FloatArray> { static const char* Name() { return "float[]"; } };
template <> struct NetArg<net::Hashtable> : NetArgDirect<net::Hashtable> { static const char* Name() { return "Hashtable"; } };

/// Enumerations travel as their int value, so a receiver taking the enum and one
/// taking int both accept them.
template <class E>
struct NetArg<E, std::enable_if_t<std::is_enum_v<E>>> {
  static NetValue To(const E& v) { return NetValue(static_cast<std::int32_t>(v)); }
  static bool Is(const NetValue& v) { return v.template is<std::int32_t>(); }
  static E From(const NetValue& v) { return static_cast<E>(v.template as<std::int32_t>()); }
  static const char* Name() { return "int"; }
};

/// Small float tuples without a wire kind of their own travel as float arrays
/// of their exact length.
template <class T, size_t N>
struct NetArgFloats {
  static bool Is(const NetValue& v) { return v.template is<net::FloatArray>() && v.template as<net::FloatArray>().size() == N; }
  static const float* Floats(const NetValue& v) { return v.template as<net::FloatArray>().data(); }
};
template <>
struct NetArg<Vector2> : NetArgFloats<Vector2, 2> {
  static NetValue To(const Vector2& p) { return NetValue(net::FloatArray{p.x, p.y}); }
  static Vector2 From(const NetValue& v) { return {Floats(v)[0], Floats(v)[1]}; }
  static const char* Name() { return "Vector2"; }
};
template <>
struct NetArg<Color> : NetArgFloats<Color, 4> {
  static NetValue To(const Color& c) { return NetValue(net::FloatArray{c.r, c.g, c.b, c.a}); }
  static Color From(const NetValue& v) {
    const float* f = Floats(v);
    return Color(f[0], f[1], f[2], f[3]);
  }
  static const char* Name() { return "Color"; }
};

/// The C++ type with which a parameter is declared, without reference and const.
template <class T>
using NetArgType = std::remove_cvref_t<T>;

/// A value for whatever the caller passes: string literals become strings.
template <class T>
NetValue ToNetValue(const T& v) {
  if constexpr (std::is_convertible_v<const T&, std::string> && !std::is_same_v<T, std::string>) {
    return NetArg<std::string>::To(std::string(v));
  } else {
    return NetArg<NetArgType<T>>::To(v);
  }
}

/// The type name of a received value, for error lines.
std::string NetValueTypeName(const NetValue& v);

}  // namespace hw

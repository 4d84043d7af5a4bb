/*
 * Encodes values as a tag and payload, and decodes them under the protocol limits. WriteValue and
 * WriteTable call each other for nested tables, and ReadValue and ReadTable mirror them, so field
 * order and count prefixes must change on both sides together. The writers check no limits, so an
 * oversized value encodes but is refused on reading. Read errors are kept in the WireReader while
 * the functions still return a value, so callers must check r.ok() before using it.
 */
#include "net/protocol/ValueCodec.h"

#include <cmath>

#include "net/protocol/ProtocolLimits.h"

namespace hw::net {
namespace {

// Writes the payload only; WriteValue has already written the tag. A null has no payload and takes
// one byte in all.
struct ValueWriter {
  WireWriter& w;
  void operator()(std::monostate) const {}
  void operator()(bool v) const { w.Bool(v); }
  void operator()(std::int32_t v) const { w.I32(v); }
  void operator()(std::int64_t v) const { w.I64(v); }
  void operator()(float v) const { w.F32(v); }
  void operator()(double v) const { w.F64(v); }
  void operator()(const std::string& v) const { w.String(v); }
  void operator()(const ByteArray& v) const { w.Bytes(v.data(), v.size()); }
  void operator()(const IntArray& v) const {
    w.U32(static_cast<std::uint32_t>(v.size()));
    for (std::int32_t i : v) w.I32(i);
  }
  void operator()(const FloatArray& v) const {
    w.U32(static_cast<std::uint32_t>(v.size()));
    for (float f : v) w.F32(f);
  }
  void operator()(const Vector3& v) const { WriteVector3(w, v); }
  void operator()(const Quaternion& q) const { WriteQuaternion(w, q); }
  void operator()(const Hashtable& t) const { WriteTable(w, t); }
};

template <class Element, class ReadOne>
std::vector<Element> ReadNumbers(WireReader& r, std::string_view what, ReadOne readOne) {
  // Count checks the limit and the bytes left before anything is reserved, so a false count cannot
  // cause a large allocation. sizeof(Element) is also the wire size here: with 36 bytes left, a
  // count of 10 four-byte elements is refused because only 9 fit.
  const std::uint32_t n = r.Count(what, kMaxArrayLength, sizeof(Element));
  std::vector<Element> out;
  out.reserve(n);
  for (std::uint32_t i = 0; i < n && r.ok(); ++i) out.push_back(readOne());
  return out;
}

bool Finite(float a) { return std::isfinite(a); }

}  // namespace

void WriteVector3(WireWriter& w, const Vector3& v) {
  w.F32(v.x);
  w.F32(v.y);
  w.F32(v.z);
}

void WriteQuaternion(WireWriter& w, const Quaternion& q) {
  w.F32(q.x);
  w.F32(q.y);
  w.F32(q.z);
  w.F32(q.w);
}

void WriteValue(WireWriter& w, const Value& v) {
  // The tag is the variant's index, so reordering the alternatives in Value::Storage changes the
  // wire format.
  w.U8(static_cast<std::uint8_t>(v.type()));
  std::visit(ValueWriter{w}, v.storage());
}

// The table {n: 3} with an int32 takes 14 bytes: 4 for the count, 4 for the key length, 1 for the
// key, 1 for the tag and 4 for the number.
void WriteTable(WireWriter& w, const Hashtable& t) {
  w.U32(static_cast<std::uint32_t>(t.size()));
  for (const auto& [key, value] : t) {
    w.String(key);
    WriteValue(w, value);
  }
}

Vector3 ReadVector3(WireReader& r, std::string_view what) {
  Vector3 v;
  v.x = r.F32();
  v.y = r.F32();
  v.z = r.F32();
  if (r.ok() && !(Finite(v.x) && Finite(v.y) && Finite(v.z))) r.Fail(std::string(what) + ": not a finite vector");
  return v;
}

// Only finiteness is checked, not length, so a caller that needs a unit quaternion must normalise
// it.
Quaternion ReadQuaternion(WireReader& r, std::string_view what) {
  Quaternion q;
  q.x = r.F32();
  q.y = r.F32();
  q.z = r.F32();
  q.w = r.F32();
  if (r.ok() && !(Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w))) {
    r.Fail(std::string(what) + ": not a finite rotation");
  }
  return q;
}

Value ReadValue(WireReader& r, int depth) {
  const std::uint8_t tag = r.U8();
  // A failed U8 returns 0, which is also the Null tag, so a null result means a real null only
  // while r.ok() holds.
  if (!r.ok()) return {};
  switch (static_cast<ValueType>(tag)) {
    case ValueType::Null: return {};
    case ValueType::Bool: return Value(r.Bool("bool value"));
    case ValueType::Int32: return Value(r.I32());
    case ValueType::Int64: return Value(r.I64());
    // Plain floats and doubles may be NaN or infinite; only the vector and quaternion readers
    // refuse those.
    case ValueType::Float: return Value(r.F32());
    case ValueType::Double: return Value(r.F64());
    case ValueType::String: return Value(r.String("string value", kMaxStringBytes));
    case ValueType::Bytes: {
      // The span points into the reader's input, so the bytes are copied to let the value outlive
      // the message.
      const auto raw = r.Bytes("byte array", kMaxBytesLength);
      return Value(ByteArray(raw.begin(), raw.end()));
    }
    case ValueType::IntArray: return Value(ReadNumbers<std::int32_t>(r, "int array", [&] { return r.I32(); }));
    case ValueType::FloatArray: return Value(ReadNumbers<float>(r, "float array", [&] { return r.F32(); }));
    case ValueType::Vector3: return Value(ReadVector3(r, "Vector3 value"));
    case ValueType::Quaternion: return Value(ReadQuaternion(r, "Quaternion value"));
    case ValueType::Hashtable: return Value(ReadTable(r, depth + 1));
  }
  r.Fail("unknown value type " + std::to_string(tag));
  return {};
}

Hashtable ReadTable(WireReader& r, int depth) {
  Hashtable t;
  // `depth` counts this table too: an outermost one is 1, and with a limit of 4 the fifth level is
  // refused. Checking before the recursion goes on also bounds stack use.
  if (depth > kMaxValueDepth) {
    r.Fail("tables nested deeper than " + std::to_string(kMaxValueDepth));
    return t;
  }
  // A key takes at least its 4-byte length, a value its tag.
  const std::uint32_t n = r.Count("table", kMaxTableEntries, 5);
  for (std::uint32_t i = 0; i < n && r.ok(); ++i) {
    // Key and value are read in separate statements because the evaluation order of function
    // arguments is unspecified, and the key comes first on the wire.
    std::string key = r.String("table key", kMaxNameBytes);
    Value value = ReadValue(r, depth);
    // Leaves before the insert, so a half-read entry does not enter the table.
    if (!r.ok()) break;
    if (!t.emplace(std::move(key), std::move(value)).second) {
      r.Fail("table has a repeated key");
    }
  }
  return t;
}

}  // namespace hw::net

/*
 * Names a value's wire kind for error lines; float arrays also show their length, since Vector2
 * and Color travel as float arrays told apart by length alone.
 */
#include "net/client/NetValue.h"

namespace hw {

std::string NetValueTypeName(const NetValue& v) {
  switch (v.type()) {
    case net::ValueType::Null: return "null";
    case net::ValueType::Bool: return "bool";
    case net::ValueType::Int32: return "int";
    case net::ValueType::Int64: return "long";
    case net::ValueType::Float: return "float";
    case net::ValueType::Double: return "double";
    case net::ValueType::String: return "string";
    case net::ValueType::Bytes: return "byte[]";
    case net::ValueType::IntArray: return "int[]";
    // Reading a sent Color as a Vector2 thus reports "expected Vector2, got float[4]".
    case net::ValueType::FloatArray: return "float[" + std::to_string(v.as<net::FloatArray>().size()) + "]";
    case net::ValueType::Vector3: return "Vector3";
    case net::ValueType::Quaternion: return "Quaternion";
    case net::ValueType::Hashtable: return "Hashtable";
  }
  return "unknown";
}

}  // namespace hw

#pragma once
// Tagged values on the wire: one ValueType byte, then the payload.
#include <vector>

#include "net/protocol/Value.h"
#include "net/protocol/WireReader.h"
#include "net/protocol/WireWriter.h"

namespace hw::net {

void WriteValue(WireWriter& w, const Value& v);
void WriteTable(WireWriter& w, const Hashtable& t);
void WriteVector3(WireWriter& w, const Vector3& v);
void WriteQuaternion(WireWriter& w, const Quaternion& q);

/// `depth` is how many tables enclose the value; a table at kMaxValueDepth is refused.
Value ReadValue(WireReader& r, int depth);
Hashtable ReadTable(WireReader& r, int depth);
/// Non-finite components are refused: a NaN position would poison every client's scene.
Vector3 ReadVector3(WireReader& r, std::string_view what);
Quaternion ReadQuaternion(WireReader& r, std::string_view what);

}  // namespace hw::net

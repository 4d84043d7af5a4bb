#include "net/client/NetworkStream.h"

#include "net/protocol/ProtocolLimits.h"
#include "net/protocol/ValueCodec.h"

namespace hw {

// A stream is a count followed by the tagged values, in the protocol's own
// value encoding, so it is read back with the same checks as any message.
net::Result<net::ByteArray> EncodeStreamValues(const std::vector<NetValue>& values) {
  if (values.size() > net::kMaxArrayLength) return net::Error{"stream has too many values"};
  net::ByteArray out;
  net::WireWriter w(out);
  w.U32(static_cast<std::uint32_t>(values.size()));
  for (const NetValue& v : values) net::WriteValue(w, v);
  if (out.size() > net::kMaxBytesLength) return net::Error{"stream of " + std::to_string(out.size()) + " bytes is too large"};
  return out;
}

net::Result<std::vector<NetValue>> DecodeStreamValues(const net::ByteArray& bytes) {
  net::WireReader r(bytes);
  const std::uint32_t n = r.Count("stream values", net::kMaxArrayLength, 1);
  std::vector<NetValue> values;
  values.reserve(n);
  for (std::uint32_t i = 0; i < n && r.ok(); ++i) values.push_back(net::ReadValue(r, 0));
  if (!r.ok()) return net::Error{r.error()};
  if (r.remaining() != 0) return net::Error{"trailing bytes after the stream"};
  return values;
}

}  // namespace hw

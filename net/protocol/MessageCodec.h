#pragma once
// Encoding of relay messages. Every message starts with a two-byte header:
// the protocol version, then the MessageKind. Fields follow in declaration
// order, little-endian, each written explicitly (no struct is copied as
// memory). Strings and arrays carry a u32 length first; optional fields a
// presence byte.
//
// Decode never trusts its input: a wrong version, an unknown kind, a length
// past the end or past its limit (see ProtocolLimits.h), a bad UTF-8 string,
// a non-0/1 bool, nesting beyond kMaxValueDepth or trailing bytes all give an
// Error with a readable reason instead of a message.
#include <cstdint>
#include <span>
#include <vector>

#include "net/protocol/Messages.h"
#include "net/protocol/ProtocolLimits.h"
#include "net/protocol/Result.h"

namespace hw::net {

inline constexpr std::size_t kHeaderBytes = 2;

std::vector<std::uint8_t> Encode(const Message& message);
/// Appends to `out` (cleared first), so a sender can reuse one buffer.
void EncodeInto(const Message& message, std::vector<std::uint8_t>& out);
/// Encodes and checks the result against what a receiver accepts, so a client
/// learns about an oversized call before the server drops it.
Result<std::vector<std::uint8_t>> EncodeChecked(const Message& message,
                                                std::size_t maxMessageBytes = kMaxMessageBytes);

Result<Message> Decode(std::span<const std::uint8_t> bytes, std::size_t maxMessageBytes = kMaxMessageBytes);

/// Reads the header only: the kind of a message of this protocol version.
Result<MessageKind> PeekKind(std::span<const std::uint8_t> bytes);

/// Rewrites the owner of an encoded Instantiate in place (sender and owner are
/// its first fields), so a server can keep the bytes instead of the decoded message.
void StampInstantiateOwner(std::span<std::uint8_t> encodedInstantiate, std::int32_t owner);

/// Encoded size of a property table, as the server measures it against kMaxPropertiesBytes.
std::size_t EncodedSize(const Hashtable& table);

}  // namespace hw::net

/*
 * Turns relay messages into bytes and back. Both ways run the same Fields lists through
 * std::visit: ArchiveWriter appends the fields to a buffer, ArchiveReader fills a default-built
 * message. Decoding checks size, then version, then kind before it reads a field; a bad field is
 * noted in the WireReader and looked at once, after the last field. The writer enforces no limits,
 * so EncodeChecked decodes its own output to learn whether it would be accepted.
 */
#include "net/protocol/MessageCodec.h"

#include <array>

#include "net/protocol/MessageFields.h"
#include "net/protocol/ValueCodec.h"

namespace hw::net {
namespace {

// The message kind of each alternative of Message, in variant order.
constexpr std::array<MessageKind, std::variant_size_v<Message>> kKinds = {
    MessageKind::Connect, MessageKind::Ping, MessageKind::JoinLobby, MessageKind::LeaveLobby,
    MessageKind::CreateRoom, MessageKind::JoinRoom, MessageKind::JoinOrCreateRoom, MessageKind::JoinRandomRoom,
    MessageKind::LeaveRoom, MessageKind::SetRoomProperties, MessageKind::SetPlayerProperties,
    MessageKind::SetNickname, MessageKind::SetRoomFlags, MessageKind::RequestOwnership,
    MessageKind::TransferOwnership, MessageKind::Destroy, MessageKind::Instantiate, MessageKind::Rpc,
    MessageKind::ViewStream, MessageKind::LoadLevel, MessageKind::ConnectResult, MessageKind::Pong,
    MessageKind::LobbyJoined, MessageKind::LobbyStats, MessageKind::RoomList, MessageKind::JoinRoomResult,
    MessageKind::LeftRoom, MessageKind::PlayerJoined, MessageKind::PlayerLeft, MessageKind::MasterClientSwitched,
    MessageKind::RoomPropertiesChanged, MessageKind::PlayerPropertiesChanged, MessageKind::NicknameChanged,
    MessageKind::RoomFlagsChanged, MessageKind::OwnershipRequested, MessageKind::OwnershipChanged,
    MessageKind::Destroyed, MessageKind::OperationRefused, MessageKind::Kicked,
};

// Highest RpcTarget value, 6. The reader refuses anything above it, so a target added after
// AllViaServer must move this bound too.
constexpr std::uint8_t kLastRpcTarget = static_cast<std::uint8_t>(RpcTarget::AllViaServer);

// Write half of the archive pair. Method names and parameters mirror ArchiveReader because Fields
// is compiled against both; the labels and limits are taken only for that and ignored.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(WireWriter& w) : w_(w) {}
  void u8(std::uint8_t& v) { w_.U8(v); }
  void i32(std::int32_t& v) { w_.I32(v); }
  void f64(double& v) { w_.F64(v); }
  void boolean(bool& v, std::string_view) { w_.Bool(v); }
  // One byte with three states: 0 false, 1 true, 2 absent.
  void optionalBool(std::optional<bool>& v, std::string_view) { w_.U8(v ? (*v ? 1 : 0) : 2); }
  void name(std::string& s, std::string_view) { w_.String(s); }
  void text(std::string& s, std::string_view) { w_.String(s); }
  void token(std::string& s) { w_.String(s); }
  void bytes(ByteArray& b, std::string_view, std::size_t) { w_.Bytes(b.data(), b.size()); }
  void vector3(Vector3& v, std::string_view) { WriteVector3(w_, v); }
  void quaternion(Quaternion& q, std::string_view) { WriteQuaternion(w_, q); }
  void table(Hashtable& t, std::string_view) { WriteTable(w_, t); }
  void code(ErrorCode& c) { w_.I16(static_cast<std::int16_t>(c)); }
  void kind(MessageKind& k) { w_.U8(static_cast<std::uint8_t>(k)); }
  void target(RpcTarget& t) { w_.U8(static_cast<std::uint8_t>(t)); }
  void values(std::vector<Value>& v, std::string_view) {
    w_.U32(static_cast<std::uint32_t>(v.size()));
    for (const Value& value : v) WriteValue(w_, value);
  }
  void ints(std::vector<std::int32_t>& v, std::string_view, std::size_t) {
    w_.U32(static_cast<std::uint32_t>(v.size()));
    for (std::int32_t i : v) w_.I32(i);
  }
  void names(std::vector<std::string>& v, std::string_view, std::size_t) {
    w_.U32(static_cast<std::uint32_t>(v.size()));
    for (const std::string& s : v) w_.String(s);
  }
  template <class T>
  void list(std::vector<T>& v, std::string_view, std::size_t, std::size_t) {
    w_.U32(static_cast<std::uint32_t>(v.size()));
    for (T& item : v) Fields(*this, item);
  }

 private:
  WireWriter& w_;
};

// Read half. Its methods return nothing: a bad field is recorded in r_ and the field list runs on,
// and Decode drops the whole message when r_ is not ok.
class ArchiveReader {
 public:
  explicit ArchiveReader(WireReader& r) : r_(r) {}
  void u8(std::uint8_t& v) { v = r_.U8(); }
  void i32(std::int32_t& v) { v = r_.I32(); }
  void f64(double& v) { v = r_.F64(); }
  void boolean(bool& v, std::string_view what) { v = r_.Bool(what); }
  void optionalBool(std::optional<bool>& v, std::string_view what) {
    const std::uint8_t b = r_.U8();
    if (b == 2) {
      v.reset();
    } else if (b <= 1) {
      v = (b == 1);
    } else {
      r_.Fail(std::string(what) + ": optional bool byte " + std::to_string(b));
    }
  }
  void name(std::string& s, std::string_view what) { s = r_.String(what, kMaxNameBytes); }
  void text(std::string& s, std::string_view what) { s = r_.String(what, kMaxStringBytes); }
  void token(std::string& s) { s = r_.String("token", kMaxTokenBytes); }
  void bytes(ByteArray& b, std::string_view what, std::size_t limit) {
    const auto raw = r_.Bytes(what, limit);
    b.assign(raw.begin(), raw.end());
  }
  void vector3(Vector3& v, std::string_view what) { v = ReadVector3(r_, what); }
  void quaternion(Quaternion& q, std::string_view what) { q = ReadQuaternion(r_, what); }
  void table(Hashtable& t, std::string_view) { t = ReadTable(r_, 1); }
  // Any int16 is accepted, so a code this side does not list still decodes; ErrorCodeName then
  // gives Unknown.
  void code(ErrorCode& c) { c = static_cast<ErrorCode>(r_.I16()); }
  void kind(MessageKind& k) { k = static_cast<MessageKind>(r_.U8()); }
  void target(RpcTarget& t) {
    const std::uint8_t b = r_.U8();
    if (b > kLastRpcTarget) r_.Fail("unknown call target " + std::to_string(b));
    t = static_cast<RpcTarget>(b);
  }
  void values(std::vector<Value>& v, std::string_view what) {
    // The count is read against its limit and the fewest bytes per element before reserve, so the
    // number on the wire does not alone decide how much is allocated.
    const std::uint32_t n = r_.Count(what, kMaxCallArguments, 1);
    v.clear();
    v.reserve(n);
    // Stops after the first failed read instead of running the remaining rounds on a failed
    // reader.
    for (std::uint32_t i = 0; i < n && r_.ok(); ++i) v.push_back(ReadValue(r_, 0));
  }
  void ints(std::vector<std::int32_t>& v, std::string_view what, std::size_t limit) {
    const std::uint32_t n = r_.Count(what, limit, 4);
    v.clear();
    v.reserve(n);
    for (std::uint32_t i = 0; i < n && r_.ok(); ++i) v.push_back(r_.I32());
  }
  void names(std::vector<std::string>& v, std::string_view what, std::size_t limit) {
    // 4 is the size of an empty string: its u32 length alone.
    const std::uint32_t n = r_.Count(what, limit, 4);
    v.clear();
    v.reserve(n);
    for (std::uint32_t i = 0; i < n && r_.ok(); ++i) v.push_back(r_.String(what, kMaxNameBytes));
  }
  template <class T>
  void list(std::vector<T>& v, std::string_view what, std::size_t limit, std::size_t minBytesEach) {
    const std::uint32_t n = r_.Count(what, limit, minBytesEach);
    v.clear();
    v.reserve(n);
    for (std::uint32_t i = 0; i < n && r_.ok(); ++i) Fields(*this, v.emplace_back());
  }

 private:
  WireReader& r_;
};

// Turns a run-time index into the compile-time one emplace needs by trying I = 0, 1, 2 and so on.
// Index 5 matches in the sixth instantiation and leaves a default-built JoinRoomMsg; an index past
// the last alternative gives false and leaves m alone.
template <std::size_t I = 0>
bool EmplaceAlternative(std::size_t index, Message& m) {
  if constexpr (I < std::variant_size_v<Message>) {
    if (index == I) {
      m.emplace<I>();
      return true;
    }
    return EmplaceAlternative<I + 1>(index, m);
  } else {
    return false;
  }
}

// Searches because kind values have gaps and cannot serve as indexes: kind 32 (Instantiate) is
// alternative 16, while 17 has no entry and gives nullopt.
std::optional<std::size_t> AlternativeOf(std::uint8_t kind) {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (static_cast<std::uint8_t>(kKinds[i]) == kind) return i;
  }
  return std::nullopt;
}

// Checks the length before touching either byte, then the version. The kind comes back as a raw
// byte, since the callers still have to look it up.
Result<std::uint8_t> ReadHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes) return Error{"message of " + std::to_string(bytes.size()) + " bytes has no header"};
  if (bytes[0] != kProtocolVersion) {
    return Error{"protocol version " + std::to_string(bytes[0]) + " is not supported (this side speaks " +
                 std::to_string(kProtocolVersion) + ")"};
  }
  return bytes[1];
}

}  // namespace

// Relies on kKinds following the variant's order; an alternative inserted in one but not the other
// would mislabel messages. The variant must hold a value.
MessageKind KindOf(const Message& m) { return kKinds[m.index()]; }

void EncodeInto(const Message& message, std::vector<std::uint8_t>& out) {
  // Clearing keeps the vector's capacity, so a reused buffer need not allocate again for a message
  // of similar size.
  out.clear();
  WireWriter w(out);
  w.U8(kProtocolVersion);
  w.U8(static_cast<std::uint8_t>(KindOf(message)));
  ArchiveWriter a(w);
  // The writer only reads the fields; the shared field lists take non-const references.
  std::visit([&](auto& m) { Fields(a, m); }, const_cast<Message&>(message));
}

std::vector<std::uint8_t> Encode(const Message& message) {
  std::vector<std::uint8_t> out;
  EncodeInto(message, out);
  return out;
}

// Costs a full decode on top of the encoding; the decoded copy is thrown away. The reason names
// the kind first, as in "Rpc would be refused: ...".
Result<std::vector<std::uint8_t>> EncodeChecked(const Message& message, std::size_t maxMessageBytes) {
  std::vector<std::uint8_t> out = Encode(message);
  auto check = Decode(out, maxMessageBytes);
  if (!check.ok()) return Error{std::string(MessageKindName(KindOf(message))) + " would be refused: " + check.error()};
  return out;
}

// A good result speaks for the two header bytes only; the fields behind them may still fail in
// Decode.
Result<MessageKind> PeekKind(std::span<const std::uint8_t> bytes) {
  auto header = ReadHeader(bytes);
  if (!header.ok()) return Error{header.error()};
  if (!AlternativeOf(*header)) return Error{"unknown message kind " + std::to_string(*header)};
  return static_cast<MessageKind>(*header);
}

Result<Message> Decode(std::span<const std::uint8_t> bytes, std::size_t maxMessageBytes) {
  // A caller can tighten the limit but not raise it above kMaxMessageBytes.
  const std::size_t limit = std::min(maxMessageBytes, kMaxMessageBytes);
  if (bytes.size() > limit) {
    return Error{"message of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                 std::to_string(limit)};
  }
  auto header = ReadHeader(bytes);
  if (!header.ok()) return Error{header.error()};
  const auto alternative = AlternativeOf(*header);
  if (!alternative) return Error{"unknown message kind " + std::to_string(*header)};

  Message message;
  // The result needs no check: the index came from kKinds, which has one entry per alternative.
  // The right struct must be in place before visit, which picks the field list by it.
  EmplaceAlternative(*alternative, message);
  WireReader r(bytes.subspan(kHeaderBytes));
  ArchiveReader a(r);
  std::visit([&](auto& m) { Fields(a, m); }, message);
  const std::string_view kindName = MessageKindName(static_cast<MessageKind>(*header));
  if (!r.ok()) return Error{std::string(kindName) + ": " + r.error()};
  // Leftover bytes mean the two sides disagree on the field list, so a field added on the sending
  // side alone makes the message fail here.
  if (r.remaining() != 0) {
    return Error{std::string(kindName) + ": " + std::to_string(r.remaining()) + " unexpected bytes after the message"};
  }
  return message;
}

// Depends on sender and owner staying the first fields of InstantiateMsg. The owner starts at 2 +
// 4 = 6 and fills bytes 6 to 9, so fewer than 10 bytes are left untouched. The kind is not
// checked; the caller must pass an Instantiate.
void StampInstantiateOwner(std::span<std::uint8_t> encoded, std::int32_t owner) {
  constexpr std::size_t kOwnerAt = kHeaderBytes + sizeof(std::int32_t);
  if (encoded.size() < kOwnerAt + sizeof(std::int32_t)) return;
  // Unsigned, so the shifts also work for a negative owner. Lowest byte first: 258 becomes 2, 1,
  // 0, 0.
  const auto v = static_cast<std::uint32_t>(owner);
  for (std::size_t i = 0; i < sizeof v; ++i) encoded[kOwnerAt + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Encodes into a scratch buffer and measures it, so the cost grows with the table. No message
// header is counted.
std::size_t EncodedSize(const Hashtable& table) {
  std::vector<std::uint8_t> out;
  WireWriter w(out);
  WriteTable(w, table);
  return out.size();
}

}  // namespace hw::net

/*
 * Checks the byte form of relay messages in both directions: what Encode writes must come back
 * equal from Decode, and damaged or oversized bytes must be refused with a readable reason. Sample
 * builders supply filled-in messages that the round-trip and truncation tests share, and small
 * byte helpers turn valid encodings into broken ones. The offsets these helpers use depend on the
 * layout: a version byte, a kind byte, then the fields, with lengths and counts as four bytes,
 * lowest first. The last test covers how property tables are merged and matched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "net/protocol/MessageCodec.h"
#include "net/protocol/ValueCodec.h"

namespace hw::net {
namespace {

// Mixes a string, a float, a bool, a nested table and a null value, so one table exercises
// recursion as well as a key that is present without a value.
Hashtable SampleTable() {
  Hashtable nested{{"inner", Value(std::int32_t{7})}};
  return Hashtable{{"map", Value("Garden")}, {"GardenHP", Value(812.5f)}, {"sPerfectWaveKey", Value(true)},
                   {"nested", Value(nested)}, {"gone", Value()}};
}

// The lobby list names "map", which is also a custom property here, so the two fields agree as
// they would in a real room.
RoomOptions SampleOptions() {
  RoomOptions o;
  o.maxPlayers = 4;
  o.isVisible = false;
  o.isOpen = true;
  o.customProperties = {{"map", Value("BulwixHills")}};
  o.lobbyProperties = {"map"};
  o.playerTtlMs = 60000;
  o.emptyRoomTtlMs = 1000;
  o.cleanupCacheOnLeave = false;
  return o;
}

// The nickname is outside ASCII, so its byte length differs from its character count. The last
// flag is true for actor 2 alone, which puts both of its values into the snapshot.
PlayerInfo SamplePlayer(std::int32_t actor) {
  return PlayerInfo{actor, "Фиалка", "user-" + std::to_string(actor), {{"Team", Value(std::int32_t{1})}}, actor == 2};
}

// One filled-in message of every kind, non-default fields everywhere.
std::vector<Message> SampleMessages() {
  RoomSnapshot snapshot{"room-1", SampleOptions(), 1, "Garden", {SamplePlayer(1), SamplePlayer(2)}, {{5, 2}}};
  return {
      ConnectMsg{"app-eu", "1.2.3", "eu", "Ромашка", "v1.123.abcd", "Nick"},
      PingMsg{12.25},
      JoinLobbyMsg{},
      LeaveLobbyMsg{},
      CreateRoomMsg{"", SampleOptions(), {{"Char", Value(std::int32_t{3})}}},
      JoinRoomMsg{"room-1", true, {{"Username", Value("u")}}},
      JoinOrCreateRoomMsg{"lobby room", SampleOptions(), {}},
      JoinRandomRoomMsg{{{"map", Value("Garden")}}, 4, {{"HP", Value(100.0f)}}},
      LeaveRoomMsg{true},
      SetRoomPropertiesMsg{SampleTable(), {{"map", Value("Garden")}}},
      SetPlayerPropertiesMsg{3, {{"Score", Value(std::int32_t{42})}}, {}},
      SetNicknameMsg{"Подсолнух"},
      SetRoomFlagsMsg{false, std::nullopt},
      RequestOwnershipMsg{17},
      TransferOwnershipMsg{100001, 2},
      DestroyMsg{200003},
      InstantiateMsg{2, 2, "ShambletZombie", {200001, 200002}, {1.5f, -2, 3}, {0, 0.7071f, 0, 0.7071f}, 3,
                     {Value(std::int64_t{1} << 40), Value(IntArray{1, 2})}, true},
      RpcMsg{1, 100001, "TakeDamageRPC", RpcTarget::MasterClient, 0,
             {Value(12.5f), Value(Vector3{1, 2, 3}), Value(std::int32_t{-1})}},
      ViewStreamMsg{3, {{300001, {1, 2, 3}}, {300002, {}}}},
      LoadLevelMsg{1, "VorgashEstate"},
      ConnectResultMsg{ErrorCode::GameVersionRefused, "version 0.9 is not served", "u", "eu", 99.5},
      PongMsg{1.0, 2.0},
      LobbyJoinedMsg{},
      LobbyStatsMsg{10, 4, 2},
      RoomListMsg{true, false, {{"room-1", 2, 4, true, {{"map", Value("Garden")}}}}},
      JoinRoomResultMsg{MessageKind::JoinRandomRoom, ErrorCode::Ok, "", true, false, 1, snapshot},
      LeftRoomMsg{},
      PlayerJoinedMsg{SamplePlayer(3), true},
      PlayerLeftMsg{2, true},
      MasterClientSwitchedMsg{3, 1},
      RoomPropertiesChangedMsg{1, SampleTable()},
      PlayerPropertiesChangedMsg{1, 2, {{"HP", Value(50.0f)}}},
      NicknameChangedMsg{2, "Кактус"},
      RoomFlagsChangedMsg{false, true},
      OwnershipRequestedMsg{17, 3, 0},
      OwnershipChangedMsg{17, 3, 0},
      DestroyedMsg{200003, 2},
      OperationRefusedMsg{MessageKind::Destroy, ErrorCode::NotAllowed, "not yours"},
      KickedMsg{ErrorCode::RateLimited, "too many messages"},
  };
}

// Compares twice: the decoded message with the original, then its re-encoding with the first
// bytes. The second catches a field that equality might overlook.
TEST(MessageCodec, EveryKindRoundTrips) {
  // Collects the variant index of each sample. Compared with the variant's size at the end, it
  // makes the test fail when a kind is added to Message without a sample.
  std::set<std::size_t> covered;
  for (const Message& m : SampleMessages()) {
    SCOPED_TRACE(MessageKindName(KindOf(m)));
    covered.insert(m.index());
    const auto bytes = Encode(m);
    // The header is fixed: the protocol version in byte 0 and the kind in byte 1. The corruption
    // cases below rely on these positions.
    ASSERT_EQ(bytes[0], kProtocolVersion);
    ASSERT_EQ(bytes[1], static_cast<std::uint8_t>(KindOf(m)));
    auto decoded = Decode(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_TRUE(*decoded == m);
    EXPECT_EQ(Encode(*decoded), bytes);
    // The kind can be read from the header without decoding the fields, and must agree with the
    // full decode.
    auto kind = PeekKind(bytes);
    ASSERT_TRUE(kind.ok());
    EXPECT_EQ(*kind, KindOf(m));
  }
  EXPECT_EQ(covered.size(), std::variant_size_v<Message>) << "a message kind has no sample";
}

// Sends each value as the single argument of a call, since call arguments can hold any value type,
// and compares it after the round trip.
TEST(MessageCodec, EveryValueTypeRoundTripsAsCallArgument) {
  // NaN is unequal to itself as a plain float, so this sample passes only because Value compares
  // exact content. The negative zero in the list likewise has to keep its sign.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Value> values = {
      Value(), Value(true), Value(false), Value(std::int32_t{-2147483647 - 1}), Value(std::int64_t{-5}),
      Value(-0.0f), Value(nan), Value(1e300), Value(std::string("Привет, мир")), Value(std::string()),
      Value(ByteArray{0, 255, 7}), Value(IntArray{-1, 0, 1}), Value(FloatArray{0.5f, nan}),
      Value(Vector3{1, 2, 3}), Value(Quaternion{0, 0, 0, 1}), Value(SampleTable()), Value(Hashtable{}),
  };
  std::set<ValueType> types;
  for (const Value& v : values) {
    SCOPED_TRACE(ToString(v));
    types.insert(v.type());
    RpcMsg call{0, 1, "M", RpcTarget::All, 0, {v}};
    auto decoded = Decode(Encode(call));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_TRUE(std::get<RpcMsg>(*decoded).args.at(0) == v);
  }
  // Counts on Hashtable being the last enumerator and on numbering from 0 without gaps. A type
  // added after it would need this line changed, or it would go unnoticed.
  EXPECT_EQ(types.size(), static_cast<std::size_t>(ValueType::Hashtable) + 1) << "a value type has no sample";
}

// No numeric conversion takes place: an int 1, a float 1 and a 64-bit 1 are three different
// values. Zero and negative zero differ too, although C++ calls them equal as floats.
TEST(MessageCodec, ValuesCompareByTypeAndExactContent) {
  EXPECT_FALSE(Value(std::int32_t{1}) == Value(1.0f));
  EXPECT_FALSE(Value(std::int32_t{1}) == Value(std::int64_t{1}));
  EXPECT_FALSE(Value(0.0f) == Value(-0.0f));
  // The two tables are built separately, so this shows comparison by content, nested table
  // included.
  EXPECT_TRUE(Value(SampleTable()) == Value(SampleTable()));
}

// Cuts each sample at every length from 0 to one byte short. A decoder that read past its span or
// filled missing fields with defaults would accept one of these.
TEST(MessageCodec, EveryTruncationIsRefused) {
  for (const Message& m : SampleMessages()) {
    const auto bytes = Encode(m);
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      // The span shortens the view while the remaining bytes stay in memory behind it, so the
      // decoder has to go by the given length.
      auto decoded = Decode(std::span(bytes.data(), n));
      // Kinds without fields are complete after their header.
      if (n == kHeaderBytes && bytes.size() == kHeaderBytes) continue;
      ASSERT_FALSE(decoded.ok()) << MessageKindName(KindOf(m)) << " cut to " << n << " bytes was accepted";
      EXPECT_FALSE(decoded.error().empty());
    }
  }
}

// Takes the bytes by value and returns the changed copy, so one valid encoding can serve several
// cases. An offset past the end throws instead of silently testing nothing.
std::vector<std::uint8_t> Corrupt(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

std::vector<std::uint8_t> Append(std::vector<std::uint8_t> bytes, std::vector<std::uint8_t> extra) {
  bytes.insert(bytes.end(), extra.begin(), extra.end());
  return bytes;
}

// A call whose first argument's bytes start right after the fixed part.
std::vector<std::uint8_t> CallWithRawArgument(std::vector<std::uint8_t> argument) {
  // With no arguments, the encoding ends in the four-byte argument count.
  auto bytes = Encode(RpcMsg{0, 1, "M", RpcTarget::All, 0, {}});
  // The count is stored lowest byte first, so writing 1 into the first of its four bytes turns 0
  // into 1. The appended bytes are then read as that argument.
  bytes.at(bytes.size() - 4) = 1;  // the argument count
  return Append(bytes, argument);
}

// Wraps an int in the given number of tables. A depth of 2 gives {"k": {"k": 1}}.
std::vector<std::uint8_t> NestedTables(int depth) {
  Value v(std::int32_t{1});
  for (int i = 0; i < depth; ++i) v = Value(Hashtable{{"k", v}});
  return Encode(RpcMsg{0, 1, "M", RpcTarget::All, 0, {v}});
}

// Each case pairs the bytes with a fragment of the expected error, so a message refused for some
// other reason still fails the test.
TEST(MessageCodec, MalformedInputIsRefusedWithReason) {
  const auto ping = Encode(PingMsg{1.0});
  const auto lobby = Encode(LeaveRoomMsg{true});
  const auto connect = Encode(ConnectMsg{"app", "1", "", "user", "", ""});
  const std::uint32_t tooMany = kMaxCallArguments + 1;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  // Offset 2 is the first byte after the header. In the LeaveRoomMsg bytes it is the bool; in the
  // ConnectMsg bytes it starts the length of "app", which 0xFF raises from 3 to 255. Offset 6 is
  // then the 'a' itself, and 0xC0 can never occur in UTF-8. The repeated-key case spells out a
  // table by hand: type 12, count 2, then twice a key of length 1, 'k', and a null value. Encode
  // does not enforce the limits, which is why it can produce the oversized cases.
  const std::vector<Case> cases = {
      {"empty", {}, "no header"},
      {"other protocol version", Corrupt(ping, 0, kProtocolVersion + 1), "protocol version"},
      {"unknown kind", Corrupt(ping, 1, 200), "unknown message kind"},
      {"trailing bytes", Append(ping, {0}), "unexpected bytes"},
      {"bool neither 0 nor 1", Corrupt(lobby, 2, 2), "bool"},
      {"bad UTF-8", Corrupt(connect, 6, 0xC0), "UTF-8"},
      {"string longer than its limit", Encode(ConnectMsg{std::string(kMaxNameBytes + 1, 'a')}), "limit"},
      {"length past the end", Corrupt(connect, 2, 0xFF), "entries"},
      {"unknown value type", CallWithRawArgument({99}), "unknown value type"},
      {"unknown call target", Encode(RpcMsg{0, 1, "M", static_cast<RpcTarget>(9), 0, {}}), "call target"},
      {"too many arguments", Encode(RpcMsg{0, 1, "M", RpcTarget::All, 0, std::vector<Value>(tooMany)}), "limit"},
      {"tables nested too deep", NestedTables(kMaxValueDepth + 1), "nested"},
      {"repeated table key", CallWithRawArgument({12, 2, 0, 0, 0, 1, 0, 0, 0, 'k', 0, 1, 0, 0, 0, 'k', 0}),
       "repeated key"},
      {"NaN position", Encode(InstantiateMsg{0, 0, "T", {1}, {std::nanf(""), 0, 0}}), "finite"},
      {"infinite rotation", Encode(InstantiateMsg{0, 0, "T", {1}, {}, {0, 0, 0, INFINITY}}), "finite"},
  };
  for (const Case& c : cases) {
    auto decoded = Decode(c.bytes);
    ASSERT_FALSE(decoded.ok()) << c.name;
    // Looks for a fragment, so the wording around it may change without breaking the test.
    EXPECT_NE(decoded.error().find(c.reason), std::string::npos) << c.name << ": " << decoded.error();
  }
  // The depth limit is inclusive: exactly kMaxValueDepth tables pass, while one more is refused in
  // the cases above.
  EXPECT_TRUE(Decode(NestedTables(kMaxValueDepth)).ok());
}

// The second argument of Decode caps the whole message. A message of exactly that size passes and
// one byte less is refused.
TEST(MessageCodec, WholeMessageLimitIsEnforced) {
  const auto big = Encode(RpcMsg{0, 1, "M", RpcTarget::All, 0, {Value(ByteArray(2000))}});
  EXPECT_TRUE(Decode(big, big.size()).ok());
  auto refused = Decode(big, big.size() - 1);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("exceeds the limit"), std::string::npos);

  // EncodeChecked reports on the sending side what a receiver's Decode would refuse, here a string
  // one byte over its limit, and names the message kind.
  auto checked = EncodeChecked(RpcMsg{0, 1, "M", RpcTarget::All, 0, {Value(std::string(kMaxStringBytes + 1, 'x'))}});
  ASSERT_FALSE(checked.ok());
  EXPECT_NE(checked.error().find("Rpc would be refused"), std::string::npos);
}

TEST(MessageCodec, PropertyHelpersMergeAndMatch) {
  Hashtable room{{"map", Value("Garden")}, {"GardenHP", Value(10.0f)}};
  // A null value in the changes deletes the key, so GardenHP disappears instead of staying with a
  // null. Other keys are added or overwritten.
  MergeProperties(room, {{"GardenHP", Value()}, {"sPerfectWaveKey", Value(true)}});
  EXPECT_EQ(room.count("GardenHP"), 0u);
  EXPECT_TRUE(room.at("sPerfectWaveKey") == Value(true));
  EXPECT_TRUE(MatchesProperties(room, {{"map", Value("Garden")}}));
  EXPECT_FALSE(MatchesProperties(room, {{"map", Value("BulwixHills")}}));
  // A missing key fails against a real value but matches an expected null, so a null expectation
  // means "not set".
  EXPECT_FALSE(MatchesProperties(room, {{"absent", Value(1)}}));
  EXPECT_TRUE(MatchesProperties(room, {{"absent", Value()}}));
}

}  // namespace
}  // namespace hw::net

// libFuzzer target for the room logic: the input drives a RoomServer with a
// sequence of steps from six fake peers (connect, sign in, create, join, leave,
// instantiate, destroy, calls, ownership, properties, levels, streams, raw
// bytes, vanishing, time passing). Small caps make every limit reachable.
// After every step the server's state must be consistent (seats, masters,
// owners, view index, cache bytes and counts, caps, timers), and everything
// it sends must decode.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "net/protocol/MessageCodec.h"
#include "net/protocol/ViewIds.h"
#include "net/room/RoomServer.h"

namespace {

using namespace hw::net;

// One more than SmallServer's maxConnections of 5, so with every peer connecting the connection
// cap comes into play.
constexpr int kPeers = 6;

// libFuzzer takes the abort for a crash and keeps the input; the line on stderr says which rule
// broke.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "relay_room_fuzz: %s\n", why.c_str());
  std::abort();
}

/// Decodes what the server sends and remembers each peer's actor.
class CheckingLink final : public ServerLink {
 public:
  // An actor number is set by a successful join result and goes back to 0 on LeftRoomMsg.
  // Driver::View reads it to aim at ids the peer itself would own.
  void Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery) override {
    auto m = Decode(message);
    if (!m.ok()) Fail("the server sent what a client cannot read: " + m.error());
    if (auto* joined = std::get_if<JoinRoomResultMsg>(&*m); joined && joined->code == ErrorCode::Ok) {
      actors[to] = joined->localActor;
    }
    if (std::holds_alternative<LeftRoomMsg>(*m)) actors[to] = 0;
  }
  // Only notes the id. Driver::Step looks it up once the server call has returned and marks the
  // peer as gone.
  void Close(ConnectionId connection, std::string_view) override { closed.insert(connection); }

  std::map<ConnectionId, std::int32_t> actors;
  std::set<ConnectionId> closed;
};

// Caps sit just within the Driver's reach. A room's 24 KiB is 24576 bytes: four payloads of 6000
// make 24000, a fifth goes past it. The 40 KiB total is less than two full rooms, so it can be hit
// while each room is under its own cap; likewise 4 rooms in all against 3 per application.
RoomServerConfig SmallServer() {
  RoomServerConfig config;
  config.regions = {"eu"};
  config.applications = {ApplicationSettings{"app", {"1.0", "2.0"}, {}}, ApplicationSettings{"any", {}, {"Pot"}}};
  auto& l = config.limits;
  l.maxRooms = 4;
  l.maxRoomsPerApplication = 3;
  l.maxPlayersPerRoom = 4;
  l.maxConnections = 5;
  l.messagesPerSecond = 1000;
  l.messageBurst = 200;
  l.strikesBeforeKick = 20;
  l.refusalsBeforeKick = 20;
  l.maxCachedEventsPerRoom = 24;
  l.maxObjectsPerRoom = 8;
  l.maxCachedBytesPerRoom = 24 * 1024;
  l.maxCachedBytesTotal = 40 * 1024;
  l.maxEmptyRoomTtlMs = 5000;
  l.maxPlayerTtlMs = 4000;
  l.randomJoinCandidates = 2;
  l.lobbyBytesPerSecond = 2048;
  config.idleTimeoutSeconds = 20;
  return config;
}

class Driver {
 public:
  explicit Driver(FuzzedDataProvider& in) : in_(in), server_(SmallServer(), link_, clock_) {}

  // Draws a peer, an action and its arguments from the input, so the same bytes replay the same
  // steps. Closed connections are taken over before the consistency check ends the step.
  void Step() {
    const int peer = in_.ConsumeIntegralInRange(0, kPeers - 1);
    // Copied before the switch: case 0 gives the peer a new id and therefore has to read
    // ids_[peer] again.
    const ConnectionId id = ids_[peer];
    // The range ends at 17 and the cases at 16, so 17 lands in default, where time passes.
    switch (in_.ConsumeIntegralInRange(0, 17)) {
      case 0:
        if (!connected_[peer]) {
          // Each connection gets a fresh id, so a peer that comes back has no actor left from its
          // earlier connection.
          ids_[peer] = nextId_++;
          connected_[peer] = true;
          server_.OnConnected(ids_[peer], "fuzz#" + std::to_string(peer));
        }
        break;
      case 1:
        if (connected_[peer]) server_.OnDisconnected(id, "vanished");
        connected_[peer] = false;
        break;
      // Braced initialisers run left to right, which fixes the order in which the picks take input
      // bytes. "x", "3.0" and "us" are outside SmallServer's lists.
      case 2: Send(peer, ConnectMsg{Pick({"app", "any", "x"}), Pick({"1.0", "2.0", "3.0"}), Pick({"", "eu", "us"}),
                                    Pick({"u0", "u1", "u2", "u3", ""}), "", Pick({"n", "\x1b[31m"})}); break;
      case 3: Send(peer, CreateRoomMsg{Pick({"", "a", "b", "c"}), Options(), Properties()}); break;
      case 4: Send(peer, JoinRoomMsg{Pick({"a", "b", "c", "room-1"}), in_.ConsumeBool(), Properties()}); break;
      case 5: Send(peer, JoinOrCreateRoomMsg{Pick({"a", "b"}), Options(), {}}); break;
      case 6: Send(peer, JoinRandomRoomMsg{Properties(), in_.ConsumeIntegralInRange<std::uint8_t>(0, 4), {}}); break;
      case 7: Send(peer, LeaveRoomMsg{in_.ConsumeBool()}); break;
      case 8: {
        // Both ids are drawn independently, so the list can hold the same view twice.
        std::vector<std::int32_t> views{View(peer)};
        if (in_.ConsumeBool()) views.push_back(View(peer));
        Send(peer, InstantiateMsg{0, 0, Pick({"Pot", "Hero"}), views, {}, {}, 0, {Bytes()}, in_.ConsumeBool()});
        break;
      }
      case 9: Send(peer, DestroyMsg{View(peer)}); break;
      case 10:
        Send(peer, RpcMsg{0, View(peer), "M", static_cast<RpcTarget>(in_.ConsumeIntegralInRange(0, 6)),
                          in_.ConsumeIntegralInRange(0, 5), {Bytes()}});
        break;
      case 11: Send(peer, TransferOwnershipMsg{View(peer), in_.ConsumeIntegralInRange(0, 5)}); break;
      case 12: Send(peer, RequestOwnershipMsg{View(peer)}); break;
      case 13: Send(peer, SetRoomPropertiesMsg{Properties(), in_.ConsumeBool() ? Properties() : Hashtable{}}); break;
      case 14: Send(peer, SetPlayerPropertiesMsg{in_.ConsumeIntegralInRange(0, 5), Properties(), {}}); break;
      case 15: Send(peer, LoadLevelMsg{0, Pick({"Garden", "BulwixHills"})}); break;
      case 16: {
        // These bytes skip Encode and need not form a message. It is also the one step that may
        // deliver as UnreliableSequenced.
        if (!connected_[peer]) break;
        const auto raw = in_.ConsumeBytes<std::uint8_t>(in_.ConsumeIntegralInRange<std::size_t>(0, 64));
        server_.OnReceived(id, raw, in_.ConsumeBool() ? Delivery::Reliable : Delivery::UnreliableSequenced);
        break;
      }
      default:
        if (in_.ConsumeBool()) Send(peer, ViewStreamMsg{0, {ViewStreamEntry{View(peer), {1, 2, 3}}}});
        // Up to 3 seconds a step, 1500 giving 1.5, so the 20-second idle timeout needs at least
        // seven of them.
        clock_.Advance(in_.ConsumeIntegralInRange(0, 3000) / 1000.0);
        server_.Tick();
        break;
    }
    // Without this a peer closed by the server would go on sending, and case 1 would report a
    // disconnect for a connection already closed.
    for (int p = 0; p < kPeers; ++p) {
      if (connected_[p] && link_.closed.count(ids_[p])) connected_[p] = false;
    }
    if (auto problems = server_.CheckConsistency(); !problems.empty()) Fail(problems.front());
  }

 private:
  // Arguments are drawn before this test, so a message from an unconnected peer still uses up
  // input.
  void Send(int peer, const Message& m) {
    if (connected_[peer]) server_.OnReceived(ids_[peer], Encode(m), Delivery::Reliable);
  }
  // Needs at least one option: with none, size() - 1 would wrap around.
  std::string Pick(std::initializer_list<const char*> options) {
    return *(options.begin() + in_.ConsumeIntegralInRange<std::size_t>(0, options.size() - 1));
  }
  // Mixes low scene ids, ids of the peer's own actor, the first id of actors 1 to 5, and any
  // 32-bit number, negatives included. An unseated peer has actor 0, raised to 1 for the second
  // kind.
  std::int32_t View(int peer) {
    const std::int32_t actor = link_.actors[ids_[peer]];
    switch (in_.ConsumeIntegralInRange(0, 3)) {
      case 0: return in_.ConsumeIntegralInRange(1, 3);  // scene views
      case 1: return MakeViewId(std::max(actor, 1), in_.ConsumeIntegralInRange(1, 4));
      case 2: return MakeViewId(in_.ConsumeIntegralInRange(1, 5), 1);
      default: return in_.ConsumeIntegral<std::int32_t>();
    }
  }
  Value Bytes() { return Value(ByteArray(in_.ConsumeIntegralInRange<std::size_t>(0, 6000))); }
  Hashtable Properties() {
    Hashtable t;
    if (in_.ConsumeBool()) t["map"] = in_.ConsumeBool() ? Value(Pick({"Garden", "Bulwix"})) : Value();
    if (in_.ConsumeBool()) t["hp"] = Value(in_.ConsumeIntegralInRange<std::int32_t>(0, 3));
    return t;
  }
  // Values fall on both sides of the caps: 5 players against 4, and 2147483647 ms against
  // time-to-live caps of 4000 and 5000.
  RoomOptions Options() {
    RoomOptions o;
    o.maxPlayers = in_.ConsumeIntegralInRange<std::uint8_t>(0, 5);
    o.isVisible = in_.ConsumeBool();
    o.isOpen = in_.ConsumeIntegralInRange(0, 3) != 0;
    o.customProperties = Properties();
    if (in_.ConsumeBool()) o.lobbyProperties = {"map"};
    o.playerTtlMs = std::array<std::int32_t, 4>{-1, 0, 1500, 2147483647}[in_.ConsumeIntegralInRange(0, 3)];
    o.emptyRoomTtlMs = std::array<std::int32_t, 3>{0, 2000, 2147483647}[in_.ConsumeIntegralInRange(0, 2)];
    o.cleanupCacheOnLeave = in_.ConsumeBool();
    return o;
  }

  FuzzedDataProvider& in_;
  CheckingLink link_;
  hw::SteppedClock clock_;
  // Must stay declared after link_ and clock_: members are built in declaration order, and the
  // constructor hands both to the server.
  RoomServer server_;
  std::array<ConnectionId, kPeers> ids_{};
  std::array<bool, kPeers> connected_{};
  ConnectionId nextId_ = 1;
};

}  // namespace

// A new Driver per input keeps runs independent. The step cap bounds the run time; with no bytes
// left, every draw would give its lowest value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Driver driver(in);
  for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) driver.Step();
  return 0;
}

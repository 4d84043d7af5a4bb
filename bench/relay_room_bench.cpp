// The room logic's cost where it used to grow with the whole room or server:
// players leaving a room of many objects and buffered calls, and random joins
// looking through many rooms of many properties. In-process, no transport.
#include <benchmark/benchmark.h>

#include "engine/core/Clock.h"
#include "net/protocol/MessageCodec.h"
#include "net/protocol/ViewIds.h"
#include "net/room/RoomServer.h"

namespace {

using namespace hw::net;

class NullLink final : public ServerLink {
 public:
  void Send(ConnectionId, std::span<const std::uint8_t>, Delivery) override {}
  void Close(ConnectionId, std::string_view) override {}
};

struct Bed {
  Bed() {
    RoomServerConfig config;
    config.applications = {ApplicationSettings{"app", {}, {}}};
    config.limits.messagesPerSecond = 1e9;
    config.limits.messageBurst = 1e9;
    config.limits.maxCachedBytesPerRoom = 256 * 1024 * 1024;
    config.limits.maxCachedBytesTotal = 256 * 1024 * 1024;
    config.limits.maxCachedEventsPerRoom = 50000;
    config.limits.maxRooms = 2000;
    config.limits.maxRoomsPerApplication = 2000;
    server = std::make_unique<RoomServer>(config, link, clock);
  }
  ConnectionId Connect(const std::string& user) {
    const ConnectionId id = next++;
    server->OnConnected(id, "bench");
    Send(id, ConnectMsg{"app", "1", "", user, "", user});
    return id;
  }
  void Send(ConnectionId id, const Message& m) { server->OnReceived(id, Encode(m), Delivery::Reliable); }

  NullLink link;
  hw::SteppedClock clock;
  std::unique_ptr<RoomServer> server;
  ConnectionId next = 1;
};

// Four players of a room leave, each with a quarter of the objects and a buffered call on each.
void BM_LeaversWithManyObjects(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    Bed bed;
    std::vector<ConnectionId> players;
    for (int p = 0; p < 5; ++p) players.push_back(bed.Connect("p" + std::to_string(p)));
    RoomOptions o;
    o.maxPlayers = 8;
    bed.Send(players[0], CreateRoomMsg{"r", o, {}});
    for (int p = 1; p < 5; ++p) bed.Send(players[p], JoinRoomMsg{"r", false, {}});
    for (int p = 1; p < 5; ++p) {
      for (int n = 1; n <= objects / 4; ++n) {
        const std::int32_t view = MakeViewId(p + 1, n);
        bed.Send(players[p], InstantiateMsg{0, 0, "Zombie", {view}, {}, {}, 0, {}, false});
        bed.Send(players[p], RpcMsg{0, view, "Grow", RpcTarget::AllBuffered, 0, {Value(1.0f)}});
      }
    }
    state.ResumeTiming();
    for (int p = 1; p < 5; ++p) bed.Send(players[p], LeaveRoomMsg{});
  }
  state.SetLabel("4 leavers, objects and buffered calls in total");
}
BENCHMARK(BM_LeaversWithManyObjects)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Random joins that match nothing, against rooms that each hold 200 properties.
void BM_RandomJoinAmongManyRooms(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  Bed bed;
  Hashtable many;
  for (int k = 0; k < 200; ++k) many["k" + std::to_string(k)] = Value(std::int32_t{k});
  for (int r = 0; r < rooms; ++r) {
    RoomOptions o;
    o.customProperties = many;
    bed.Send(bed.Connect("owner" + std::to_string(r)), CreateRoomMsg{"room" + std::to_string(r), o, {}});
  }
  Hashtable wanted = many;
  wanted["k199"] = Value(std::int32_t{-1});
  const ConnectionId seeker = bed.Connect("seeker");
  const auto request = Encode(JoinRandomRoomMsg{wanted, 0, {}});
  for (auto _ : state) bed.server->OnReceived(seeker, request, Delivery::Reliable);
}
BENCHMARK(BM_RandomJoinAmongManyRooms)->Arg(100)->Arg(999)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

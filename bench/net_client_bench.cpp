// Costs of the relay client's hot paths: dispatching a remote call by argument
// types, delivering a callback to the components of a busy scene, and one frame
// of a room of four clients whose master streams many moving objects through
// the in-process relay (against the same frame with streaming off).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "net/client/RelayClient.h"
#include "net/transport/InProcessRelay.h"
#include "net/views/NetworkView.h"
#include "net/views/TransformView.h"

namespace hw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Health : public Component {
 public:
  float health = 100.0f;
  // The view must already be on the object: GetComponent looks it up here, so the bench adds
  // NetworkView before Health.
  void Awake() override { GetComponent<NetworkView>()->RegisterRpc("TakeDamageRPC", this, &Health::TakeDamageRPC); }
  void TakeDamageRPC(float damage, Vector3, int) { health -= damage; }
};

class Listener : public Component, public RelayCallbacks {
 public:
  int heard = 0;
  // Delivery is counted rather than ignored, so the reported total shows whether the property
  // changes really arrived.
  void OnRoomPropertiesUpdate(const Properties&) override { ++heard; }
};

class Filler : public Component {};

void BM_RpcDispatch(benchmark::State& state) {
  World world;
  GameObject* g = world.CreateGameObject("zombie");
  auto* view = g->AddComponent<NetworkView>();
  g->AddComponent<Health>();
  // The values stand in the order of the handler's parameters: float, Vector3, int. They are built
  // once, outside the loop, so the timing covers the dispatch and not the making of the arguments.
  const std::vector<NetValue> args{5.0f, Vector3{1, 2, 3}, 7};
  const NetworkMessageInfo info{nullptr, view, 0.0};
  for (auto _ : state) benchmark::DoNotOptimize(view->Dispatch("TakeDamageRPC", args, info));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RpcDispatch);

/// A room property change heard by one listener among `objects` objects of six components each.
void BM_CallbackDelivery(benchmark::State& state) {
  World world;
  // With an argument of 100 this makes 600 Filler components, none of which listens to room
  // callbacks.
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* g = world.CreateGameObject("prop");
    for (int c = 0; c < 6; ++c) g->AddComponent<Filler>();
  }
  auto* listener = world.CreateGameObject("listener")->AddComponent<Listener>();
  RelayClient& client = world.Local<RelayClient>();
  // Offline mode comes before CreateRoom because this bench sets no transport factory for the
  // client.
  client.SetOfflineMode(true);
  client.CreateRoom("bench");
  const Properties change{{"GardenHP", NetValue(10.0f)}};
  for (auto _ : state) client.CurrentRoom()->SetCustomProperties(change);
  state.SetItemsProcessed(state.iterations());
  state.counters["heard"] = listener->heard;
}
BENCHMARK(BM_CallbackDelivery)->Arg(100)->Arg(1000);

/// One frame of four Worlds and the relay; the master owns `objects` moving TransformViews.
void BM_StreamingRoomFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const bool streaming = state.range(1) != 0;
  net::InProcessRelay relay;
  std::vector<std::unique_ptr<World>> worlds;
  for (int i = 0; i < 4; ++i) {
    WorldConfig cfg;
    // Seeds 1 to 4 give each world its own.
    cfg.seed = static_cast<std::uint64_t>(i + 1);
    worlds.push_back(std::make_unique<World>(cfg));
    World& w = *worlds.back();
    // All four worlds register the template under the name passed to InstantiateRoomObject below.
    // The flag is captured by value, so the stored function does not depend on this stack frame.
    w.RegisterTemplate("Mover", [streaming](GameObject& root) {
      root.AddComponent<NetworkView>()->Synchronization =
          streaming ? ViewSynchronization::Unreliable : ViewSynchronization::Off;
      root.AddComponent<TransformView>();
    });
    RelayClient& c = w.Local<RelayClient>();
    c.SetTransportFactory(relay.ClientFactory());
    c.settings.AppIdRealtime = "bench";
    c.AuthValues = AuthenticationValues{"bench" + std::to_string(i), ""};
  }
  // The relay advances by the same 1/60 s as the worlds, after all four have stepped.
  auto frame = [&] {
    for (auto& w : worlds) w->Step(kFrame);
    relay.Advance(kFrame);
  };
  // The limit of 600 frames, 10 simulated seconds, keeps a condition that never comes true from
  // hanging the bench.
  auto until = [&](auto done) {
    for (int f = 0; f < 600 && !done(); ++f) frame();
  };
  for (auto& w : worlds) w->Local<RelayClient>().ConnectUsingSettings();
  until([&] {
    for (auto& w : worlds) if (!w->Local<RelayClient>().IsConnectedAndReady()) return false;
    return true;
  });
  worlds[0]->Local<RelayClient>().CreateRoom("bench");
  // The others join by name, so the room has to exist before they ask.
  until([&] { return worlds[0]->Local<RelayClient>().InRoom(); });
  for (int i = 1; i < 4; ++i) worlds[static_cast<size_t>(i)]->Local<RelayClient>().JoinRoom("bench");
  until([&] {
    for (auto& w : worlds) if (!w->Local<RelayClient>().InRoom()) return false;
    return true;
  });
  std::vector<GameObject*> movers;
  for (int i = 0; i < objects; ++i)
    movers.push_back(worlds[0]->Local<RelayClient>().InstantiateRoomObject("Mover", {static_cast<float>(i), 0, 0},
                                                                           Quaternion::identity()));
  // One simulated second outside the timing, so the burst of spawning is not charged to the
  // measured frames.
  for (int f = 0; f < 60; ++f) frame();

  for (auto _ : state) {
    // 0.05 a frame is 3 units a second. Moving is timed in both variants, so their difference is
    // what streaming adds.
    for (GameObject* g : movers) g->transform()->SetPosition(g->transform()->position() + Vector3{0.05f, 0, 0});
    frame();
  }
  state.counters["objects"] = objects;
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The second argument switches streaming: 0 is the baseline, 1 the streamed room.
BENCHMARK(BM_StreamingRoomFrame)->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hw

BENCHMARK_MAIN();

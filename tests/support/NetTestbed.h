#pragma once
// Several Worlds, each with its relay client, around one in-process relay, all
// stepped in turn at 60 frames a second: every World's frame, then the relay's
// clock by the same time. Header-only, so only test programs that link the relay
// client need it.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/client/RelayClient.h"
#include "net/transport/InProcessRelay.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

class NetTestbed {
 public:
  explicit NetTestbed(std::uint64_t seed = 1) : relay_(seed), seed_(seed) {}
  /// A relay serving `config` instead of the in-process default.
  explicit NetTestbed(net::RoomServerConfig config, std::uint64_t seed = 1) : relay_(std::move(config), seed), seed_(seed) {}

  /// A new World whose client reaches the relay over a link with `conditions`.
  /// Its user id is `userId`, or "user<n>" when empty; its nickname "Player<n>".
  World& AddWorld(const std::string& userId = "", net::LinkConditions conditions = {}) {
    const int n = static_cast<int>(worlds_.size());
    worlds_.push_back(MakeWorld(seed_ + static_cast<std::uint64_t>(n), "client" + std::to_string(n)));
    World& w = *worlds_.back();
    RelayClient& c = w.Local<RelayClient>();
    c.SetTransportFactory(relay_.ClientFactory(conditions));
    c.settings.AppIdRealtime = "hedgewatch-test";
    c.AuthValues = AuthenticationValues{userId.empty() ? "user" + std::to_string(n) : userId, ""};
    c.SetNickName("Player" + std::to_string(n));
    for (auto& [name, build] : templates_) w.RegisterTemplate(name, build);
    for (auto& [name, build] : scenes_) w.RegisterScene(name, build);
    return w;
  }
  /// Adds `n` Worlds.
  void AddWorlds(int n) {
    for (int i = 0; i < n; ++i) AddWorld();
  }

  int size() const { return static_cast<int>(worlds_.size()); }
  World& world(int i) { return *worlds_.at(static_cast<size_t>(i)); }
  RelayClient& client(int i) { return world(i).Local<RelayClient>(); }
  net::InProcessRelay& relay() { return relay_; }

  /// A template every World knows, the ones added later included.
  void RegisterTemplate(const std::string& name, TemplateBuilder build) {
    templates_.emplace_back(name, build);
    for (auto& w : worlds_) w->RegisterTemplate(name, build);
  }
  void RegisterScene(const std::string& name, SceneBuilder build) {
    scenes_.emplace_back(name, build);
    for (auto& w : worlds_) w->RegisterScene(name, build);
  }

  /// One frame of every World in order, then the relay.
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      for (auto& w : worlds_) w->Step(kFrame);
      relay_.Advance(kFrame);
    }
  }
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }
  /// Steps until `done` holds, at most `maxFrames` frames; true when it held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  /// Connects client `i` and waits until it is connected and ready.
  bool Connect(int i) {
    if (!client(i).IsConnectedAndReady() && !client(i).ConnectUsingSettings()) return false;
    return StepUntil([&] { return client(i).IsConnectedAndReady(); });
  }
  bool ConnectAll() {
    for (int i = 0; i < size(); ++i) {
      if (!client(i).IsConnectedAndReady()) client(i).ConnectUsingSettings();
    }
    return StepUntil([&] {
      for (int i = 0; i < size(); ++i) {
        if (!client(i).IsConnectedAndReady()) return false;
      }
      return true;
    });
  }
  /// Client `i` creates `room`; waits until it is in it.
  bool CreateRoom(int i, const std::string& room, const RoomOptions& options = {}) {
    if (!client(i).CreateRoom(room, options)) return false;
    return StepUntil([&] { return client(i).InRoom(); });
  }
  /// Client `i` joins `room`; waits until it is in it.
  bool JoinRoom(int i, const std::string& room) {
    if (!client(i).JoinRoom(room)) return false;
    return StepUntil([&] { return client(i).InRoom(); });
  }
  /// Connects everybody; client 0 creates `room` and the others join in order.
  bool AllInRoom(const std::string& room = "room", const RoomOptions& options = {}) {
    if (!ConnectAll() || !CreateRoom(0, room, options)) return false;
    for (int i = 1; i < size(); ++i) {
      if (!JoinRoom(i, room)) return false;
    }
    // Let every join announcement reach everybody.
    return StepUntil([&] {
      for (int i = 0; i < size(); ++i) {
        if (client(i).PlayerList().size() != static_cast<size_t>(size())) return false;
      }
      return true;
    });
  }

 private:
  net::InProcessRelay relay_;
  std::uint64_t seed_;
  std::vector<std::unique_ptr<World>> worlds_;
  std::vector<std::pair<std::string, TemplateBuilder>> templates_;
  std::vector<std::pair<std::string, SceneBuilder>> scenes_;
};

}  // namespace hw::test

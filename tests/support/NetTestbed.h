#pragma once
// Several Worlds, each with its relay client, around one in-process relay, all
// stepped in turn at 60 frames a second: every World's frame, then the relay's
// clock by the same time. Header-only, so only test programs that link the relay
// client need it.
#include <functional>
#include <cmath>
#include <memory>
#include <optional>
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

  /// The link of every World added later without conditions of its own.
  void SetLink(net::LinkConditions conditions) { link_ = conditions; }
  const net::LinkConditions& link() const { return link_; }

  /// A new World whose client reaches the relay over a link with `conditions`
  /// (the testbed's link when none). Its user id is `userId`, or "user<n>" when
  /// empty; its nickname "Player<n>".
  World& AddWorld(const std::string& userId = "", std::optional<net::LinkConditions> linkConditions = std::nullopt) {
    const net::LinkConditions conditions = linkConditions.value_or(link_);
    const int n = static_cast<int>(worlds_.size());
    worlds_.push_back(MakeWorld(seed_ + static_cast<std::uint64_t>(n), "client" + std::to_string(n)));
    World& w = *worlds_.back();
    RelayClient& c = w.Local<RelayClient>();
    links_.push_back(0);
    // Each connection gets a new link; the newest is the one SetLinkOf changes.
    c.SetTransportFactory([this, n, conditions] {
      auto transport = relay_.CreateClient(conditions);
      links_[static_cast<size_t>(n)] = relay_.network().lastLink();
      return transport;
    });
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
  /// Changes the link of World `i`'s current connection from now on, as when its
  /// network slows down mid-match; messages already in flight keep their time.
  void SetLinkOf(int i, net::LinkConditions conditions) {
    relay_.network().SetConditions(links_.at(static_cast<size_t>(i)), conditions);
  }

  /// Frames a call needs, at the slowest, to reach the master through the relay
  /// and the master's answer to reach everybody (four trips over the testbed's
  /// link), plus a few for the calls each side makes on the next frame.
  int SettleFrames() const {
    const double trip = link_.latency + link_.jitter;
    return 5 + static_cast<int>(std::ceil(4.0 * trip / kFrame));
  }
  /// Steps until whatever was sent has been answered everywhere.
  void Settle() { Step(SettleFrames()); }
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
  net::LinkConditions link_;
  std::vector<net::ConnectionId> links_;  ///< Of each World's current connection.
  std::vector<std::unique_ptr<World>> worlds_;
  std::vector<std::pair<std::string, TemplateBuilder>> templates_;
  std::vector<std::pair<std::string, SceneBuilder>> scenes_;
};

}  // namespace hw::test

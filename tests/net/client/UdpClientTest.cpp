// The same relay client over UDP: the relay server on a free loopback port,
// served between the Worlds' frames in this thread, and two Worlds that meet in
// a room, share an object, call each other and stream a pose.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "net/server/RelayServer.h"
#include "net/transport/EnetClientTransport.h"
#include "net/views/TransformView.h"
#include "tests/net/client/ClientTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Registered in both Worlds under "Hero", so the owner's object and its copy get the same
// components. The pose goes through TransformView over an unreliable stream, while received calls
// are recorded in CallLog for the test to compare.
void BuildHero(GameObject& root) {
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Unreliable;
  root.AddComponent<CallLog>();
  root.AddComponent<TransformView>();
}

class UdpClientTest : public ::testing::Test {
 protected:
  // The server has to start before the Worlds are made, because its real port is known only
  // afterwards and goes into each client's transport factory.
  void SetUp() override {
    net::RelaySettings settings;
    settings.port = 0;
    settings.room.applications = {net::ApplicationSettings{"hw-udp-test", {}, {}}};
    // A failed start ends SetUp here, before the result is dereferenced.
    auto started = net::RelayServer::Start(settings);
    ASSERT_TRUE(started.ok()) << started.error();
    server = std::move(*started);
    for (int i = 0; i < 2; ++i) {
      worlds.push_back(MakeWorld(static_cast<std::uint64_t>(i + 1), "udp" + std::to_string(i)));
      World& w = *worlds.back();
      w.RegisterTemplate("Hero", BuildHero);
      RelayClient& c = w.Local<RelayClient>();
      c.SetTransportFactory(net::EnetClientTransport::Factory({"127.0.0.1", server->port(), 2000}));
      // Must equal the application id given to the server's settings above, the one application it
      // is told about.
      c.settings.AppIdRealtime = "hw-udp-test";
      c.AuthValues = AuthenticationValues{"udp-user" + std::to_string(i), ""};
    }
  }
  RelayClient& client(int i) { return worlds[static_cast<size_t>(i)]->Local<RelayClient>(); }
  /// Frames of both Worlds with the server served in between; at most about ten seconds.
  bool StepUntil(const std::function<bool()>& done) {
    // 5000 rounds with up to 2 ms of serving each give the ten seconds. The condition is checked
    // before a round, so one that already holds costs no frame.
    for (int f = 0; f < 5000; ++f) {
      if (done()) return true;
      for (auto& w : worlds) w->Step(kFrame);
      server->RunOnce(2);
    }
    // The last round may have fulfilled the condition after its check at the top of the loop.
    return done();
  }
  void StepFrames(int n) {
    for (int f = 0; f < n; ++f) {
      for (auto& w : worlds) w->Step(kFrame);
      server->RunOnce(2);
    }
  }

  // Declared before the Worlds so that it is destroyed after them: the clients go away while their
  // server still exists.
  std::unique_ptr<net::RelayServer> server;
  std::vector<std::unique_ptr<World>> worlds;
};

TEST_F(UdpClientTest, TwoWorldsMeetCallEachOtherAndStreamOverUdp) {
  // A true result only means the attempt began; the connection completes in the frames that
  // StepUntil runs.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(client(i).ConnectUsingSettings());
  ASSERT_TRUE(StepUntil([&] { return client(0).IsConnectedAndReady() && client(1).IsConnectedAndReady(); }));
  EXPECT_EQ(client(0).CloudRegion(), "eu");

  ASSERT_TRUE(client(0).CreateRoom("udp-room", RoomOptions{.MaxPlayers = 4}));
  ASSERT_TRUE(StepUntil([&] { return client(0).InRoom(); }));
  ASSERT_TRUE(client(1).JoinRoom("udp-room"));
  // The joiner's own entry and the master's news of it are separate messages, so both sides are
  // waited for.
  ASSERT_TRUE(StepUntil([&] { return client(1).InRoom() && client(0).PlayerList().size() == 2; }));
  EXPECT_TRUE(client(0).IsMasterClient());
  EXPECT_FALSE(client(1).IsMasterClient());

  GameObject* hero = client(1).Instantiate("Hero", {1, 0, 0}, Quaternion::identity());
  ASSERT_NE(hero, nullptr);
  // The same view id names the object in both Worlds, which is how client 0 finds its copy.
  const int id = hero->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(StepUntil([&] { return client(0).GetView(id) != nullptr; }));
  EXPECT_FALSE(client(0).GetView(id)->IsMine());

  // The first call goes to the master alone and the second to everyone, so the master logs 1 then
  // 2 while the caller's own hero logs just 2.
  hero->GetComponent<NetworkView>()->RPC("Seq_RPC", RpcTarget::MasterClient, 1);
  hero->GetComponent<NetworkView>()->RPC("Seq_RPC", RpcTarget::All, 2);
  CallLog* onMaster = client(0).GetView(id)->GetComponent<CallLog>();
  ASSERT_TRUE(StepUntil([&] { return onMaster->calls.size() == 2; }));
  EXPECT_EQ(onMaster->calls, (std::vector<std::string>{"Seq 1", "Seq 2"}));
  EXPECT_EQ(hero->GetComponent<CallLog>()->calls, (std::vector<std::string>{"Seq 2"}));

  hero->transform()->SetPosition({5, 0, 2});
  Transform* copy = client(0).GetView(id)->transform();
  // The pose arrives with a later stream, so the test waits for it and allows a millimetre-sized
  // difference instead of exact equality.
  ASSERT_TRUE(StepUntil([&] { return Vector3::Distance(copy->position(), {5, 0, 2}) < 1e-3f; }));

  // The copy in client 0's World is removed by this, so the pointers onMaster and copy must not be
  // used afterwards.
  client(1).Disconnect();
  ASSERT_TRUE(StepUntil([&] { return client(0).GetView(id) == nullptr; })) << "the leaver's hero goes with it";
}

}  // namespace
}  // namespace hw::test

// Starts the real hedgewatch-relay on a free loopback port and plays a short
// match over UDP with three clients.
#include "net/protocol/ViewIds.h"
#include "tests/net/server/RelayProcessKit.h"

namespace hw::net::test {
namespace {

TEST(RelayProcess, ThreeClientsPlayAndTheMasterPassesWhenOneVanishes) {
  RelayProcess relay({"--port", "0", "--app-id", "hw-test", "--game-version", "1.0", "--metrics-interval", "1",
                      "--peer-timeout-ms", "1000"});
  const std::uint16_t port = relay.WaitForPort();
  ASSERT_NE(port, 0) << relay.RestOfOutput();

  UdpTestClient a(port, "a"), b(port, "b"), c(port, "c");
  ASSERT_TRUE(a.Connect());
  ASSERT_TRUE(b.Connect());
  ASSERT_TRUE(c.Connect());
  ASSERT_EQ(a.JoinOrCreate("match"), 1);
  ASSERT_EQ(b.JoinOrCreate("match"), 2);
  ASSERT_EQ(c.JoinOrCreate("match"), 3);

  // Calls and properties cross the real relay.
  b.Send(RpcMsg{0, 5, "TakeDamageRPC", RpcTarget::MasterClient, 0, {Value(12.5f), Value(std::int32_t{-1})}});
  auto hit = a.WaitFor<RpcMsg>();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->sender, 2);
  EXPECT_EQ(hit->args.at(0), Value(12.5f));
  a.Send(SetRoomPropertiesMsg{{{"GardenHP", Value(90.0f)}}, {}});
  auto changed = c.WaitFor<RoomPropertiesChangedMsg>();
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->properties.at("GardenHP"), Value(90.0f));
  a.Send(InstantiateMsg{0, 0, "ShambletZombie", {MakeViewId(1, 1)}, {}, {}, 0, {}, true});
  ASSERT_TRUE(c.WaitFor<InstantiateMsg>());

  // The master vanishes without a goodbye; the relay notices by its timeout.
  a.Abandon();
  // Both are polled while they wait: one left unpolled for the relay's timeout would count as gone too.
  std::optional<MasterClientSwitchedMsg> switched[2];
  const auto deadline = Clock::now() + kPatience;
  while ((!switched[0] || !switched[1]) && Clock::now() < deadline) {
    if (!switched[0]) switched[0] = b.WaitFor<MasterClientSwitchedMsg>(std::chrono::milliseconds(5));
    if (!switched[1]) switched[1] = c.WaitFor<MasterClientSwitchedMsg>(std::chrono::milliseconds(5));
  }
  for (const auto& s : switched) {
    ASSERT_TRUE(s);
    EXPECT_EQ(s->newMaster, 2);
    EXPECT_EQ(s->previousMaster, 1);
  }
  // The new master acts for the room object the old one made.
  b.Send(DestroyMsg{MakeViewId(1, 1)});
  auto destroyed = c.WaitFor<DestroyedMsg>();
  ASSERT_TRUE(destroyed);
  EXPECT_EQ(destroyed->sender, 2);

  EXPECT_EQ(relay.Stop(SIGTERM), 0);
  const std::string output = relay.RestOfOutput();
  EXPECT_NE(output.find("messages in"), std::string::npos) << output;
  EXPECT_NE(output.find("shutting down"), std::string::npos) << output;
}

TEST(RelayProcess, StopsCleanlyOnInterruptAndRefusesBadSettings) {
  RelayProcess relay({"--port", "0", "--app-id", "hw-test"});
  ASSERT_NE(relay.WaitForPort(), 0);
  EXPECT_EQ(relay.Stop(SIGINT), 0);

  RelayProcess bad({"--port", "0", "--max-players", "0"});
  EXPECT_EQ(bad.WaitExit(), 2);
  EXPECT_NE(bad.RestOfOutput().find("max players per room must be 1 to"), std::string::npos);
}

}  // namespace
}  // namespace hw::net::test

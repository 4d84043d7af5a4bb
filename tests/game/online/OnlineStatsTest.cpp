/*
 * Runs ten clients against a test relay and reads the counter's line in the one world that carries
 * it: before connecting, once the numbers have arrived, and after a disconnect. World 9 is that
 * observer. It joins no room, so it is itself one of the six counted in menus.
 */
#include "game/online/OnlineStats.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "net/client/RelayClient.h"
#include "tests/support/NetTestbed.h"

namespace hw {
namespace {

using test::NetTestbed;

// Ten players on the relay, four of them in rooms: 10 online, 4 in matches, 6 in menus.
TEST(OnlineStatsTest, CountsPlayersOnlineInMatchesAndInMenus) {
  NetTestbed net;
  net.AddWorlds(10);
  World& observer = net.world(9);
  Text* text = observer.CreateGameObject("Stats")->AddComponent<Text>();
  text->SetText("");
  auto* stats = text->gameObject()->AddComponent<OnlineStats>();
  stats->statsText = text;
  observer.Step(test::kFrame);
  EXPECT_EQ(text->text, "Подключение к статистике...");

  ASSERT_TRUE(net.ConnectAll());
  ASSERT_TRUE(net.CreateRoom(0, "a"));
  ASSERT_TRUE(net.JoinRoom(1, "a"));
  ASSERT_TRUE(net.CreateRoom(2, "b"));
  ASSERT_TRUE(net.JoinRoom(3, "b"));
  ASSERT_TRUE(net.StepUntil([&] { return net.client(9).InLobby(); })) << "joins the lobby once connected";
  net.StepSeconds(3.0f);
  EXPECT_EQ(text->text, "Онлайн: 10\nВ бою: 4\nВ меню: 6");

  // Once the client is offline the old numbers must not stay on screen.
  net.client(9).Disconnect();
  net.StepSeconds(2.0f);
  EXPECT_EQ(text->text, "Подключение к статистике...");
}

}  // namespace
}  // namespace hw

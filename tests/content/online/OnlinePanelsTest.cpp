// The menu's online panels in the real "MenuScene": the region line, the
// player counts and matchmaking come up with it and work over a relay; the
// watchdog's window outlives the scene.
#include "content/online/OnlinePanels.h"

#include <gtest/gtest.h>

#include "content/menu/MenuScene.h"
#include "engine/core/World.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "game/online/MatchmakingManager.h"
#include "game/online/ReconnectAndJoin.h"
#include "net/client/RelayClient.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

// Runs the real menu scene against a relay inside the test and follows a player from connecting,
// through the region line and player counts, to a found match. The panels and the watchdog are
// added before the scene loads, and results that come over the network are waited for by stepping
// the testbed. The second test needs no relay: it checks only which region answers for which code.
TEST(OnlinePanelsTest, MenuShowsRegionCountsAndMatchmakingThatFindsARoom) {
  NetTestbed net;
  World& w = net.AddWorld();
  // Fixes the reachability, so the result does not depend on the network of the machine running
  // the test.
  w.Local<NetworkReachability>().SetOverride(NetworkReachabilityState::ReachableViaLocalAreaNetwork);
  RegisterMenuScene(w);
  // Empty scenes stand for the maps: a match can load one by name without its content being built.
  for (const char* map : {"Garden", "VorgashEstate", "BulwixHills"}) w.RegisterScene(map, [](World&) {});
  AddOnlinePanels(w);
  ReconnectAndJoin& watchdog = AddConnectionWatchdog(w);
  EXPECT_EQ(&AddConnectionWatchdog(w), &watchdog) << "one watchdog a run";
  ASSERT_TRUE(w.LoadSceneNow("MenuScene"));

  for (const char* name : {kRegionLineName, kOnlineStatsName, kMatchmakingName, kMatchStatusName}) {
    EXPECT_NE(w.FindIncludingInactive(name), nullptr) << name;
  }
  auto* dropdown = w.FindIncludingInactive(kMapDropdownName)->GetComponent<Dropdown>();
  // "Any" plus the three maps registered above.
  ASSERT_EQ(dropdown->options.size(), 4u);
  EXPECT_EQ(dropdown->options[0].text, "Any");
  Text* region = w.FindIncludingInactive(kRegionLineName)->GetComponent<Text>();
  Text* stats = w.FindIncludingInactive(kOnlineStatsName)->GetComponent<Text>();
  // The region line's manager connects with the menu.
  ASSERT_TRUE(net.StepUntil([&] { return net.client(0).IsConnectedAndReady() && net.client(0).InLobby(); }));
  net.StepSeconds(3.0f);
  EXPECT_NE(region->text.find("Регион: EU"), std::string::npos) << region->text;
  // The only client is still in the menu, so the total of 1 is 0 in battle plus 1 in the menu.
  EXPECT_EQ(stats->text, "Онлайн: 1\nВ бою: 0\nВ меню: 1");

  GameObject* find = w.FindIncludingInactive(kFindMatchButtonName);
  GameObject* cancel = w.FindIncludingInactive(kCancelMatchButtonName);
  EXPECT_TRUE(find->activeSelf());
  EXPECT_FALSE(cancel->activeSelf());
  // Option 0 is "Any", so 3 is the third map, and the scene waited for below must be BulwixHills.
  dropdown->SetValue(3);
  find->GetComponent<Button>()->onClick.Invoke();
  EXPECT_TRUE(cancel->activeSelf());
  ASSERT_TRUE(net.StepUntil([&] { return w.activeSceneName() == "BulwixHills"; }));
  EXPECT_TRUE(net.client(0).InRoom());
  // The recovery window is the run's, not the menu's.
  ASSERT_TRUE(watchdog.recoveryWindow);
  EXPECT_FALSE(watchdog.recoveryWindow->activeSelf());
}

TEST(OnlinePanelsTest, StartOnlinePlayPointsEveryRegionWithoutARelayAtTheDefaultOne) {
  auto w = MakeWorld();
  // Only "us" gets an address, so "asia" has to fall back to the default entry, while "US" must
  // still find "us" whatever its case.
  StartOnlinePlay(*w, {{"us", *ParseRelayAddress("10.1.2.3:6000")}});
  const RelayRegions& regions = w->Local<RelayRegions>();
  ASSERT_NE(regions.For("asia"), nullptr);
  EXPECT_EQ(regions.For("asia")->code, kDefaultRelayKey);
  EXPECT_EQ(regions.For("US")->code, "us");
  EXPECT_NE(w->Instance<ReconnectAndJoin>(), nullptr);
}

}  // namespace
}  // namespace hw::test

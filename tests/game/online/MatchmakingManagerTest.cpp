/*
 * Runs several game clients in one process, each a World with its own relay client on a
 * NetTestbed, and checks what the matchmaking panel does to rooms, scenes, log and status text.
 * AddMatchmaking builds the panel, and the fixture's AddPlayer wraps it by loading the menu first
 * and connecting last. Tests that need a seed, a link or a room list of their own make a separate
 * testbed. Starting a search only sends a request, so results are awaited with StepUntil before
 * anything about the room is read.
 */
#include "game/online/MatchmakingManager.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/World.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "tests/support/NetTestbed.h"

namespace hw {
namespace {

using test::NetTestbed;

// The order matters: entry 0 of the dropdown is "Any" and entry i + 1 is kMaps[i], so SetValue(2)
// picks VorgashEstate. The manager's default map list is expected to have the same order.
const char* const kMaps[] = {"Garden", "VorgashEstate", "BulwixHills"};

// Plain pointers to objects owned by the World. They are good only while the menu scene is up, so
// a test that lets a map load must not read them afterwards.
struct Menu {
  MatchmakingManager* manager = nullptr;
  Text* status = nullptr;
  Dropdown* dropdown = nullptr;
  GameObject* start = nullptr;
  GameObject* cancel = nullptr;
};

/// The matchmaking panel as the menu has it, in a menu scene of its own.
Menu AddMatchmaking(World& w) {
  Menu m;
  GameObject* root = w.CreateGameObject("Matchmaking");
  m.status = w.CreateGameObject("Status", root->transform())->AddComponent<Text>();
  m.dropdown = w.CreateGameObject("MapDropdown", root->transform())->AddComponent<Dropdown>();
  m.start = w.CreateGameObject("Start", root->transform());
  m.cancel = w.CreateGameObject("Cancel", root->transform());
  m.manager = root->AddComponent<MatchmakingManager>();
  m.manager->statusText = m.status;
  m.manager->mapDropdown = m.dropdown;
  m.manager->startButton = m.start;
  m.manager->cancelButton = m.cancel;
  // Comes after the assignments because it fills the dropdown set just above. A test that changes
  // availableMaps has to call it again, or the entries no longer match the list.
  m.manager->FillDropdown();
  return m;
}

class MatchmakingTest : public ::testing::Test {
 protected:
  explicit MatchmakingTest(std::uint64_t seed = 1) : net_(seed) {
    net_.RegisterScene("MenuScene", [](World&) {});
    for (const char* map : kMaps) net_.RegisterScene(map, [](World&) {});
  }
  /// A connected client in the menu with the matchmaking panel.
  Menu AddPlayer() {
    World& w = net_.AddWorld();
    w.LoadSceneNow("MenuScene");
    Menu m = AddMatchmaking(w);
    // The newest World has the last index. EXPECT is used because gtest's ASSERT macros need a
    // function returning void.
    EXPECT_TRUE(net_.Connect(net_.size() - 1));
    return m;
  }
  // Gives an empty string both for no room and for a room without a map. A map property that is
  // there must hold a string, as the result of get_if is dereferenced unchecked.
  std::string RoomMap(int i) {
    const Room* room = net_.client(i).CurrentRoom();
    if (!room) return "";
    auto it = room->CustomProperties().find(MatchmakingManager::kMapKey);
    return it == room->CustomProperties().end() ? "" : *it->second.get_if<std::string>();
  }
  NetTestbed net_;
};

TEST_F(MatchmakingTest, DropdownListsAnyThenTheMaps) {
  Menu m = AddPlayer();
  ASSERT_EQ(m.dropdown->options.size(), 4u);
  EXPECT_EQ(m.dropdown->options[0].text, "Any");
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(m.dropdown->options[i + 1].text, kMaps[i]);
  net_.Step();
  EXPECT_TRUE(m.start->activeSelf());
  EXPECT_FALSE(m.cancel->activeSelf());
  EXPECT_TRUE(net_.client(0).AutomaticallySyncScene);
}

TEST_F(MatchmakingTest, NoOpenRoomCreatesOneOnTheChosenMapAndTheMasterLoadsIt) {
  Menu m = AddPlayer();
  m.dropdown->SetValue(2);
  m.manager->StartMatchmaking();
  EXPECT_EQ(m.status->text, "Подключение...");
  EXPECT_FALSE(m.start->activeSelf());
  EXPECT_TRUE(m.cancel->activeSelf());
  ASSERT_TRUE(net_.StepUntil([&] { return net_.client(0).InRoom(); }));
  // The map's scene has replaced the menu (and the panel) by now; the trace tells what was asked.
  EXPECT_EQ(net_.world(0).Local<MatchTrace>().Named("matchmaking").at(0)["map"], "VorgashEstate");
  EXPECT_EQ(RoomMap(0), "VorgashEstate");
  const Room& room = *net_.client(0).CurrentRoom();
  EXPECT_EQ(room.MaxPlayers(), 4);
  EXPECT_EQ(room.PlayerTtl(), 0);
  EXPECT_EQ(room.EmptyRoomTtl(), 1000);
  net_.Step(2);
  EXPECT_EQ(net_.world(0).activeSceneName(), "VorgashEstate");
}

// Entry 2 asks for VorgashEstate rooms only; entry 0 takes any open room.
TEST_F(MatchmakingTest, FilterFindsOnlyRoomsOfTheChosenMap) {
  struct Case {
    // Dropdown entry the searcher picks. Entry 3 has no open room to match, so that searcher has
    // to create one.
    int entry;
    const char* joined;  ///< Map of the room the searcher ends in.
  } cases[] = {{2, "VorgashEstate"}, {0, "Garden"}, {3, "BulwixHills"}};
  for (const Case& c : cases) {
    // Each case gets a fresh testbed, so a room left by one searcher cannot be found by the next.
    NetTestbed net;
    net.RegisterScene("MenuScene", [](World&) {});
    for (const char* map : kMaps) net.RegisterScene(map, [](World&) {});
    std::vector<Menu> menus;
    // The Garden room is the oldest, so "any" finds it first.
    for (int entry : {1, 2}) {
      World& w = net.AddWorld();
      w.LoadSceneNow("MenuScene");
      menus.push_back(AddMatchmaking(w));
      ASSERT_TRUE(net.Connect(net.size() - 1));
      menus.back().dropdown->SetValue(entry);
      menus.back().manager->StartMatchmaking();
      // Waiting here before the next player is added fixes the age of the rooms. The second player
      // asks for entry 2, which rules out the Garden room and makes it open its own.
      ASSERT_TRUE(net.StepUntil([&] { return net.client(net.size() - 1).InRoom(); }));
    }
    World& w = net.AddWorld();
    w.LoadSceneNow("MenuScene");
    Menu searcher = AddMatchmaking(w);
    ASSERT_TRUE(net.Connect(2));
    searcher.dropdown->SetValue(c.entry);
    searcher.manager->StartMatchmaking();
    ASSERT_TRUE(net.StepUntil([&] { return net.client(2).InRoom(); })) << c.entry;
    // Gives the master's synchronised load time to reach the searcher before its scene is checked.
    net.Settle();
    const Room* room = net.client(2).CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(*room->CustomProperties().at("map").get_if<std::string>(), c.joined) << c.entry;
    // A joiner never loads the map itself: it follows the master's synchronised load.
    EXPECT_EQ(w.activeSceneName(), c.joined) << c.entry;
    // Only the searcher for BulwixHills made its own room; in the other two cases the room's
    // creator is master.
    EXPECT_EQ(net.client(2).IsMasterClient(), c.entry == 3) << c.entry;
  }
}

TEST_F(MatchmakingTest, NothingHappensWhileNotConnected) {
  World& w = net_.AddWorld();
  w.LoadSceneNow("MenuScene");
  Menu m = AddMatchmaking(w);
  // A marker text set before the first frame, so a status written by either that frame or the
  // refused start would show.
  m.status->SetText("before");
  net_.Step();
  m.manager->StartMatchmaking();
  EXPECT_EQ(m.status->text, "before");
  EXPECT_TRUE(m.start->activeSelf());
  EXPECT_FALSE(m.manager->searching());
}

// Whatever the relay answers to a join sent before the cancel, the player ends
// in no room, as the interface says.
TEST_F(MatchmakingTest, CancelRacingASentJoinLeavesThePlayerInNoRoom) {
  // The two rounds give the join its two possible answers: a room is found, which must be left
  // again, or none is found, which must not lead to creating one.
  for (bool roomOpen : {true, false}) {
    NetTestbed net;
    net.SetLink({0.05, 0.0, 0.0});
    net.RegisterScene("MenuScene", [](World&) {});
    for (const char* map : kMaps) net.RegisterScene(map, [](World&) {});
    if (roomOpen) {
      net.AddWorld();
      ASSERT_TRUE(net.Connect(0));
      RoomOptions o;
      o.CustomRoomProperties["map"] = ToNetValue(std::string("Garden"));
      ASSERT_TRUE(net.CreateRoom(0, "open", o));
    }
    World& w = net.AddWorld();
    // Index 1 when a host holds the open room, 0 when this client is alone.
    const int me = net.size() - 1;
    w.LoadSceneNow("MenuScene");
    Menu m = AddMatchmaking(w);
    ASSERT_TRUE(net.Connect(me));
    m.manager->StartMatchmaking();
    // One step only: the cancel has to fall between sending the join and getting its answer, or
    // there is no race to test.
    net.Step();
    m.manager->CancelMatchmaking();
    EXPECT_EQ(m.status->text, "Готов");
    EXPECT_TRUE(m.start->activeSelf());
    EXPECT_FALSE(m.cancel->activeSelf());
    // Long enough for the late answer to arrive and be dealt with; the checks below would prove
    // nothing if made sooner.
    net.StepSeconds(1.5f);
    EXPECT_FALSE(net.client(me).InRoom()) << roomOpen;
    EXPECT_EQ(m.status->text, "Готов") << roomOpen;
    EXPECT_EQ(net.relay().server().roomCount(), roomOpen ? 1 : 0) << "no room made after the cancel";
    if (roomOpen) {
      // The host is alone again, so the canceller does not linger in its room as a member.
      EXPECT_EQ(net.client(0).PlayerList().size(), 1u);
    }
    // Matchmaking works again afterwards.
    m.manager->StartMatchmaking();
    EXPECT_TRUE(net.StepUntil([&] { return net.client(me).InRoom(); })) << roomOpen;
  }
}

TEST_F(MatchmakingTest, MapWithoutASceneIsNotLoaded) {
  Menu m = AddPlayer();
  // "Nowhere" has no registered scene. Being master is asserted first, so that the missing load
  // cannot be put down to the client being a mere joiner.
  m.manager->availableMaps = {"Nowhere", "Garden"};
  m.manager->FillDropdown();
  m.dropdown->SetValue(1);
  m.manager->StartMatchmaking();
  ASSERT_TRUE(net_.StepUntil([&] { return net_.client(0).InRoom(); }));
  ASSERT_TRUE(net_.client(0).IsMasterClient());
  net_.Step(3);
  EXPECT_EQ(net_.world(0).activeSceneName(), "MenuScene");
  EXPECT_TRUE(net_.world(0).log().Contains("неизвестную карту"));
}

// "Any" with no open room: each of the three maps with equal chance, drawn from
// the World's generator, so a seed always makes the same map.
TEST(MatchmakingAnyMapTest, NewRoomsSpreadEvenlyOverTheThreeMaps) {
  std::map<std::string, int> made;
  constexpr int kSeeds = 240;
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    std::string first;
    // Seeds 1 to 3 run twice to compare the maps, and only the first run of a seed is counted, so
    // the tally stays at 240.
    for (int run = 0; run < (seed <= 3 ? 2 : 1); ++run) {
      NetTestbed net(seed);
      World& w = net.AddWorld();
      Menu m = AddMatchmaking(w);
      ASSERT_TRUE(net.Connect(0));
      m.manager->StartMatchmaking();
      ASSERT_TRUE(net.StepUntil([&] { return net.client(0).InRoom(); }));
      const std::string map = *net.client(0).CurrentRoom()->CustomProperties().at("map").get_if<std::string>();
      if (run == 0) {
        first = map;
        ++made[map];
      } else {
        EXPECT_EQ(map, first) << "seed " << seed;
      }
    }
  }
  // Must come before the loop, because made[map] would quietly add a missing map with a count of
  // 0. It also catches a fourth name.
  ASSERT_EQ(made.size(), 3u);
  for (const char* map : kMaps) {
    // Binomial(240, 1/3): mean 80, sd 7.3; 50..110 is over four sd either way.
    EXPECT_GT(made[map], 50) << map;
    EXPECT_LT(made[map], 110) << map;
  }
}

}  // namespace
}  // namespace hw

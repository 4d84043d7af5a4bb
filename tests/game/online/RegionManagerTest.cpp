/*
 * Checks how the client picks a relay and an application id, and how it gets in once picked. The
 * stored region preference is the shared state: the manager reads it when it starts, ChangeRegion
 * and ResetToAutoRegion rewrite it, and the text line tells the player what is going on. Most
 * tests use the testbed's single relay and look at the id used; one sets up two relays with
 * different delays to see which is really connected to. The rest cover the player's identity, as
 * guest or with a backend token, and the parsing of relay addresses.
 */
#include "game/online/RegionManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/client/RelayRegions.h"
#include "tests/support/NetTestbed.h"

namespace hw {
namespace {

using test::NetTestbed;

struct Menu {
  RegionManager* manager = nullptr;
  Text* line = nullptr;
};

// Puts the manager and its text on one object. Preferences have to be written before the world is
// stepped, since the manager acts on them in its first frame.
Menu AddRegionManager(World& w) {
  GameObject* g = w.CreateGameObject("RegionInfo");
  Menu m;
  m.line = g->AddComponent<Text>();
  m.manager = g->AddComponent<RegionManager>();
  m.manager->regionInfoText = m.line;
  return m;
}

TEST(RegionManagerTest, RegionCodeSelectsTheApplicationId) {
  NetTestbed net;
  World& w = net.AddWorld();
  RegionManager* manager = AddRegionManager(w).manager;
  // Codes match in any case, as "EU" and "Us" show. A code without an id of its own, such as
  // "asia", and an empty one both fall back to the default id.
  struct Case {
    const char* code;
    std::string appId;
  } cases[] = {{"eu", manager->appIdEU}, {"EU", manager->appIdEU}, {"Us", manager->appIdUS},
               {"ru", manager->appIdRU}, {"asia", manager->defaultAppId}, {"", manager->defaultAppId}};
  for (const Case& c : cases) EXPECT_EQ(manager->GetAppIdForRegion(c.code), c.appId) << c.code;
}

TEST(RegionManagerTest, StoredRegionConnectsWithItsIdAndShowsItInCapitals) {
  struct Case {
    const char* stored;
    const char* appId;
    const char* connecting;
  } cases[] = {{"EU", "hedgewatch-eu", "Подключение к EU..."},
               {"asia", "hedgewatch", "Подключение к ASIA..."},
               {"", "hedgewatch", "Подключение к лучшему региону..."}};
  for (const Case& c : cases) {
    NetTestbed net;
    World& w = net.AddWorld();
    // Stored before the manager exists, as a choice from an earlier run would be.
    w.prefs().SetString(RegionManager::REGION_PREF_KEY, c.stored);
    Menu m = AddRegionManager(w);
    w.Step(test::kFrame);
    EXPECT_EQ(m.line->text, c.connecting) << c.stored;
    ASSERT_TRUE(net.StepUntil([&] { return net.client(0).IsConnectedAndReady(); })) << c.stored;
    EXPECT_EQ(net.client(0).settings.AppIdRealtime, c.appId) << c.stored;
    // The region is expressed through the application id alone; FixedRegion stays empty even when
    // "EU" is stored.
    EXPECT_EQ(net.client(0).settings.FixedRegion, "");
    const auto connected = w.Local<MatchTrace>().Named("connected");
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0]["app"], c.appId);
    // The record holds the region that the connection reports, not the stored code. The testbed's
    // relay is "eu" in all three cases, also when "asia" was asked for.
    EXPECT_EQ(connected[0]["region"], "eu");
  }
}

TEST(RegionManagerTest, LineShowsRegionAndPingColouredAtItsBounds) {
  // Pairs on either side of each bound: 99 is still green and 100 already yellow, 199 is still
  // yellow and 200 already red.
  struct Case {
    int ping;
    const char* color;
  } cases[] = {{0, "green"}, {99, "green"}, {100, "yellow"}, {199, "yellow"}, {200, "red"}, {950, "red"}};
  for (const Case& c : cases) EXPECT_STREQ(RegionManager::PingColor(c.ping), c.color) << c.ping;

  NetTestbed net;
  // A delay of 0.05 s each way gives a round trip of 100 ms or a little more, just inside yellow.
  net.SetLink({0.05, 0.0, 0.0});
  World& w = net.AddWorld();
  Menu m = AddRegionManager(w);
  ASSERT_TRUE(net.StepUntil([&] { return net.client(0).IsConnectedAndReady(); }));
  net.StepSeconds(4.5f);  // Pings measured and the line refreshed every two seconds.
  const int ping = net.client(0).GetPing();
  EXPECT_GE(ping, 100);
  // The line was written at the last refresh and the ping is read now. The two can be compared
  // exactly because the link's delay does not change in between.
  EXPECT_EQ(m.line->text, "Регион: EU | Пинг: <color=yellow>" + std::to_string(ping) + "ms</color>");
}

TEST(RegionManagerTest, ChangeRegionConnectsAtOnceWhenDisconnectedAndReconnectsOtherwise) {
  NetTestbed net;
  World& w = net.AddWorld();
  Menu m = AddRegionManager(w);
  RelayClient& client = net.client(0);
  ASSERT_TRUE(net.StepUntil([&] { return client.IsConnectedAndReady(); }));
  client.Disconnect();
  ASSERT_TRUE(net.StepUntil([&] { return client.NetworkClientState() == ClientState::Disconnected; }));

  // First path: the client is already disconnected, so the call stores the code and starts
  // connecting at once, and text and preference can be checked without a step.
  m.manager->ChangeRegion("us");
  EXPECT_EQ(m.line->text, "Подключение к US...");
  EXPECT_EQ(w.prefs().GetString(RegionManager::REGION_PREF_KEY, "-"), "us");
  ASSERT_TRUE(net.StepUntil([&] { return client.IsConnectedAndReady(); }));
  EXPECT_EQ(client.settings.AppIdRealtime, "hedgewatch-us");

  // Second path: a live connection has to close first. The flag remembers that this disconnect is
  // to be followed by a new connect, and it must be down again once that has happened.
  m.manager->ChangeRegion("ru");
  EXPECT_EQ(m.line->text, "Отключение от текущего региона...");
  EXPECT_TRUE(m.manager->isReconnectingToNewRegion);
  // Being connected is not enough as a condition: right after the call the client may still be on
  // the old connection, so the new id is awaited as well.
  ASSERT_TRUE(net.StepUntil([&] { return client.IsConnectedAndReady() && client.settings.AppIdRealtime == "hedgewatch-ru"; }));
  EXPECT_FALSE(m.manager->isReconnectingToNewRegion);
  EXPECT_EQ(w.prefs().GetString(RegionManager::REGION_PREF_KEY, "-"), "ru");

  m.manager->ResetToAutoRegion();
  ASSERT_TRUE(net.StepUntil([&] { return client.IsConnectedAndReady() && client.settings.AppIdRealtime == "hedgewatch"; }));
  // Automatic choice is stored as an empty string and the key remains. The "-" fallback in the
  // next check tells an empty value from a missing one.
  EXPECT_TRUE(w.prefs().HasKey(RegionManager::REGION_PREF_KEY));
  EXPECT_EQ(w.prefs().GetString(RegionManager::REGION_PREF_KEY, "-"), "");
  // The next start of the menu asks for the best region again.
  client.Disconnect();
  ASSERT_TRUE(net.StepUntil([&] { return client.NetworkClientState() == ClientState::Disconnected; }));
  // A second manager in the same world stands for the menu being opened again and reads the
  // preference afresh.
  Menu next = AddRegionManager(w);
  w.Step(test::kFrame);
  EXPECT_EQ(next.line->text, "Подключение к лучшему региону...");
}

// Two regions, each a relay of its own: with no stored region the client pings
// both and connects to the closer one; a stored code goes to its own relay.
TEST(RegionManagerTest, BestRegionIsTheRelayWithTheLowestPing) {
  // "us" and "eu" have relays of their own. "asia" has none and goes to the default entry, which
  // leads to the far relay. The empty code is the only one that is decided by measuring.
  struct Case {
    const char* stored;
    const char* relayUsed;  ///< "near" or "far"
  } cases[] = {{"", "near"}, {"us", "far"}, {"eu", "near"}, {"asia", "far"}};
  for (const Case& c : cases) {
    net::InProcessRelay near(2), far(3);
    auto world = test::MakeWorld(1, "client");
    World& w = *world;
    RelayRegions& regions = w.Local<RelayRegions>();
    // The delays give round trips of about 160 ms to the far relay and 20 ms to the near one, a
    // gap that frame timing cannot turn around. The key is written "US" while the stored code is
    // "us", so the lookup has to ignore case.
    regions.Set("US", far.ClientFactory({0.08, 0.0, 0.0}));
    regions.Set("eu", near.ClientFactory({0.01, 0.0, 0.0}));
    regions.Set(kDefaultRelayKey, far.ClientFactory({0.08, 0.0, 0.0}));
    w.prefs().SetString(RegionManager::REGION_PREF_KEY, c.stored);
    AddRegionManager(w);
    RelayClient& client = w.Local<RelayClient>();
    // No testbed here, so both relays are advanced by hand after each world step; a relay left out
    // would neither answer its probe nor accept the client. The loop gives up after 600 frames.
    for (int f = 0; f < 600 && !client.IsConnectedAndReady(); ++f) {
      w.Step(test::kFrame);
      near.Advance(test::kFrame);
      far.Advance(test::kFrame);
    }
    ASSERT_TRUE(client.IsConnectedAndReady()) << c.stored;
    for (int f = 0; f < 60; ++f) {  // The probes' closing reaches the relays.
      w.Step(test::kFrame);
      near.Advance(test::kFrame);
      far.Advance(test::kFrame);
    }
    // Exactly one connection over both relays: the probes must have closed, and the client must
    // sit on one relay only. That makes the near count alone enough to tell which.
    EXPECT_EQ(near.server().connectionCount() + far.server().connectionCount(), 1) << c.stored;
    const bool onNear = near.server().connectionCount() == 1;
    EXPECT_EQ(onNear ? "near" : "far", std::string(c.relayUsed)) << c.stored;
    if (std::string(c.stored).empty()) {
      // A region chosen while the pings are out goes to its own relay, not the measured best.
      RegionManager* manager = w.FindObjectOfType<RegionManager>();
      // The frames after the disconnect let the relay drop the old connection, so that the counts
      // below belong to the new one.
      client.Disconnect();
      for (int f = 0; f < 30; ++f) {
        w.Step(test::kFrame);
        near.Advance(test::kFrame);
        far.Advance(test::kFrame);
      }
      manager->ResetToAutoRegion();
      // Called in the same frame as the reset, before any probe can have answered. The choice has
      // to cancel the measurement, or its result would later pull the client to the near relay.
      manager->ChangeRegion("us");
      EXPECT_FALSE(manager->measuringRegions());
      // Runs well past the time the near relay's answers need, so a late result would show up in
      // the counts.
      for (int f = 0; f < 120; ++f) {
        w.Step(test::kFrame);
        near.Advance(test::kFrame);
        far.Advance(test::kFrame);
      }
      EXPECT_TRUE(client.IsConnectedAndReady());
      EXPECT_EQ(far.server().connectionCount(), 1);
      EXPECT_EQ(near.server().connectionCount(), 0);

      const auto chosen = w.Local<MatchTrace>().Named("region");
      // One record, from the first measurement; the cancelled one must leave none. A ping below 60
      // fits the near relay's 20 ms plus frame time and rules out the far relay's 160.
      ASSERT_EQ(chosen.size(), 1u);
      EXPECT_EQ(chosen[0]["code"], "eu");
      EXPECT_LT(chosen[0]["ping"].get<int>(), 60);
    }
    // Takes the client down while both relays still exist.
    world.reset();
  }
}

// Every new profile is called "Player": two such players are two guests of the
// relay under that nickname, so they can meet in one room.
TEST(RegionManagerTest, PlayersWithoutAnAccountAreGuestsUnderTheirProfileName) {
  NetTestbed net;
  for (int i = 0; i < 2; ++i) {
    World& w = net.AddWorld();
    w.prefs().SetString("Local_Username", "Player");
    AddRegionManager(w);
  }
  ASSERT_TRUE(net.StepUntil([&] { return net.client(0).IsConnectedAndReady() && net.client(1).IsConnectedAndReady(); }));
  EXPECT_NE(net.client(0).LocalPlayer()->UserId(), net.client(1).LocalPlayer()->UserId());
  EXPECT_EQ(net.client(1).NickName(), "Player");
  ASSERT_TRUE(net.CreateRoom(0, "r"));
  // The second player names no room, so getting in depends on the relay treating it as someone
  // other than the first, despite the equal nickname.
  ASSERT_TRUE(net.client(1).JoinRandomRoom());
  EXPECT_TRUE(net.StepUntil([&] { return net.client(1).InRoom(); })) << "the second finds the first one's room";
  // The relay's guest id is kept, so a way back into the room after a lost connection can say who it is.
  ASSERT_TRUE(net.client(1).AuthValues.has_value());
  EXPECT_EQ(net.client(1).AuthValues->UserId, net.client(1).LocalPlayer()->UserId());
}

/// Steps the testbed until `done`, with real time passing for the backend's own thread; 60 s at most (a
/// bound on a broken client: on a loaded machine the backend's thread may wait seconds for a core).
template <class Pred>
bool StepWhileBackendWorks(NetTestbed& net, Pred done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    // The deadline is looked at only after `done` has failed, so a result that arrives late but is
    // there still counts.
    if (std::chrono::steady_clock::now() > until) return false;
    net.Step();
    // Simulated frames take almost no real time. The pause gives the backend's thread a chance to
    // run instead of spinning through frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Signed in on a backend that mints relay tokens, the player connects as its
// uid with the token, so a relay that requires tokens lets it in; a guest on
// the same relay is refused.
TEST(RegionManagerTokenTest, SignedInPlayerConnectsWithTheBackendsRelayToken) {
  test::TempDir dir;
  const std::string secret = "a-relay-secret-of-some-length";
  net::RoomServerConfig config = net::InProcessRelay::DefaultConfig();
  config.tokenSecret = secret;
  NetTestbed net(config);
  // Starts under a different user id, so the later check on the uid proves that signing in
  // replaced it.
  World& w = net.AddWorld("someone-else");
  backend::BackendOptions options;
  options.embeddedDatabase = dir.path() + "/backend.sqlite";
  options.embeddedSettings.passwordCost = backend::PasswordCost::Minimal;
  // The backend mints with the same key that the relay was given above; with different keys the
  // relay could not accept the token.
  options.embeddedSettings.relayTokenSecret = secret;
  auto& backendClient = w.Local<backend::BackendClient>();
  ASSERT_TRUE(backendClient.Configure(options));
  std::optional<backend::AuthResult> auth;
  // The callback fills `auth` by reference while the loop below is stepping, so `auth` has to stay
  // in scope until the answer is there.
  backendClient.CreateUserWithEmailAndPassword("relay@example.com", "a-long-password-1",
                                               [&](const backend::AuthResult& r) { auth = r; });
  ASSERT_TRUE(StepWhileBackendWorks(net, [&] { return auth.has_value(); }));
  ASSERT_TRUE(auth->ok()) << auth->message;

  AddRegionManager(w);
  ASSERT_TRUE(StepWhileBackendWorks(net, [&] { return net.client(0).IsConnectedAndReady(); }));
  EXPECT_EQ(net.client(0).LocalPlayer()->UserId(), auth->user.uid);

  // A refusal leaves nothing to wait for, so the guest gets two seconds and must still be outside.
  World& guest = net.AddWorld();
  guest.prefs().SetString("Local_Username", "Guest");
  AddRegionManager(guest);
  net.StepSeconds(2.0f);
  EXPECT_FALSE(net.client(1).IsConnectedAndReady()) << "no token, no entry";
}

TEST(RelayAddressTest, AddressesAreHostAndPort) {
  // A port has to be a whole number from 1 to 65535 with nothing after it, and the host may not be
  // empty or hold a space. The entry with several colons is refused too, since it could be split
  // in more than one way.
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t port;
  } cases[] = {{"127.0.0.1:5055", true, 5055}, {"relay-eu.example:1", true, 1}, {"localhost:65535", true, 65535},
               {"127.0.0.1", false, 0},       {":5055", false, 0},            {"host:0", false, 0},
               {"host:65536", false, 0},      {"host:12ab", false, 0},        {"::1:5055", false, 0},
               {"bad host:5055", false, 0}};
  for (const Case& c : cases) {
    auto a = ParseRelayAddress(c.text);
    EXPECT_EQ(a.ok(), c.ok) << c.text;
    if (a.ok()) {
      EXPECT_EQ(a->port, c.port) << c.text;
    }
  }
}

TEST(RelayAddressTest, ConfigNamesARelayPerRegionAndRefusesBadEntries) {
  // The book starts with an "eu" entry that the config does not name, and it must survive: reading
  // merges into the book. "US" is filed under "us", and keys other than "relays" are ignored.
  RelayAddressBook book{{"eu", {"10.0.0.1", 1}}};
  ASSERT_TRUE(ReadRelayAddresses(nlohmann::json::parse(R"({"relays": {"US": "10.0.0.2:6000", "default": "10.0.0.3:7000"}, "other": 1})"), book).ok());
  EXPECT_EQ(book.at("eu").ToString(), "10.0.0.1:1");
  EXPECT_EQ(book.at("us").ToString(), "10.0.0.2:6000");
  EXPECT_EQ(book.at("default").ToString(), "10.0.0.3:7000");
  for (const char* bad : {R"({"relays": ["10.0.0.1:5"]})", R"({"relays": {"eu": 5055}})", R"({"relays": {"eu": "x"}})"}) {
    // Each bad config works on a fresh copy, so the comparison after it shows whether that one
    // entry left a partial change.
    RelayAddressBook kept = book;
    EXPECT_FALSE(ReadRelayAddresses(nlohmann::json::parse(bad), kept).ok()) << bad;
    EXPECT_EQ(kept, book) << "a bad config changes nothing: " << bad;
  }
}

}  // namespace
}  // namespace hw

// Two players on one real hedgewatch-backend: each registers, plays a match
// alone (the sim's match core, to the end of the match), and finds the coins
// and seeds of that match kept for them after the server and the game start
// again; neither can read or change the other's.
#include <chrono>

#include "apps/hedgewatch/SimCommand.h"
#include "backend/client/BackendClient.h"
#include "game/accounts/AccountServices.h"
#include "game/accounts/CloudManager.h"
#include "game/accounts/PlantData.h"
#include "game/bots/BotMatch.h"
#include "game/progression/PendingMatchCoins.h"
#include "game/trace/MatchTrace.h"
#include "tests/apps/hedgewatch-backend/BackendProcess.h"
#include "tests/support/StepUntil.h"

namespace hw::test {
namespace {

std::string LogText(World& w) {
  std::string text;
  for (const LogLine& line : w.log().lines()) text += line.text + "\n";
  return text;
}

struct PlayerRun {
  std::string email;
  std::string stateDir;  ///< The game's data folder on this player's device: the session and unsent writes.
  std::string uid;
  int coins = -1;
  std::vector<int> plantSeeds;
  std::vector<std::string> plantKinds;
};

class TwoPlayersProcessTest : public ::testing::Test {
 protected:
  std::string Database() const { return dir_.path() + "/backend.sqlite"; }
  static std::vector<std::string> ServerArgs(const std::string& database, int port) {
    return {"--port", std::to_string(port), "--database", database, "--password-hashing", "minimal-for-tests"};
  }
  static backend::BackendOptions Client(int port, const std::string& stateDir) {
    backend::BackendOptions o;
    o.serverUrl = "http://127.0.0.1:" + std::to_string(port);
    o.stateDir = stateDir;
    return o;
  }

  /// Registers on the running server from the player's device; the session stays in its data folder.
  void Register(int port, PlayerRun& p) {
    auto world = MakeWorld(1, p.email, "");
    ASSERT_TRUE(world->Local<backend::BackendClient>().Configure(Client(port, p.stateDir)));
    std::optional<backend::AuthResult> result;
    world->Local<backend::BackendClient>().CreateUserWithEmailAndPassword(p.email, "secret1",
                                                                         [&](const backend::AuthResult& r) { result = r; });
    ASSERT_TRUE(StepUntil(*world, [&] { return result.has_value(); }));
    ASSERT_TRUE(result->ok()) << result->message;
    p.uid = result->user.uid;
  }

  /// One match alone to its end, on the player's device, with the wallet and the seed inventory on the server.
  void PlayAlone(int port, PlayerRun& p, std::uint64_t seed) {
    app::SimOptions options;
    options.seed = seed;
    options.waves = 1;
    options.untilEnd = true;
    BotMatchSettings settings = app::GardenMatchSettings(options);
    auto content = settings.registerContent;
    const backend::BackendOptions client = Client(port, p.stateDir);
    settings.registerContent = [content, client](World& w) {
      ASSERT_TRUE(StartAccountServices(w, client));
      content(w);
    };
    BotMatch match(settings);
    std::string error;
    ASSERT_TRUE(match.Begin(error)) << error;
    ASSERT_TRUE(match.StepUntil([&] { return match.MatchEnded(); }, app::kEvacuationTimeLimit)) << "the match did not end";
    World& w = match.world(0);
    // The match's coins reach the wallet, and every write the server has to answer is answered.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto settled = [&] {
      const CloudManager* wallet = CloudManager::Instance(w);
      return wallet && wallet->coinsLoaded && w.Local<PendingMatchCoins>().Pending() == 0 &&
             w.Local<backend::BackendClient>().pendingWrites() == 0;
    };
    while (!settled() && std::chrono::steady_clock::now() < until) match.Step();
    ASSERT_TRUE(settled()) << "the wallet did not settle";
    p.coins = CloudManager::Instance(w)->PlayerCoins();
    const PlantData* seeds = PlantData::Instance(w);
    ASSERT_NE(seeds, nullptr);
    p.plantSeeds = seeds->plantCounts;
    p.plantKinds = seeds->plantPrefabs;
    EXPECT_EQ(seeds->userId, p.uid);
    EXPECT_GT(p.coins, 0) << "a match that was played to its end earned coins";
    EXPECT_EQ(w.Local<MatchTrace>().Named("wallet_loaded").size(), 1u);
  }

  /// The game started again on the player's device: what the wallet and the seed inventory load.
  void StartAgainAndCheck(int port, const PlayerRun& p) {
    auto world = MakeWorld(7, p.email + "-again", "");
    ASSERT_TRUE(StartAccountServices(*world, Client(port, p.stateDir)));
    PlantData* seeds = nullptr;
    {
      World::ConstructionScope scope(*world);  // the kinds are known before the inventory wakes
      seeds = world->CreateGameObject("PlantData")->AddComponent<PlantData>();
      seeds->plantPrefabs = p.plantKinds;
    }
    ASSERT_TRUE(StepUntil(*world, [&] {
      const CloudManager* wallet = CloudManager::Instance(*world);
      return wallet && wallet->coinsLoaded && !world->Local<MatchTrace>().Named("seeds_loaded").empty();
    })) << LogText(*world);
    ASSERT_TRUE(world->Local<backend::BackendClient>().CurrentUser().has_value());
    EXPECT_EQ(world->Local<backend::BackendClient>().CurrentUser()->uid, p.uid) << "still signed in as this player";
    EXPECT_EQ(CloudManager::Instance(*world)->PlayerCoins(), p.coins);
    EXPECT_EQ(seeds->plantCounts, p.plantSeeds);
  }

  TempDir dir_;
};

TEST_F(TwoPlayersProcessTest, EachPlayersCoinsAndSeedsAreTheirsAcrossRestarts) {
  PlayerRun alice{"alice@example.com", dir_.path() + "/alice"};
  PlayerRun bob{"bob@example.com", dir_.path() + "/bob"};
  int port = 0;
  {
    BackendProcess server(ServerArgs(Database(), 0));
    port = server.WaitForPort();
    ASSERT_NE(port, 0) << server.Output();
    Register(port, alice);
    Register(port, bob);
    ASSERT_NE(alice.uid, bob.uid);
    PlayAlone(port, alice, 3);
    const int afterFirst = alice.coins;
    const std::vector<int> seedsAfterFirst = alice.plantSeeds;
    PlayAlone(port, bob, 8);
    // Alice's second match starts from what her first one left her, not from Bob's.
    PlayAlone(port, alice, 5);
    EXPECT_GT(alice.coins, afterFirst);
    EXPECT_LE(alice.plantSeeds[0], seedsAfterFirst[0]);
    EXPECT_EQ(server.Signal(SIGTERM), 0);
  }

  // The same address again: a device's session belongs to the server it signed in to.
  BackendProcess server(ServerArgs(Database(), port));
  ASSERT_EQ(server.WaitForPort(), port) << server.Output();
  Caller raw(port);
  ASSERT_EQ(raw.SignUp(alice.email, "secret1", false).status, 200);
  EXPECT_EQ(raw.Read("users/" + alice.uid + "/coins"), alice.coins);
  EXPECT_EQ(raw.Read("users/" + alice.uid + "/seeds/plants")["values"], Json(alice.plantSeeds));

  StartAgainAndCheck(port, alice);
  StartAgainAndCheck(port, bob);

  // Alice, signed in with her own session, against Bob's branch: every read and write refused.
  const std::string b = "users/" + bob.uid;
  for (const std::string& path : {b + "/coins", b + "/seeds/plants", b, "PlayerStats/" + bob.uid}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(raw.Call("db/get", {{"path", path}}).code(), 101);
    EXPECT_EQ(raw.Call("db/set", {{"path", path}, {"value", 999999}}).code(), 101);
  }
  EXPECT_EQ(raw.Call("db/update", {{"path", "users"}, {"values", {{bob.uid + "/coins", 999999}}}}).code(), 101);
  Caller bobRaw(port);
  ASSERT_EQ(bobRaw.SignUp(bob.email, "secret1", false).status, 200);
  EXPECT_EQ(bobRaw.Read(b + "/coins"), bob.coins) << "nothing of Bob's changed";
  EXPECT_EQ(bobRaw.Read(b + "/seeds/plants")["values"], Json(bob.plantSeeds));
  EXPECT_EQ(bobRaw.Call("db/get", {{"path", "users/" + alice.uid + "/coins"}}).code(), 101);
}

}  // namespace
}  // namespace hw::test

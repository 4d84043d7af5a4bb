// Two players on one real hedgewatch-backend: each registers and plays matches
// alone with `hedgewatch sim` (to the end of the match), and finds the coins and
// seeds of those matches kept for them after the server and the game start
// again; neither can read or change the other's.
#include <sys/wait.h>

#include <chrono>
#include <fstream>

#include "backend/client/BackendClient.h"
#include "game/accounts/AccountServices.h"
#include "game/accounts/CloudManager.h"
#include "game/accounts/PlantData.h"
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

  /// `hedgewatch sim` for one match alone to its end, signed in as the player (registering on the
  /// first run) on the server; the player's balance as the sim reports it, and their seeds as the server keeps them.
  void PlayAlone(int port, PlayerRun& p, std::uint64_t seed) {
    const std::string passwordFile = dir_.path() + "/password";
    std::ofstream(passwordFile) << "secret1\n";
    std::string command = BuiltProgram("apps/hedgewatch/hedgewatch");
    for (const std::string& a : {std::string("sim"), std::string("--seed"), std::to_string(seed), std::string("--waves"),
                                 std::string("1"), std::string("--until"), std::string("end"), std::string("--backend"),
                                 "http://127.0.0.1:" + std::to_string(port), std::string("--account"), p.email,
                                 std::string("--password-file"), passwordFile, std::string("--register"),
                                 std::string("--data"), p.stateDir})
      command += " '" + a + "'";
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[1024];
    while (fgets(buf, sizeof buf, out)) text += buf;
    const int status = pclose(out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    const std::string marker = "coins             " + p.email + ": ";
    const auto at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << text;
    p.coins = std::atoi(text.c_str() + at + marker.size());
    EXPECT_GT(p.coins, 0) << "a match played to its end earns coins";

    Caller raw(port);
    ASSERT_EQ(raw.SignUp(p.email, "secret1", false).status, 200);
    p.uid = raw.uid;
    EXPECT_EQ(raw.Read("users/" + p.uid + "/coins"), p.coins) << "the balance the sim reported is the server's";
    const Json plants = raw.Read("users/" + p.uid + "/seeds/plants");
    ASSERT_TRUE(plants.contains("values")) << plants.dump();
    p.plantSeeds = plants["values"].get<std::vector<int>>();
  }

  /// The game started again on the player's device: what the wallet and the seed inventory load.
  void StartAgainAndCheck(int port, const PlayerRun& p) {
    auto world = MakeWorld(7, p.email + "-again", "");
    ASSERT_TRUE(StartAccountServices(*world, Client(port, p.stateDir)));
    PlantData* seeds = nullptr;
    {
      World::ConstructionScope scope(*world);  // the kinds are known before the inventory wakes
      seeds = world->CreateGameObject("PlantData")->AddComponent<PlantData>();
      seeds->plantPrefabs.assign(p.plantSeeds.size(), "kind");  // sized as the stored list; the names are the map's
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
    PlayAlone(port, alice, 3);
    const int afterFirst = alice.coins;
    const std::vector<int> seedsAfterFirst = alice.plantSeeds;
    PlayAlone(port, bob, 8);
    // Alice's second match starts from what her first one left her, not from Bob's.
    PlayAlone(port, alice, 5);
    EXPECT_GT(alice.coins, afterFirst);
    EXPECT_LE(alice.plantSeeds[0], seedsAfterFirst[0]);
    ASSERT_NE(alice.uid, bob.uid);
    EXPECT_EQ(server.Signal(SIGTERM), 0);
  }

  // The same address again: a device's session belongs to the server it signed in to.
  BackendProcess server(ServerArgs(Database(), port));
  ASSERT_EQ(server.WaitForPort(), port) << server.Output();
  Caller raw(port);
  ASSERT_EQ(raw.SignUp(alice.email, "secret1", false).status, 200);
  EXPECT_EQ(raw.Read("users/" + alice.uid + "/coins"), alice.coins) << "kept through the server's restart";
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

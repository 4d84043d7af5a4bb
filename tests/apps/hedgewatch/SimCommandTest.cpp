// `hedgewatch sim` in-process: whole matches alone and in a room of three
// reach the evacuation after ten waves with every client agreeing, the same
// seed writes the same trace byte for byte, and bad flags are refused.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/hedgewatch/SimCommand.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Binary mode keeps the bytes as they were written, which the byte-for-byte comparison of traces
// relies on. A file that can't be opened gives an empty string and no error, so a caller has to
// check that something was read.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Takes the arguments by value because argv points into these strings' own writable buffers, which
// must live until RunSim returns. "sim" goes in before the pointers are collected, since inserting
// later could move the strings and leave them dangling.
int RunSimWith(std::vector<std::string> args) {
  args.insert(args.begin(), "sim");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return app::RunSim(static_cast<int>(argv.size()), argv.data());
}

// The parameter is the number of clients in the match.
class SimToEvacuationTest : public ::testing::TestWithParam<int> {};

// Leaves the wave count at its default, so the ten expected below also pins that default.
TEST_P(SimToEvacuationTest, TenWavesEndInTheEvacuationWithEveryClientAgreeing) {
  app::SimOptions options;
  options.seed = 11;
  options.clients = GetParam();
  const app::SimReport r = app::RunSimMatch(options);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.clients.size(), static_cast<size_t>(GetParam()));
  EXPECT_TRUE(r.clientsAgree);
  for (const BotClientState& c : r.clients) {
    EXPECT_EQ(c.wavesCleared, 10);
    EXPECT_EQ(c.zombiesOnScene, 0);
    // Zone 0 counts as a zone, so only a negative number fails.
    EXPECT_GE(c.evacuationZone, 0);
    // Compared with the first client's count, so the kill check after the loop needs to look at
    // that client alone.
    EXPECT_EQ(c.zombiesSpawned, r.clients.front().zombiesSpawned);
  }
  EXPECT_EQ(r.clients.front().zombiesKilled, r.clients.front().zombiesSpawned);
}

INSTANTIATE_TEST_SUITE_P(AloneAndInARoomOfThree, SimToEvacuationTest, ::testing::Values(1, 3),
                         [](const auto& info) { return info.param == 1 ? "Alone" : "RoomOfThree"; });

// `--until end`: past the evacuation to the coin summary and the menu scene,
// the end's events in the order they happen on every client.
class SimToEndTest : public ::testing::TestWithParam<int> {};

// Splits the one trace file by client and compares each client's events separately, so how the
// clients' lines interleave doesn't matter.
TEST_P(SimToEndTest, TheMatchEndsWithTheSummaryAndTheMenuSceneOnEveryClient) {
  TempDir dir;
  app::SimOptions options;
  options.seed = 4;
  options.waves = 2;
  options.clients = GetParam();
  options.untilEnd = true;
  options.tracePath = dir.path() + "/end.jsonl";
  const app::SimReport r = app::RunSimMatch(options);
  ASSERT_TRUE(r.ok) << r.error;
  for (const BotClientState& c : r.clients) {
    EXPECT_TRUE(c.leftMap);
    EXPECT_GE(c.coinsShown, 0);
    EXPECT_EQ(c.wavesCleared, 2);
  }
  const std::vector<std::string> order = {"evac_open", "match_leave", "coins_credited", "match_coins", "scene_load"};
  // Sized by the client count; `at` below throws on a client number outside it instead of writing
  // past the end.
  std::vector<std::vector<std::string>> seen(static_cast<size_t>(GetParam()));
  std::istringstream lines(ReadFile(options.tracePath));
  for (std::string line; std::getline(lines, line);) {
    const auto event = nlohmann::json::parse(line);
    const std::string name = event["event"];
    // Other events are skipped, but a repeat of a listed one is kept, so an event that happens
    // twice on a client fails the comparison.
    if (std::find(order.begin(), order.end(), name) != order.end()) {
      seen.at(event["client"].get<size_t>()).push_back(name);
    }
    if (name == "scene_load") {
      EXPECT_EQ(event["name"], "MenuScene");
    }
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    // A client whose player earned nothing has nothing to hand to the wallet.
    std::vector<std::string> expected = order;
    // With 0 coins the expected list is evac_open, match_leave, match_coins, scene_load.
    if (r.clients[i].coinsShown == 0) std::erase(expected, "coins_credited");
    EXPECT_EQ(seen[i], expected) << "client " << i;
  }
  EXPECT_NE(app::FormatSimReport(options, r).find("menu scene loaded"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AloneAndInARoomOfThree, SimToEndTest, ::testing::Values(1, 3),
                         [](const auto& info) { return info.param == 1 ? "Alone" : "RoomOfThree"; });

TEST(SimWavesTest, TheWaveCountDecidesWhenTheEvacuationOpens) {
  app::SimOptions options;
  options.waves = 2;
  const app::SimReport r = app::RunSimMatch(options);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.clients.front().wavesCleared, 2);
  EXPECT_GE(r.clients.front().evacuationZone, 0);
  EXPECT_NE(app::FormatSimReport(options, r).find("waves cleared     2 of 2"), std::string::npos);
}

TEST(SimTraceTest, TheSameSeedWritesTheSameTraceByteForByte) {
  TempDir dir;
  // Each run gets its own file name, so no run overwrites another's trace. The lambda returns a
  // string, so it can't use ASSERT_TRUE, which returns void on failure.
  auto play = [&](std::uint64_t seed, const std::string& name) {
    app::SimOptions options;
    options.seed = seed;
    options.clients = 2;
    options.untilEvacuation = false;
    options.untilSeconds = 45.0;
    options.tracePath = dir.path() + "/" + name;
    EXPECT_TRUE(app::RunSimMatch(options).ok);
    return ReadFile(options.tracePath);
  };
  const std::string first = play(5, "a.jsonl");
  const std::string second = play(5, "b.jsonl");
  // Two empty traces would also be equal; this rules that out before the comparison.
  ASSERT_NE(first.find("\"event\":\"spawn\""), std::string::npos) << "the run reached the first wave";
  EXPECT_EQ(first, second);
  EXPECT_NE(play(6, "c.jsonl"), first) << "another seed, another match";
}

TEST(SimFlagsTest, BadFlagsAreRefusedAndHelpIsNot) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  // "12x" begins with a valid number, so reading only the leading digits would let it through. The
  // `--backend` rows go one step further each time: no account, no password file, a password file
  // that doesn't exist, then one that reads as empty.
  const Case cases[] = {
      {{"--help"}, true},
      {{"--clients", "0"}, false},
      {{"--clients", "17"}, false},
      {{"--waves", "0"}, false},
      {{"--until", "soon"}, false},
      {{"--until", "-5"}, false},
      {{"--until", "12x"}, false},
      {{"--seed", "x"}, false},
      {{"--seed", "-1"}, false},
      {{"--frames", "10"}, false},
      {{"--backend", "http://127.0.0.1:9"}, false},
      {{"--backend", "http://127.0.0.1:9", "--account", "a@example.com", "--data", "/tmp"}, false},
      {{"--backend", "http://127.0.0.1:9", "--account", "a@example.com", "--password-file", "/nonexistent", "--data", "/tmp"}, false},
      {{"--backend", "http://127.0.0.1:9", "--account", "a@example.com", "--password-file", "/dev/null", "--data", "/tmp"}, false},
  };
  for (const Case& c : cases) {
    // Every row needs at least one argument for front(); the second is added only if present, as
    // `--help` stands alone.
    SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const int code = RunSimWith(c.args);
    if (c.ok) EXPECT_EQ(code, 0);
    else EXPECT_NE(code, 0);
  }
}

// The empty client list shows that the run stopped before it had any client state to report.
TEST(SimFlagsTest, AnUnwritableTraceFailsTheRunBeforeItPlays) {
  app::SimOptions options;
  options.tracePath = "/nonexistent-folder/trace.jsonl";
  const app::SimReport r = app::RunSimMatch(options);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("trace"), std::string::npos);
  EXPECT_TRUE(r.clients.empty());
}

// On Linux /dev/full opens normally and fails on writing with "no space left", so unlike the
// missing folder above, the error comes only once trace data is written out. Five seconds of play
// keep the run short.
TEST(SimFlagsTest, ATraceThatCannotBeWrittenInFullFailsTheRun) {
  app::SimOptions options;
  options.tracePath = "/dev/full";
  options.untilEvacuation = false;
  options.untilSeconds = 5.0;
  const app::SimReport r = app::RunSimMatch(options);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("/dev/full"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace hw::test

// `hedgewatch sim --scene NAME` on the estate and the hills: a bot alone plants
// the garden, puts potted plants into the pots, holds every wave off and walks
// into the open evacuation zone; the same seed plays the same match; a room of
// three on the hills agrees on the match; and a name that is no map is refused
// before anything starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/hedgewatch/SimCommand.h"
#include "game/bots/BotMatch.h"
#include "game/trace/MatchTrace.h"
#include "nlohmann/json.hpp"

namespace hw::test {
namespace {

class KeptLines : public TraceSink {
 public:
  void Write(const std::string& line) override { lines.push_back(line); }
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& l : lines) n += nlohmann::json::parse(l).value("event", "") == event ? 1 : 0;
    return n;
  }
  std::vector<std::string> lines;
};

app::SimOptions OnMap(const char* map, std::uint64_t seed) {
  app::SimOptions o;
  o.scene = map;
  o.seed = seed;
  return o;
}

/// Plays `o` for `seconds` of game time and gives the trace.
std::vector<std::string> TraceOf(const app::SimOptions& o, double seconds) {
  auto lines = std::make_shared<KeptLines>();
  BotMatch match(app::GardenMatchSettings(o, lines));
  std::string error;
  EXPECT_TRUE(match.Begin(error)) << error;
  match.StepUntil([] { return false; }, seconds);
  return lines->lines;
}

class SimMapTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SimMapTest, ABotAlonePlantsDefendsEveryWaveAndReachesTheEvacuation) {
  auto lines = std::make_shared<KeptLines>();
  const app::SimOptions o = OnMap(GetParam(), 1);
  BotMatch match(app::GardenMatchSettings(o, lines));
  std::string error;
  ASSERT_TRUE(match.Begin(error)) << error;
  ASSERT_TRUE(match.StepUntil([&] { return match.EvacuationReached(); }, app::kEvacuationTimeLimit))
      << "no evacuation after " << match.gameSeconds() << " s";
  const BotClientState s = match.State(0);
  EXPECT_EQ(s.wavesCleared, o.waves);
  EXPECT_EQ(s.zombiesKilled, s.zombiesSpawned);
  EXPECT_TRUE(s.gardenPlanted);
  EXPECT_EQ(lines->Count("garden_planted"), 1);
  // Defended there: potted plants planted into the pots fought beside the hero's own shots.
  EXPECT_EQ(lines->Count("pots_spawned"), 1);
  EXPECT_GE(lines->Count("plant_planted"), 3);
  EXPECT_GT(lines->Count("plant_attack"), 20);
  EXPECT_GT(lines->Count("shot"), 100);
  EXPECT_EQ(lines->Count("evac_open"), 1);
  EXPECT_GE(lines->Count("evac_enter"), 1);
}

TEST_P(SimMapTest, TheSameSeedPlaysTheSameMatch) {
  // Past the planting, the first countdown and into the second wave.
  const std::vector<std::string> first = TraceOf(OnMap(GetParam(), 7), 75.0);
  const std::vector<std::string> again = TraceOf(OnMap(GetParam(), 7), 75.0);
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(first, again);
  EXPECT_NE(first, TraceOf(OnMap(GetParam(), 8), 75.0));
}

TEST(SimMapRoomTest, InARoomOfThreeOnTheHillsEveryClientSeesTheSameMatchToTheEvacuation) {
  // Heroes of other clients are copies moved by the network; on raised ground
  // their copies must stand where their owners do for the zone to open alike.
  app::SimOptions o = OnMap("BulwixHills", 2);
  o.clients = 3;
  const app::SimReport r = app::RunSimMatch(o);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.clientsAgree);
  ASSERT_EQ(r.clients.size(), 3u);
  EXPECT_EQ(r.clients.front().wavesCleared, o.waves);
  EXPECT_EQ(r.clients.front().zombiesKilled, r.clients.front().zombiesSpawned);
  for (const BotClientState& c : r.clients) {
    EXPECT_TRUE(c.gardenPlanted);
    EXPECT_EQ(c.evacuationZone, r.clients.front().evacuationZone);
    EXPECT_EQ(c.zombiesSpawned, r.clients.front().zombiesSpawned);
  }
}

INSTANTIATE_TEST_SUITE_P(NewMaps, SimMapTest, ::testing::Values("VorgashEstate", "BulwixHills"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(SimMapNames, ANameThatIsNoMapIsRefusedWithTheMapsListed) {
  std::vector<std::string> args = {"sim", "--scene", "Atlantis"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int code = app::RunSim(static_cast<int>(argv.size()), argv.data());
  const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(code, 0);
  EXPECT_NE(out.find("there is no map \"Atlantis\"; the maps are Garden, VorgashEstate, BulwixHills"), std::string::npos)
      << out;
}

}  // namespace
}  // namespace hw::test

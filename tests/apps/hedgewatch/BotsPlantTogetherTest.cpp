// Bots beside a player in a room of three, on the real "Garden" map: they walk
// to the same garden point together, and one of them plants it while the
// other stands by, so the master is never asked for a second garden; a player
// who only stands at the point holds nobody up for long.
#include "apps/hedgewatch/SimCommand.h"
#include "engine/core/World.h"
#include "game/bots/BotHeroDriver.h"
#include "game/bots/BotHeroSpawner.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

struct PlantCase {
  const char* name;
  bool playerPlays;    ///< Client 0 is a player (its bot stopped), as in `play --bots 2`.
  bool playerAtPoint;  ///< That player's hero stands at a garden point and does nothing.
};

void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.name; }

class BotsPlantTogetherTest : public ::testing::TestWithParam<PlantCase> {
 protected:
  void SetUp() override {
    app::SimOptions options;
    options.seed = 1;
    options.clients = 3;
    match_ = std::make_unique<BotMatch>(app::GardenMatchSettings(options));
    std::string error;
    ASSERT_TRUE(match_->Begin(error)) << error;
  }
  bool PlantedEverywhere() {
    for (int i = 0; i < 3; ++i) {
      if (!match_->State(i).gardenPlanted) return false;
    }
    return true;
  }
  std::unique_ptr<BotMatch> match_;
};

TEST_P(BotsPlantTogetherTest, OneOfThemPlantsAndTheMasterIsAskedOnce) {
  const PlantCase& c = GetParam();
  World& master = match_->world(0);
  if (c.playerPlays) {
    // The player's hero is the bot's until it stops: it stays where it stands.
    ASSERT_TRUE(match_->StepUntil([&] { return match_->bot(0).hero() != nullptr; }, 5.0));
    match_->bot(0).Stop();
    if (c.playerAtPoint) {
      const auto points = master.FindGameObjectsWithTag("GardenPos");
      ASSERT_FALSE(points.empty());
      match_->bot(0).hero()->transform()->SetPosition(points.front()->transform()->position());
    }
  }
  ASSERT_TRUE(match_->StepUntil([&] { return PlantedEverywhere(); }, c.playerAtPoint ? 30.0 : 15.0));
  match_->StepUntil([] { return false; }, 2.0);
  EXPECT_FALSE(master.log().Contains("RPC_MasterSpawnAndCleanup refused"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(match_->world(i).Local<MatchTrace>().Count("garden_planted"), 1) << "client " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BotsPlantTogetherTest,
                         ::testing::Values(PlantCase{"EveryClientABot", false, false},
                                           PlantCase{"APlayerAndTwoBots", true, false},
                                           PlantCase{"APlayerIdleAtThePoint", true, true}),
                         [](const ::testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hw::test

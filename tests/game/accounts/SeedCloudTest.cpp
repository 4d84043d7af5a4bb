// The seed inventory on the embedded backend: the first save of a new player
// writes the starter set, a short stored list keeps the rest, and another
// user signing in never sees or receives the first user's seeds.
#include <gtest/gtest.h>

#include "game/accounts/PlantData.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/accounts/AccountsKit.h"

namespace hw::test {
namespace {

// Nine counts, as many as the plant names Inventory() sets. 15 sits at index 0 and 7 at indexes 2
// and 5, so a list that is shifted or cut short fails the comparison.
const std::vector<int> kStarter{15, 0, 7, 0, 0, 7, 0, 0, 0};

// Each test signs a user in on the embedded World, creates the inventory and then waits on
// MatchTrace events, because loads and saves finish during later steps. The event counts only grow
// over a World's life, so each wait compares against a count taken earlier, and the stored JSON is
// read back as a second witness beside the component's own fields.
class SeedCloudTest : public AccountsFixture {
 protected:
  void SetUp() override { world_ = EmbeddedWorld("phone"); }
  PlantData& Inventory() {
    // The scope stays open until the return, so the name and count lists are filled in before it
    // closes.
    World::ConstructionScope scope(*world_);
    auto* d = world_->CreateGameObject("PlantData")->AddComponent<PlantData>();
    d->plantPrefabs = {"Pea", "Sun", "Wall", "Mine", "Ice", "Cherry", "Chomp", "Puff", "Fume"};
    d->zombieCounts = {0, 0};
    return *d;
  }
  int Loads() { return world_->Local<MatchTrace>().Count("seeds_loaded"); }
  /// Steps until the inventory has loaded once more than `before`.
  void AwaitLoad(int before) { ASSERT_TRUE(StepUntil(*world_, [&] { return Loads() > before; })); }
  std::string StoredPlants(const std::string& uid) {
    Drain(*world_);
    return Read(*world_, "users/" + uid + "/seeds/plants").GetRawJsonValue();
  }
  void Save(PlantData& d) {
    // Counted before SaveToCloud(), so a save that completes at once still ends the wait. A failed
    // ASSERT here leaves only this helper, and the test body carries on.
    const int before = world_->Local<MatchTrace>().Count("seeds_saved");
    d.SaveToCloud();
    ASSERT_TRUE(StepUntil(*world_, [&] { return world_->Local<MatchTrace>().Count("seeds_saved") > before; }));
  }

  std::unique_ptr<World> world_;
};

TEST_F(SeedCloudTest, TheFirstSaveOfANewPlayerWritesTheStarterSeeds) {
  const std::string uid = SignUp(*world_, "seeds@example.com");
  PlantData& d = Inventory();
  AwaitLoad(0);
  // A player with nothing stored still gets a seeds_loaded event, with found false. That is why
  // AwaitLoad(0) works for a new account too.
  EXPECT_EQ(world_->Local<MatchTrace>().Named("seeds_loaded")[0]["found"], false);
  EXPECT_EQ(d.plantCounts, kStarter);
  Save(d);
  EXPECT_EQ(StoredPlants(uid), R"({"values":[15,0,7,0,0,7,0,0,0]})");
  EXPECT_EQ(Read(*world_, "users/" + uid + "/seeds/zombies").GetRawJsonValue(), R"({"values":[0,0]})");
  EXPECT_EQ(world_->Local<MatchTrace>().Named("seeds_saved")[0]["plants"], backend::Json(kStarter));
}

TEST_F(SeedCloudTest, AShortStoredListKeepsTheRestAtTheirStarterValues) {
  const std::string uid = SignUp(*world_, "short@example.com");
  // Stored before the inventory exists, so its first load already finds the two-entry list.
  world_->Local<backend::BackendClient>().SetRawJsonValue("users/" + uid + "/seeds/plants", R"({"values": [3, 4]})");
  Drain(*world_);
  PlantData& d = Inventory();
  AwaitLoad(0);
  // Stored entries replace by index and the tail stays: 3 and 4 take the place of 15 and 0, while
  // indexes 2 to 8 keep 7, 0, 0, 7, 0, 0, 0.
  EXPECT_EQ(d.plantCounts, (std::vector<int>{3, 4, 7, 0, 0, 7, 0, 0, 0}));
  // Index 1 goes from 4 to 3, and the save then writes all nine entries, not just the two that
  // were stored.
  d.plantCounts[1] -= 1;  // a planting
  Save(d);
  EXPECT_EQ(StoredPlants(uid), R"({"values":[3,3,7,0,0,7,0,0,0]})");
}

TEST_F(SeedCloudTest, AnotherUserSigningInStartsFromTheirOwnSeeds) {
  const std::string first = SignUp(*world_, "first@example.com");
  PlantData& d = Inventory();
  AwaitLoad(0);
  // No value matches the starter entry at its index, so anything left over from this user shows up
  // at once.
  d.plantCounts = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Save(d);

  world_->Local<backend::BackendClient>().SignOut();
  world_->Step(kFrame);
  EXPECT_EQ(d.plantCounts, kStarter) << "nothing of the first user is held";
  // Read before the sign-up, as the second user's load may finish while SignUp is still stepping.
  const int loads = Loads();
  const std::string second = SignUp(*world_, "second@example.com");
  // Asked for before the second user's load is in. It must be refused with the warning.
  d.SaveToCloud();
  EXPECT_TRUE(world_->log().Contains(LogLevel::Warning, "семена игрока ещё не загружены")) << "not before their load";
  AwaitLoad(loads);
  EXPECT_EQ(d.plantCounts, kStarter);
  Save(d);
  EXPECT_EQ(StoredPlants(second), R"({"values":[15,0,7,0,0,7,0,0,0]})");

  world_->Local<backend::BackendClient>().SignOut();
  const int again = Loads();
  SignIn(*world_, "first@example.com");
  AwaitLoad(again);
  EXPECT_EQ(d.plantCounts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // The second user's save left the first user's record as it was.
  EXPECT_EQ(StoredPlants(first), R"({"values":[1,2,3,4,5,6,7,8,9]})");
}

}  // namespace
}  // namespace hw::test

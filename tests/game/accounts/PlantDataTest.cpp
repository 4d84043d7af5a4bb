// The seed inventory: one instance per World, the starter counts, the cloud
// load and save (skipped while nobody is signed in, refused for stored records
// of the wrong shape) and the old local copy in the preference store.
#include <gtest/gtest.h>

#include <map>

#include "game/accounts/PlantData.h"
#include "game/accounts/PlantDatafirst.h"
#include "game/accounts/SeedCloud.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// A database in memory that completes every call at once.
class FakeCloud : public SeedCloud {
 public:
  bool available = true;
  std::string user = "uid7";
  // JSON text by exact path. It is no tree: a value saved under "users/uid7/seeds/plants" is not
  // found by reading "users/uid7/seeds".
  std::map<std::string, std::string> stored;
  // Makes ReadOnce report an error, which is different from a path where nothing is stored.
  bool failReads = false;
  int persistenceCalls = 0;
  bool IsAvailable() const override { return available; }
  void EnableOfflinePersistence() override { ++persistenceCalls; }
  std::string SignedInUserId() const override { return user; }
  void ReadOnce(const std::string& path, std::function<void(ReadResult)> done) override {
    ReadResult r;
    r.ok = !failReads;
    // A missing path still counts as a successful read and leaves the JSON untouched; that is how
    // a new player looks.
    if (failReads) r.error = "offline";
    else if (stored.count(path)) r.json = stored[path];
    // Runs inside the call, so the caller sees the result before ReadOnce returns.
    done(r);
  }
  void SetRawJson(const std::string& path, const std::string& json, std::function<void(bool, const std::string&)> done) override {
    stored[path] = json;
    done(true, "");
  }
};

class PlantDataTest : public WorldFixture {
 protected:
  PlantData* Make(std::vector<std::string> templates, std::vector<int> counts = {}) {
    // The scope stays open until the return, so the fields below are filled in while the object is
    // still under construction. The starter counts depend on the templates set here.
    World::ConstructionScope scope(world());
    auto* d = world().CreateGameObject("PlantData")->AddComponent<PlantData>();
    d->plantPrefabs = std::move(templates);
    d->plantCounts = std::move(counts);
    // Two slots in all tests; the saved "[1,2]" and the cut to two values after a longer load both
    // rest on this.
    d->zombieCounts = {1, 2};
    return d;
  }
  // Not linked by itself: a test that does not set SeedCloudLink runs without a backend.
  FakeCloud cloud_;
};

TEST(PlantDataRulesTest, StarterCounts) {
  // Slots 0, 2 and 5 become 15, 7 and 7 where they exist. The list {3, 3} is replaced by one slot
  // per template, nine here, and its own values are lost; no counts and no templates give five
  // slots. Six counts keep their length even with nine templates, and their other values stay.
  struct Case {
    std::vector<int> counts;
    size_t templates;
    std::vector<int> expected;
  } cases[] = {
      {{}, 0, {15, 0, 7, 0, 0}},
      {{3, 3}, 9, {15, 0, 7, 0, 0, 7, 0, 0, 0}},
      {{1, 2, 3, 4, 5, 6}, 9, {15, 2, 7, 4, 5, 7}},
      {{1, 2, 3}, 3, {15, 2, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlantData::StarterCounts(c.counts, c.templates), c.expected);
}

TEST(PlantDataRulesTest, StoredValuesAreReadOnlyInTheirOwnShape) {
  std::vector<int> v;
  std::string error;
  EXPECT_TRUE(PlantData::UnwrapValues(R"({"values": [4, 0, 9]})", v, error));
  EXPECT_EQ(v, (std::vector<int>{4, 0, 9}));
  EXPECT_EQ(PlantData::WrapValues({4, 0, 9}), R"({"values":[4,0,9]})");
  for (const char* bad : {"[1,2]", R"({"values": 3})", R"({"values": [1, -2]})", R"({"values": [1.5]})",
                          R"({"values": ["7"]})", "not json", R"({"values": [99999999999]})"}) {
    // Starts with a value that no bad input contains alone, to show that a refusal leaves the
    // output as it was, even when the first element, as in [1, -2], is fine. The last input is a
    // whole number too large for a 32-bit int.
    std::vector<int> kept{1};
    EXPECT_FALSE(PlantData::UnwrapValues(bad, kept, error)) << bad;
    EXPECT_EQ(kept, std::vector<int>{1}) << bad;
  }
}

TEST_F(PlantDataTest, TheFirstInstanceWinsAndKeepsItsCountsAcrossScenes) {
  PlantData* first = Make({"A", "B", "C"});
  // Held by Ref because the object goes away during the next frame; the Ref then tests false where
  // a plain pointer would dangle.
  Ref<PlantData> second = Make({"A"});
  StepFrames(1);
  EXPECT_EQ(PlantData::Instance(world()), first);
  EXPECT_FALSE(second) << "the later one destroys itself";
  EXPECT_EQ(first->plantCounts, (std::vector<int>{15, 0, 7}));
  EXPECT_TRUE(first->gameObject()->persistent());
}

TEST_F(PlantDataTest, NobodySignedInReadsAndWritesNothing) {
  cloud_.user = "";
  world().Local<SeedCloudLink>().cloud = &cloud_;
  PlantData* d = Make({"A", "B", "C"});
  StepSeconds(0.3f);
  // Ready speaks of the backend being there, not of a user being signed in.
  EXPECT_TRUE(d->isCloudReady);
  // The placeholder id is returned but must not become a path, as the empty store shows below.
  EXPECT_EQ(d->GetCurrentUserId(), "test_player_id");
  d->SaveToCloud();
  EXPECT_TRUE(cloud_.stored.empty());
  EXPECT_TRUE(log().Contains("Сохранение семян отменено"));
}

TEST_F(PlantDataTest, WithoutABackendTheCountsLiveInMemory) {
  PlantData* d = Make({"A", "B", "C"});
  StepSeconds(1.0f);
  EXPECT_FALSE(d->isCloudReady) << "it keeps looking for the backend";
  // Differs from the starter value 15, so a load that reset the counts would be noticed.
  d->plantCounts[0] = 3;
  d->SaveToCloud();
  d->LoadFromCloud();
  EXPECT_EQ(d->plantCounts[0], 3);
}

TEST_F(PlantDataTest, ANewPlayerKeepsTheStarterSetAndTheFirstSaveWritesIt) {
  world().Local<SeedCloudLink>().cloud = &cloud_;
  // Six templates, so that slot 5 exists and gets its starter value of 7.
  PlantData* d = Make({"A", "B", "C", "D", "E", "F"});
  StepSeconds(0.3f);
  EXPECT_EQ(cloud_.persistenceCalls, 1);
  EXPECT_TRUE(log().Contains("Запись семян отсутствует в БД."));
  EXPECT_EQ(d->plantCounts, (std::vector<int>{15, 0, 7, 0, 0, 7}));
  d->SaveToCloud();
  // Plants and zombies are written to separate paths, while loading reads their common parent in
  // one go.
  EXPECT_EQ(cloud_.stored["users/uid7/seeds/plants"], R"({"values":[15,0,7,0,0,7]})");
  EXPECT_EQ(cloud_.stored["users/uid7/seeds/zombies"], R"({"values":[1,2]})");
}

TEST_F(PlantDataTest, AStoredListShorterThanTheKindsLeavesTheRestAtTheirStarterValues) {
  cloud_.stored["users/uid7/seeds"] = R"({"plants": {"values": [2, 5]}, "zombies": {"values": [9, 9, 9]}})";
  world().Local<SeedCloudLink>().cloud = &cloud_;
  PlantData* d = Make({"A", "B", "C"});
  StepSeconds(0.3f);
  // The two stored values replace 15 and 0; the third slot has none and keeps its 7.
  EXPECT_EQ(d->plantCounts, (std::vector<int>{2, 5, 7}));
  EXPECT_EQ(d->zombieCounts, (std::vector<int>{9, 9})) << "stored values beyond the array are ignored";
  EXPECT_TRUE(log().Contains("Данные семян успешно загружены."));
}

TEST_F(PlantDataTest, ABrokenOrUnreadableRecordLeavesTheCountsAsTheyAre) {
  // The negative count spoils the whole list: the valid 100 beside it is not taken either.
  cloud_.stored["users/uid7/seeds"] = R"({"plants": {"values": [-5, 100]}})";
  world().Local<SeedCloudLink>().cloud = &cloud_;
  PlantData* d = Make({"A", "B", "C"});
  StepSeconds(0.3f);
  EXPECT_EQ(d->plantCounts, (std::vector<int>{15, 0, 7}));
  EXPECT_TRUE(log().Contains("Ошибка загрузки семян"));
  // The second way to fail: the read itself reports an error, and the counts stay as before.
  cloud_.failReads = true;
  d->LoadFromCloud();
  EXPECT_EQ(d->plantCounts, (std::vector<int>{15, 0, 7}));
}

TEST_F(PlantDataTest, TheOldLocalCopyRoundTripsThroughThePreferenceStore) {
  auto* first = world().CreateGameObject("Old")->AddComponent<PlantDatafirst>();
  first->plantCounts = {3, 1, 4};
  first->Load();
  EXPECT_EQ(first->plantCounts, (std::vector<int>{3, 1, 4})) << "nothing stored yet";
  first->Save();
  // The old layout is one key for the length and one per index.
  EXPECT_EQ(world().prefs().GetInt("plantCounts_Length"), 3);
  EXPECT_EQ(world().prefs().GetInt("plantCount_2"), 4);
  auto* again = world().CreateGameObject("Again")->AddComponent<PlantDatafirst>();
  // Two slots against three stored values: loading fills the slots there are, and the 4 is
  // dropped.
  again->plantCounts = {0, 0};
  again->Load();
  EXPECT_EQ(again->plantCounts, (std::vector<int>{3, 1}));
}

}  // namespace
}  // namespace hw::test

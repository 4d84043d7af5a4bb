/*
 * Keeps one account's per-kind seed counts in step with its cloud record. Awake settles the
 * starter counts and remembers them, Start polls until a cloud is available, and from then on
 * Update compares the signed-in id on each run and switches the counts over when it changes. Reads
 * and writes answer later, so their callbacks hold a Ref to the component and test it first.
 * loadedFor_ ties the two directions together: a completed read sets it, a user change clears it,
 * and a save goes out only while it equals the current id.
 */
#include "game/accounts/PlantData.h"

#include <nlohmann/json.hpp>

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "game/accounts/BackendSeedCloud.h"
#include "game/accounts/SeedCloud.h"
#include "game/trace/MatchTrace.h"

namespace hw {

namespace {
std::string SeedsPath(const std::string& uid) { return "users/" + uid + "/seeds"; }

// Copies only the overlap and never resizes counts: stored {4, 9} over {15, 0, 7} gives {4, 9, 7},
// and surplus stored entries are dropped.
void CopyOver(const std::vector<int>& stored, std::vector<int>& counts) {
  for (size_t i = 0; i < stored.size() && i < counts.size(); ++i) counts[i] = stored[i];
}
}  // namespace

PlantData* PlantData::Instance(const World& world) { return world.Instance<PlantData>(); }

// ---------------------------------------------------------------- rules

std::vector<int> PlantData::StarterCounts(std::vector<int> counts, size_t templateCount) {
  // A list of two or fewer entries is thrown away and rebuilt as zeros, so {3, 1} with 6 templates
  // ends as {15, 0, 7, 0, 0, 7}. The refill has at least one entry, which is what makes counts[0]
  // valid below.
  if (counts.size() <= 2) counts.assign(templateCount == 0 ? 5 : templateCount, 0);
  counts[0] = 15;
  if (counts.size() >= 3) counts[2] = 7;
  if (counts.size() >= 6) counts[5] = 7;
  return counts;
}

std::string PlantData::WrapValues(const std::vector<int>& values) {
  return nlohmann::json{{"values", values}}.dump();
}

bool PlantData::UnwrapValues(const std::string& json, std::vector<int>& values, std::string& error) {
  // With exceptions turned off, bad text comes back as a discarded value, which the next check
  // turns into an ordinary error.
  const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") || !doc["values"].is_array()) {
    error = "the stored seeds are not {\"values\": [...]}";
    return false;
  }
  std::vector<int> read;
  for (const auto& v : doc["values"]) {
    // A stored count that is not a whole number of seeds, or below zero, is
    // refused with the whole list, so a broken record cannot plant for free.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000000LL) {
      error = "a stored seed count is not a whole number from 0 up";
      return false;
    }
    // Fits an int, because the check above caps the value at 1000000000.
    read.push_back(v.get<int>());
  }
  // Assigned only after the whole list passed, so the caller's values are unchanged on failure.
  values = std::move(read);
  return true;
}

// ---------------------------------------------------------------- lifecycle

void PlantData::Awake() {
  // The flag keeps Start and Update idle on an instance that lost the claim.
  if (!world().ClaimSingleton(this)) {
    isDuplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  plantCounts = StarterCounts(std::move(plantCounts), plantPrefabs.size());
  // The snapshot follows the starter rule, so ResetToStarter brings back the adjusted plant counts
  // rather than the raw configured ones.
  starterPlants_ = plantCounts;
  starterZombies_ = zombieCounts;
}

void PlantData::Start() {
  if (!isDuplicate_) StartCoroutine(WaitForCloud());
}

Routine PlantData::WaitForCloud() {
  while (true) {
    LinkBackendIfThere();
    // The loop ends only with a non-null cloud, which the lines after it rely on.
    if (cloud() && cloud()->IsAvailable()) break;
    co_await WaitForSeconds(kCloudPollSeconds);
  }
  cloud()->EnableOfflinePersistence();
  // Must be set before LoadFromCloud, since CanUseCloud refuses everything until then.
  isCloudReady = true;
  log().Info("PlantData: база данных готова, офлайн-режим включён");
  userId = GetCurrentUserId();
  // Recording the user here stops the next Update from taking the first sign-in for a change and
  // loading twice.
  watchedUid_ = userId;
  if (userId != kTestPlayerId) LoadFromCloud();
}

void PlantData::LinkBackendIfThere() {
  auto& link = world().Local<SeedCloudLink>();
  const auto* client = world().TryLocal<backend::BackendClient>();
  // Fills the link only while it is empty, so a cloud set by someone else stays in place.
  if (!link.cloud && client && client->configured()) link.cloud = &world().Local<BackendSeedCloud>();
}

void PlantData::Update() {
  if (isDuplicate_ || !isCloudReady) return;
  const std::string current = GetCurrentUserId();
  if (current == watchedUid_) return;
  // Counts held under the test id are kept until the read answers. Going from "u1" to "u2" resets
  // first, so u1's counts are not shown to u2 while the read is pending or if it fails.
  if (watchedUid_ != kTestPlayerId) ResetToStarter();
  watchedUid_ = current;
  // Cleared before the new read starts, so a save requested meanwhile is refused.
  loadedFor_.clear();
  if (current != kTestPlayerId) LoadFromCloud();
}

void PlantData::ResetToStarter() {
  plantCounts = starterPlants_;
  zombieCounts = starterZombies_;
}

SeedCloud* PlantData::cloud() const {
  const auto* link = world().TryLocal<SeedCloudLink>();
  return link ? link->cloud : nullptr;
}

std::string PlantData::GetCurrentUserId() const {
  SeedCloud* c = cloud();
  const std::string id = c ? c->SignedInUserId() : std::string();
  return id.empty() ? kTestPlayerId : id;
}

bool PlantData::CanUseCloud(const std::string& id) const {
  return isCloudReady && cloud() && !id.empty() && id != kTestPlayerId;
}

// ---------------------------------------------------------------- load and save

void PlantData::LoadFromCloud() {
  userId = GetCurrentUserId();
  if (!CanUseCloud(userId)) return;
  Ref<PlantData> self(this);
  // The callback compares against this copy because userId can be reassigned by a later load or
  // save.
  const std::string uid = userId;
  cloud()->ReadOnce(SeedsPath(uid), [self, uid](SeedCloud::ReadResult r) {
    if (!self || self->GetCurrentUserId() != uid) return;  // another user signed in meanwhile
    if (!r.ok) {
      self->log().Error("Ошибка загрузки семян: " + r.error);
      return;
    }
    // No record is a valid answer: the counts stay as they are and loadedFor_ is still set below,
    // which lets the first save create the record.
    if (!r.json) {
      self->log().Info("Запись семян отсутствует в БД. Будет создан новый профиль при сохранении.");
    } else if (!self->ApplyLoaded(*r.json)) {
      return;
    }
    self->loadedFor_ = uid;
    self->world().Local<MatchTrace>().Record("seeds_loaded", {{"found", r.json.has_value()}, {"plants", self->plantCounts}});
  });
}

bool PlantData::ApplyLoaded(const std::string& seedsJson) {
  const nlohmann::json seeds = nlohmann::json::parse(seedsJson, nullptr, false);
  if (seeds.is_discarded() || !seeds.is_object()) {
    log().Error("Ошибка загрузки семян: the stored seeds are not an object");
    return false;
  }
  bool whole = true;
  // The two branches are handled independently. A missing one keeps its current counts, while a
  // malformed one makes the result false without stopping the other from being copied.
  for (auto [key, counts] : {std::pair<const char*, std::vector<int>*>{"plants", &plantCounts}, {"zombies", &zombieCounts}}) {
    if (!seeds.contains(key)) continue;
    std::vector<int> stored;
    std::string error;
    if (!UnwrapValues(seeds[key].dump(), stored, error)) {
      log().Error(std::string("Ошибка загрузки семян (") + key + "): " + error);
      whole = false;
      continue;
    }
    CopyOver(stored, *counts);
  }
  if (whole) log().Info("Данные семян успешно загружены.");
  return whole;
}

void PlantData::SaveToCloud() {
  userId = GetCurrentUserId();
  if (!CanUseCloud(userId)) {
    log().Warning("Сохранение семян отменено: база данных не готова или пользователь не вошёл");
    return;
  }
  if (loadedFor_ != userId) {
    // Writing counts never read for this user would replace the seeds they own.
    log().Warning("Сохранение семян отменено: семена игрока ещё не загружены из облака");
    // The refused save is not repeated when this read completes; the caller has to ask again.
    LoadFromCloud();
    return;
  }
  // Copies taken now: later changes belong to the next save.
  const std::string plants = WrapValues(plantCounts);
  const std::string zombies = WrapValues(zombieCounts);
  const std::string base = SeedsPath(userId);
  Ref<PlantData> self(this);
  const std::vector<int> savedPlants = plantCounts, savedZombies = zombieCounts;
  // Zombies are sent only after the plants were accepted, and "seeds_saved" is recorded only after
  // both writes succeed.
  cloud()->SetRawJson(base + "/plants", plants, [self, base, zombies, savedPlants, savedZombies](bool ok, const std::string& error) {
    if (!self) return;
    if (!ok) {
      self->log().Error("Ошибка сохранения семян: " + error);
      return;
    }
    // Looked up again because the link may have changed while the first write was under way.
    SeedCloud* c = self->cloud();
    if (!c) return;
    c->SetRawJson(base + "/zombies", zombies, [self, savedPlants, savedZombies](bool ok2, const std::string& error2) {
      if (!self) return;
      if (!ok2) {
        self->log().Error("Ошибка сохранения семян: " + error2);
        return;
      }
      self->log().Info("Семена сохранены.");
      self->world().Local<MatchTrace>().Record("seeds_saved", {{"plants", savedPlants}, {"zombies", savedZombies}});
    });
  });
}

}  // namespace hw

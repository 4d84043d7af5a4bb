#include "game/accounts/PlantData.h"

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "game/accounts/SeedCloud.h"

namespace hw {

namespace {
std::string SeedsPath(const std::string& uid) { return "users/" + uid + "/seeds"; }

void CopyOver(const std::vector<int>& stored, std::vector<int>& counts) {
  for (size_t i = 0; i < stored.size() && i < counts.size(); ++i) counts[i] = stored[i];
}
}  // namespace

PlantData* PlantData::Instance(const World& world) { return world.Instance<PlantData>(); }

// ---------------------------------------------------------------- rules

std::vector<int> PlantData::StarterCounts(std::vector<int> counts, size_t templateCount) {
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
    read.push_back(v.get<int>());
  }
  values = std::move(read);
  return true;
}

// ---------------------------------------------------------------- lifecycle

void PlantData::Awake() {
  if (!world().ClaimSingleton(this)) {
    isDuplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  plantCounts = StarterCounts(std::move(plantCounts), plantPrefabs.size());
}

void PlantData::Start() {
  if (!isDuplicate_) StartCoroutine(WaitForCloud());
}

Routine PlantData::WaitForCloud() {
  while (!cloud() || !cloud()->IsAvailable()) co_await WaitForSeconds(kCloudPollSeconds);
  cloud()->EnableOfflinePersistence();
  isCloudReady = true;
  log().Info("PlantData: база данных готова, офлайн-режим включён");
  userId = GetCurrentUserId();
  if (userId != kTestPlayerId) LoadFromCloud();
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
  cloud()->ReadOnce(SeedsPath(userId), [self](SeedCloud::ReadResult r) {
    if (!self) return;
    if (!r.ok) {
      self->log().Error("Ошибка загрузки семян: " + r.error);
      return;
    }
    if (!r.json) {
      self->log().Info("Запись семян отсутствует в БД. Будет создан новый профиль при сохранении.");
      return;
    }
    self->ApplyLoaded(*r.json);
  });
}

void PlantData::ApplyLoaded(const std::string& seedsJson) {
  const nlohmann::json seeds = nlohmann::json::parse(seedsJson, nullptr, false);
  if (seeds.is_discarded() || !seeds.is_object()) {
    log().Error("Ошибка загрузки семян: the stored seeds are not an object");
    return;
  }
  for (auto [key, counts] : {std::pair<const char*, std::vector<int>*>{"plants", &plantCounts}, {"zombies", &zombieCounts}}) {
    if (!seeds.contains(key)) continue;
    std::vector<int> stored;
    std::string error;
    if (!UnwrapValues(seeds[key].dump(), stored, error)) {
      log().Error(std::string("Ошибка загрузки семян (") + key + "): " + error);
      continue;
    }
    CopyOver(stored, *counts);
  }
  log().Info("Данные семян успешно загружены.");
}

void PlantData::SaveToCloud() {
  userId = GetCurrentUserId();
  if (!CanUseCloud(userId)) {
    log().Warning("Сохранение семян отменено: база данных не готова или пользователь не вошёл");
    return;
  }
  // Copies taken now: later changes belong to the next save.
  const std::string plants = WrapValues(plantCounts);
  const std::string zombies = WrapValues(zombieCounts);
  const std::string base = SeedsPath(userId);
  Ref<PlantData> self(this);
  cloud()->SetRawJson(base + "/plants", plants, [self, base, zombies](bool ok, const std::string& error) {
    if (!self) return;
    if (!ok) {
      self->log().Error("Ошибка сохранения семян: " + error);
      return;
    }
    SeedCloud* c = self->cloud();
    if (!c) return;
    c->SetRawJson(base + "/zombies", zombies, [self](bool ok2, const std::string& error2) {
      if (!self) return;
      if (ok2) self->log().Info("Семена сохранены.");
      else self->log().Error("Ошибка сохранения семян: " + error2);
    });
  });
}

}  // namespace hw

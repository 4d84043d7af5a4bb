#pragma once
// The designers' data of the shop, the quests and the cosmetics
// (content/progression/shop.json, quests.json, cosmetics.json). A file that
// cannot be read keeps the built-in values; an entry or value that is wrong
// is an error naming the file and the entry, and leaves the built-in value.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "game/progression/Quest.h"

namespace hw {

struct PackData {
  std::string name;
  std::string description;
  int price = 0;
  bool free = false;
  int plantsReward = 3;
  int minRandomPlants = 1;
  int maxRandomPlants = 4;  ///< Exclusive.
  bool canGiveMoney = false;
  int moneyRewards = 0;
  float timeForCards = 0.5f;
  Color color{0.35f, 0.7f, 0.3f};
};

struct ShopData {
  int startingCoins = 1500;
  int seedKinds = 9;
  std::vector<int> rewardMoney{100, 250, 500, 1000, 5000};
  std::vector<PackData> packs;
  PackData daily;
  int rewardHour = 10;
};

struct CosmeticItem {
  std::string name;
  std::string shape;
  Color color{1.0f, 1.0f, 1.0f};
};

struct Cosmetics {
  std::vector<CosmeticItem> hats, glasses, arms;
};

ShopData DefaultShopData();
ShopData ParseShopData(const std::string& text, const std::string& source, Log& log);
ShopData LoadShopData(const std::string& path, Log& log);
std::string DefaultShopDataPath();

DataBase DefaultQuests();
DataBase ParseQuests(const std::string& text, const std::string& source, Log& log);
DataBase LoadQuests(const std::string& path, Log& log);
std::string DefaultQuestsPath();

Cosmetics DefaultCosmetics();
Cosmetics ParseCosmetics(const std::string& text, const std::string& source, Log& log);
Cosmetics LoadCosmetics(const std::string& path, Log& log);
std::string DefaultCosmeticsPath();

}  // namespace hw

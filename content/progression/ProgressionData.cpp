/*
 * Turns the shop, quest and cosmetics JSON into structs, with built-in values behind them. Each
 * kind takes the same path: a Load function reads the file, a Parse function checks the text, and
 * a Default function steps in when there is no text or it is not a JSON object. Inside a readable
 * file, faults are dealt with piece by piece: a bad pack, quest or item is logged and skipped
 * while its neighbours are kept. Empty lists are treated differently by kind, as noted at each
 * parser.
 */
#include "content/progression/ProgressionData.h"

#include <nlohmann/json.hpp>

#include "content/common/DataFile.h"

namespace hw {

namespace {

using Json = nlohmann::json;

constexpr int kMaxPrice = 1000000;
constexpr int kMaxCards = 100;
constexpr int kMaxSeedsPerCard = 1000;

std::optional<Json> ParseObject(const std::string& text, const std::string& source, const char* what, Log& log) {
  // The last argument turns exceptions off: malformed text gives a discarded value, tested on the
  // next line. Valid JSON whose top level is a list or a number is refused too.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log.Error(source + ": not a " + what + " file (a JSON object); the built-in values are used");
    return std::nullopt;
  }
  return doc;
}

// `priced` is false for the daily pack, whose price is not read because ParseShopData sets it to
// 0.
void ReadPack(DataSectionReader& r, PackData& p, bool priced) {
  r.Text("name", p.name);
  r.Text("description", p.description, true);
  if (priced) r.Count("price", p.price, 0, kMaxPrice);
  r.Flag("free", p.free);
  r.Count("plantsReward", p.plantsReward, 0, kMaxCards);
  r.Count("minRandomPlants", p.minRandomPlants, 0, kMaxSeedsPerCard);
  // This bound is itself left out of the draw, so its limit is one higher: 1001 still allows 1000
  // seeds.
  r.Count("maxRandomPlants", p.maxRandomPlants, 1, kMaxSeedsPerCard + 1);
  r.Flag("canGiveMoney", p.canGiveMoney);
  r.Count("moneyRewards", p.moneyRewards, 0, kMaxCards);
  r.Number("timeForCards", p.timeForCards, {0.0f, 10.0f});
  r.Colour("color", p.color);
  // Checked once both bounds are read, as it compares them. A minimum of 3 with a maximum of 3 is
  // an empty range; the maximum becomes 4, which always gives 3. A minimum of 1000 gives 1001,
  // still within the limit.
  if (p.maxRandomPlants <= p.minRandomPlants) {
    r.Bad("maxRandomPlants", "more than minRandomPlants (the upper bound is left out)");
    p.maxRandomPlants = p.minRandomPlants + 1;
  }
}

// An unknown kind also returns growAPlant, merely to return something, so the caller must test
// `known` before using the result. Case counts: "killzombie" is unknown.
Quest::GameState KindOf(const std::string& kind, bool& known) {
  known = kind == "growAPlant" || kind == "Killzombie";
  return kind == "Killzombie" ? Quest::GameState::Killzombie : Quest::GameState::growAPlant;
}

std::vector<CosmeticItem> ReadCosmeticList(const Json& doc, const char* key, const std::string& source,
                                           const std::vector<CosmeticItem>& builtIn, Log& log) {
  // A missing key quietly gives the built-in items, while a key that is not a list logs an error
  // first. An empty list is accepted as it is and means no items of this kind.
  if (!doc.contains(key)) return builtIn;
  if (!doc[key].is_array()) {
    log.Error(source + ": \"" + key + "\" must be a list; the built-in ones are used");
    return builtIn;
  }
  std::vector<CosmeticItem> out;
  for (size_t i = 0; i < doc[key].size(); ++i) {
    const std::string at = source + " " + key + " " + std::to_string(i);
    if (!doc[key][i].is_object()) {
      log.Error(at + ": an item must be an object; skipped");
      continue;
    }
    DataSectionReader r(doc[key][i], at, log);
    CosmeticItem item;
    r.Text("name", item.name);
    r.Text("shape", item.shape);
    r.Colour("color", item.color);
    if (item.name.empty()) {
      log.Error(at + ": an item needs a \"name\"; skipped");
      continue;
    }
    // Skipped items leave no gap, so an item's index here can be lower than its number in the
    // file. The log messages use the file's number.
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- shop

ShopData DefaultShopData() {
  ShopData d;
  PackData small;
  small.name = "Малый набор";
  small.description = "Три карточки семян по 1-3 семени.";
  small.price = 300;
  d.packs.push_back(small);
  d.daily.name = "Daily Pack";
  d.daily.free = true;
  return d;
}

ShopData ParseShopData(const std::string& text, const std::string& source, Log& log) {
  // Starts from the built-in shop and replaces parts of it, so a part refused below keeps its
  // built-in value.
  ShopData out = DefaultShopData();
  const auto doc = ParseObject(text, source, "shop", log);
  if (!doc) return out;
  DataSectionReader top(*doc, source, log);
  top.Count("startingCoins", out.startingCoins, 0, kMaxPrice);
  top.Count("seedKinds", out.seedKinds, 1, 1000);
  if (const Json* money = top.Field("rewardMoney")) {
    std::vector<int> amounts;
    bool ok = money->is_array() && !money->empty();
    // If the field is not a list, or is empty, the loop runs over an empty array and goes straight
    // to the error.
    for (const Json& v : ok ? *money : Json::array()) {
      // One wrong amount spoils the whole list, since ok stays false from then on: 50, -1, 100 is
      // refused and the built-in amounts remain. The type is tested before the value is read.
      ok = ok && v.is_number_integer() && v.get<int>() > 0 && v.get<int>() <= kMaxPrice;
      if (ok) amounts.push_back(v.get<int>());
    }
    if (ok) out.rewardMoney = amounts;
    else top.Bad("rewardMoney", "a list of whole coin amounts above 0");
  }
  if (const Json* packs = top.Field("packs")) {
    if (!packs->is_array()) {
      top.Bad("packs", "a list of packs");
    } else {
      std::vector<PackData> read;
      for (size_t i = 0; i < packs->size(); ++i) {
        const std::string at = source + " pack " + std::to_string(i);
        if (!(*packs)[i].is_object()) {
          log.Error(at + ": a pack must be an object; skipped");
          continue;
        }
        DataSectionReader r((*packs)[i], at, log);
        PackData p;
        ReadPack(r, p, true);
        if (p.name.empty()) {
          log.Error(at + ": a pack needs a \"name\"; skipped");
          continue;
        }
        read.push_back(std::move(p));
      }
      // If the list is empty or all its packs were skipped, the built-in pack stays, so the shop
      // has at least one pack to show.
      if (!read.empty()) out.packs = std::move(read);
    }
  }
  ReadSection(*doc, "daily", source, out, [](DataSectionReader& r, ShopData& d) {
    ReadPack(r, d.daily, false);
    r.Count("rewardHour", d.rewardHour, 0, 23);
  }, log);
  // Set after the section is read, so "free": false in the file cannot make the daily pack cost
  // anything.
  out.daily.free = true;
  out.daily.price = 0;
  return out;
}

ShopData LoadShopData(const std::string& path, Log& log) {
  const auto text = ReadDataFile(path, "shop", "the built-in packs are used", log);
  return text ? ParseShopData(*text, path, log) : DefaultShopData();
}

std::string DefaultShopDataPath() { return ContentDataPath("progression/shop.json"); }

// ---------------------------------------------------------------- quests

DataBase DefaultQuests() {
  Quest q;
  q.questName = "Садовник";
  q.description = "Посадите 3 растения";
  q.required = 3;
  return DataBase{{q}};
}

DataBase ParseQuests(const std::string& text, const std::string& source, Log& log) {
  const auto doc = ParseObject(text, source, "quest", log);
  if (!doc) return DefaultQuests();
  // Unlike a cosmetics list, a missing "quests" key is logged as an error.
  if (!doc->contains("quests") || !(*doc)["quests"].is_array()) {
    log.Error(source + ": \"quests\" must be a list; the built-in quests are used");
    return DefaultQuests();
  }
  // Starts empty, not from the built-in quests. An empty list, or one whose quests are all
  // skipped, therefore gives no quests at all.
  DataBase out;
  const Json& list = (*doc)["quests"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = source + " quest " + std::to_string(i);
    if (!list[i].is_object()) {
      log.Error(at + ": a quest must be an object; skipped");
      continue;
    }
    DataSectionReader r(list[i], at, log);
    Quest q;
    std::string kind;
    r.Text("name", q.questName);
    r.Text("description", q.description, true);
    r.Text("kind", kind);
    r.Count("required", q.required, 1, 100000);
    r.Count("reward", q.reawrdForQuest, 0, kMaxPrice);
    bool known = false;
    q.currentState = KindOf(kind, known);
    // Tested after all fields are read, so the log can report other faults of the same quest too.
    if (q.questName.empty() || !known) {
      log.Error(at + ": a quest needs a \"name\" and a \"kind\" of growAPlant or Killzombie; skipped");
      continue;
    }
    out.quest.push_back(std::move(q));
  }
  return out;
}

DataBase LoadQuests(const std::string& path, Log& log) {
  const auto text = ReadDataFile(path, "quest", "the built-in quests are used", log);
  return text ? ParseQuests(*text, path, log) : DefaultQuests();
}

std::string DefaultQuestsPath() { return ContentDataPath("progression/quests.json"); }

// ---------------------------------------------------------------- cosmetics

Cosmetics DefaultCosmetics() {
  Cosmetics c;
  // The second value is the shape that the mesh builders of the customisation view compare.
  // "brim", "round" and "glove" are not tested for there; they land in the branch for any other
  // shape.
  c.hats = {{"Соломенная шляпа", "brim", {0.9f, 0.78f, 0.4f}}, {"Цилиндр", "tall", {0.12f, 0.12f, 0.14f}}};
  c.glasses = {{"Круглые очки", "round", {0.1f, 0.1f, 0.1f}}};
  c.arms = {{"Перчатка", "glove", {0.95f, 0.95f, 0.9f}}};
  return c;
}

Cosmetics ParseCosmetics(const std::string& text, const std::string& source, Log& log) {
  const Cosmetics builtIn = DefaultCosmetics();
  const auto doc = ParseObject(text, source, "cosmetics", log);
  if (!doc) return builtIn;
  Cosmetics out;
  // Each list falls back on its own: a file with only "hats" still gets the built-in glasses and
  // arms.
  out.hats = ReadCosmeticList(*doc, "hats", source, builtIn.hats, log);
  out.glasses = ReadCosmeticList(*doc, "glasses", source, builtIn.glasses, log);
  out.arms = ReadCosmeticList(*doc, "arms", source, builtIn.arms, log);
  return out;
}

Cosmetics LoadCosmetics(const std::string& path, Log& log) {
  const auto text = ReadDataFile(path, "cosmetics", "the built-in cosmetics are used", log);
  return text ? ParseCosmetics(*text, path, log) : DefaultCosmetics();
}

std::string DefaultCosmeticsPath() { return ContentDataPath("progression/cosmetics.json"); }

}  // namespace hw

#pragma once
// The garden-defence maps of the game, in the order the menu lists them. Each
// name is also the name of the map's scene and the value of a room's "map"
// property; the loading screen shows the display name, the info line, a tip
// and the map's picture (MapPicture, drawn in code from the colours here).
//
// Header-only and free of content code, so the menu, the matchmaking and the
// loading screen can read it without building the maps.
#include <array>
#include <cstddef>
#include <string_view>

#include "engine/math/Color.h"

namespace hw {

/// The maps' scene names, in menu order. Matchmaking's "Any" draws from these.
inline constexpr std::array<const char*, 3> kMapNames = {"Garden", "VorgashEstate", "BulwixHills"};

/// Tips come in this order: the first two about zombies, the next two about
/// plants (the loading tip's heading follows the index), then the map's own.
inline constexpr std::size_t kMapTipCount = 5;

struct MapInfo {
  const char* name;         ///< Scene name, as in kMapNames.
  const char* displayName;  ///< What players read.
  const char* info;         ///< One line about the map for the loading screen.
  const char* gameMode;     ///< The mode played on it.
  int sceneIndex;           ///< Index into the loading screen's pictures: the map's place in kMapNames.
  Color sky;                ///< Picture colours: the sky, the ground, the map's landmark.
  Color ground;
  Color accent;
  std::array<const char*, kMapTipCount> tips;
};

inline constexpr std::array<MapInfo, kMapNames.size()> kMaps = {{
    {"Garden", "Сад", "Огород за домом: живые изгороди, камни и сарай.", "Оборона сада", 0,
     {0.55f, 0.75f, 0.95f}, {0.33f, 0.55f, 0.25f}, {0.55f, 0.38f, 0.24f},
     {"Зомби с конусом на голове выдерживает больше попаданий: цельтесь в него первым.",
      "Зомби с дверью прикрыт спереди: зайдите сбоку или бросьте мину под ноги.",
      "Горшки появляются вокруг грядки: сажайте растения туда, куда идут зомби.",
      "Каждое растение стоит одно семя; семена добываются в наборах магазина.",
      "Сарай и изгороди разбивают толпу: встаньте за ними, и зомби пойдут в обход."}},
    {"VorgashEstate", "Поместье Воргаш", "Старое поместье: усадьба, стриженые изгороди и гравийные дорожки.",
     "Оборона сада", 1,
     {0.62f, 0.68f, 0.82f}, {0.36f, 0.52f, 0.28f}, {0.82f, 0.78f, 0.68f},
     {"Зомби идут к ближайшей цели: грядка, растение, герой или стена.",
      "Надгробия выпускают зомби, пока стоят: разбейте их, чтобы волна закончилась.",
      "Растения у ворот встречают зомби первыми: ставьте их вдоль дорожек.",
      "Если грядку ни разу не задели за волну, после неё дают награду за идеальную волну.",
      "Усадьба делит поле надвое: зомби обходят её по дорожкам с обеих сторон."}},
    {"BulwixHills", "Холмы Булвикс", "Пологие холмы и террасы над долиной.", "Оборона сада", 2,
     {0.7f, 0.8f, 0.92f}, {0.45f, 0.6f, 0.3f}, {0.6f, 0.5f, 0.36f},
     {"Между волнами есть передышка: успейте посадить растения до следующей волны.",
      "Надгробия на склонах видно издалека: стреляйте по ним сверху, пока зомби внизу.",
      "Горшки стоят вокруг грядки на террасе: растения встречают зомби на подъёме.",
      "Лечебный цветок спасает раненых героев: держитесь рядом с ним.",
      "Зона эвакуации открывается после последней волны: бегите к ней по склонам."}},
}};

/// The map of that scene name, or null for any other name.
inline constexpr const MapInfo* FindMap(std::string_view name) {
  for (const MapInfo& map : kMaps) {
    if (name == map.name) return &map;
  }
  return nullptr;
}

}  // namespace hw

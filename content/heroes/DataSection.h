#pragma once
// Reading the hero data files (heroes.json, projectiles.json): a value of the
// wrong kind or outside its limits is an error in the log and leaves its field
// at the built-in setting; a list entry without a usable name is skipped.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

struct ValueRange {
  float lo;
  float hi;
};
inline constexpr float kNoUpperLimit = 1e9f;
inline constexpr ValueRange kPositive{1e-6f, kNoUpperLimit};
inline constexpr ValueRange kNonNegative{0.0f, kNoUpperLimit};

/// The fields of one section (an object) of a data file.
class DataSectionReader {
 public:
  DataSectionReader(const nlohmann::json& section, std::string where, Log& log)
      : j_(section), where_(std::move(where)), log_(log) {}

  /// A number that `valid` accepts; `limits` says which ("> 0", "from 0 to 1").
  void Number(const char* key, float& out, const std::function<bool(float)>& valid, const char* limits);
  void Number(const char* key, float& out, ValueRange range);
  void Count(const char* key, int& out, int lo, int hi);
  void Flag(const char* key, bool& out);
  void Point(const char* key, Vector3& out);
  /// [r, g, b] with each channel from 0 to 1.
  void Colour(const char* key, Color& out);
  /// A text; unless `mayBeEmpty`, an empty one is refused.
  void Text(const char* key, std::string& out, bool mayBeEmpty = false);
  /// Reports `key` as unusable.
  void Bad(const std::string& key, const std::string& expected);

 private:
  const nlohmann::json& j_;
  std::string where_;
  Log& log_;
};

/// Reads `entry[key]` with `read(reader, out)` when it is an object; anything else is an error.
template <class T, class Read>
void ReadSection(const nlohmann::json& entry, const char* key, const std::string& where, T& out, Read read, Log& log) {
  if (!entry.contains(key)) return;
  if (!entry[key].is_object()) {
    log.Error(where + ": \"" + key + "\" must be an object; the built-in values stay");
    return;
  }
  DataSectionReader reader(entry[key], where + " " + key, log);
  read(reader, out);
}

/// The entries of a list of named things (each an object with a "template"
/// name), each starting from the built-in one of that name, or from the first
/// built-in one, and then read by `read(entry, where, known, out)` (`known`
/// tells whether the built-ins had that name). Nameless and repeated entries
/// are skipped with an error naming `what`.
template <class T, class Read>
std::vector<T> ReadNamedEntries(const nlohmann::json& list, const std::string& where, const std::string& what,
                                const std::vector<T>& builtIn, Read read, Log& log) {
  auto named = [](const std::vector<T>& items, const std::string& name) -> const T* {
    for (const T& item : items) {
      if (item.templateName == name) return &item;
    }
    return nullptr;
  };
  std::vector<T> out;
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& entry = list[i];
    const std::string at = where + " " + what + " " + std::to_string(i);
    if (!entry.is_object() || !entry.contains("template") || !entry["template"].is_string() ||
        entry["template"].template get<std::string>().empty()) {
      log.Error(at + ": a " + what + " needs an object with a \"template\" name; skipped");
      continue;
    }
    const std::string name = entry["template"].template get<std::string>();
    if (named(out, name)) {
      log.Error(at + ": the " + what + " \"" + name + "\" is listed twice; the second is skipped");
      continue;
    }
    const T* base = named(builtIn, name);
    T item = base ? *base : builtIn.front();
    item.templateName = name;
    read(entry, where + " \"" + name + "\"", base != nullptr, item);
    out.push_back(std::move(item));
  }
  return out;
}

/// The whole of the file at `path`; false when it cannot be read.
bool ReadDataFile(const std::string& path, std::string& text);
/// Where a data file shipped in the source tree's content/ folder lies, e.g. "heroes/heroes.json".
std::string ContentDataPath(const std::string& relative);

}  // namespace hw

#pragma once
// Reading the designers' data files (balance values in JSON): a file that
// cannot be read falls back to the built-in values, and a value of the wrong
// kind or outside its limits is an error in the log that leaves its field at
// the built-in setting, so one typo never costs the rest of the file.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

/// Inclusive limits of a number field.
struct ValueRange {
  float lo;
  float hi;
};
inline constexpr float kNoUpperLimit = 1e9f;
inline constexpr ValueRange kPositive{1e-6f, kNoUpperLimit};
inline constexpr ValueRange kNonNegative{0.0f, kNoUpperLimit};

/// The typed fields of one object of a data file. A missing key keeps its field.
class DataSectionReader {
 public:
  /// `where` names the object in error lines (file and position in it).
  DataSectionReader(const nlohmann::json& object, std::string where, Log& log)
      : j_(object), where_(std::move(where)), log_(log) {}

  /// A finite number that `valid` accepts; `limits` says which ("> 0", "from 0 to 1").
  void Number(const char* key, float& out, const std::function<bool(float)>& valid, const char* limits);
  void Number(const char* key, float& out, ValueRange range);
  /// A whole number from `lo` to `hi`.
  void Count(const char* key, int& out, int lo, int hi);
  void Flag(const char* key, bool& out);
  /// [x, y, z] of finite numbers.
  void Point(const char* key, Vector3& out);
  /// [r, g, b] with each channel from 0 to 1.
  void Colour(const char* key, Color& out);
  /// A text; unless `mayBeEmpty`, an empty one is refused.
  void Text(const char* key, std::string& out, bool mayBeEmpty = false);
  /// Reports `key` as unusable; for fields of a shape only the caller knows.
  void Bad(const std::string& key, const std::string& expected);

  /// The JSON value at `key`, or null when the object has none.
  const nlohmann::json* Field(const char* key) const;
  const std::string& where() const { return where_; }

 private:
  const nlohmann::json& j_;
  std::string where_;
  Log& log_;
};

/// True, with `out` set, when `v` is [r, g, b] with each channel from 0 to 1.
bool ParseColour(const nlohmann::json& v, Color& out);

/// Reads `parent[key]` with `read(reader, out)` when it is an object; anything
/// else is an error and leaves `out` as it was.
template <class T, class Read>
void ReadSection(const nlohmann::json& parent, const char* key, const std::string& where, T& out, Read read,
                 Log& log) {
  if (!parent.is_object() || !parent.contains(key)) return;
  if (!parent[key].is_object()) {
    log.Error(where + ": \"" + key + "\" must be an object; the built-in values stay");
    return;
  }
  DataSectionReader reader(parent[key], where + " " + key, log);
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

/// The whole of the file at `path`. When it cannot be read, logs
/// "<path>: cannot read the <what> data file; <fallback>" and gives nothing.
std::optional<std::string> ReadDataFile(const std::string& path, const std::string& what, const std::string& fallback,
                                        Log& log);
/// Where a data file shipped in the source tree's content/ folder lies, e.g. "garden/garden.json".
std::string ContentDataPath(const std::string& relative);

}  // namespace hw

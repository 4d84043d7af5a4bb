#pragma once
// Reading the designers' data files (balance values in JSON): a file that
// cannot be read falls back to the built-in values, and a value of the wrong
// kind or outside its limits is an error in the log that leaves its field at
// the built-in setting, so one typo never costs the rest of the file.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

class Log;

/// Inclusive limits of a number field.
struct DataRange {
  float lo;
  float hi;
};
inline constexpr float kUnboundedAbove = 1e9f;
inline constexpr DataRange kPositiveRange{1e-6f, kUnboundedAbove};
inline constexpr DataRange kNonNegativeRange{0.0f, kUnboundedAbove};

/// The typed fields of one object of a data file. A missing key keeps its field.
class DataFieldReader {
 public:
  /// `where` names the object in error lines (file and position in it).
  DataFieldReader(const nlohmann::json& object, std::string where, Log& log)
      : j_(object), where_(std::move(where)), log_(log) {}

  /// A finite number that `valid` accepts; `limits` says which ("> 0", "from 0 to 1").
  void Number(const char* key, float& out, const std::function<bool(float)>& valid, const char* limits);
  void Number(const char* key, float& out, DataRange range);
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
void ReadDataSection(const nlohmann::json& parent, const char* key, const std::string& where, T& out, Read read,
                     Log& log);

/// The whole of the file at `path`. When it cannot be read, logs
/// "<path>: cannot read the <what> data file; <fallback>" and gives nothing.
std::optional<std::string> ReadDataFile(const std::string& path, const std::string& what, const std::string& fallback,
                                        Log& log);
/// Where a data file shipped in the source tree's content/ folder lies, e.g. "garden/garden.json".
std::string ContentFilePath(const std::string& relative);

/// Logs that the section `key` is not an object (templates cannot reach Log's definition here).
void ReportNotAnObject(const std::string& where, const char* key, Log& log);

template <class T, class Read>
void ReadDataSection(const nlohmann::json& parent, const char* key, const std::string& where, T& out, Read read,
                     Log& log) {
  if (!parent.is_object() || !parent.contains(key)) return;
  if (!parent[key].is_object()) return ReportNotAnObject(where, key, log);
  DataFieldReader reader(parent[key], where + " " + key, log);
  read(reader, out);
}

}  // namespace hw

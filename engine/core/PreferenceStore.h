#pragma once
// The local preference store: integer, float and string keys kept in memory and
// written to their file only on Save(), atomically (write a temporary, then rename).
#include <map>
#include <string>
#include <variant>

namespace hw {

class Log;

class PreferenceStore {
 public:
  /// Loads `path` if it exists. An unreadable file is set aside as `<path>.corrupt`
  /// (so nothing stored is lost) and the store starts empty. Empty path: memory only.
  explicit PreferenceStore(std::string path = "", Log* log = nullptr);

  void SetInt(const std::string& key, int value) { values_[key] = value; }
  void SetFloat(const std::string& key, float value) { values_[key] = value; }
  void SetString(const std::string& key, const std::string& value) { values_[key] = value; }
  /// The stored value, or `fallback` when the key is missing or holds another type.
  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key) { values_.erase(key); }
  void DeleteAll() { values_.clear(); }

  /// Writes every key to the file. Returns false (and logs) when it cannot.
  bool Save();
  const std::string& path() const { return path_; }

 private:
  using Value = std::variant<int, float, std::string>;
  std::map<std::string, Value> values_;
  std::string path_;
  Log* log_;
};

}  // namespace hw

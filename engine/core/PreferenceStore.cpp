/*
 * Keeps preferences in one map and stores them as a JSON document with three groups, ints, floats
 * and strings, so a value's type survives a round trip. Loading happens once, in the constructor;
 * the getters then look at memory alone, and changes reach the disk when Save is called. A load
 * failure goes to the log, if there is one, and leaves an empty store.
 */
#include "engine/core/PreferenceStore.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace hw {

namespace fs = std::filesystem;

PreferenceStore::PreferenceStore(std::string path, Log* log) : path_(std::move(path)), log_(log) {
  if (path_.empty() || !fs::exists(path_)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  try {
    const auto doc = nlohmann::json::parse(buf.str());
    // at() throws when a group is missing, so a document that parses but has no "floats" is
    // treated like broken JSON.
    for (const auto& [k, v] : doc.at("ints").items()) values_[k] = v.get<int>();
    for (const auto& [k, v] : doc.at("floats").items()) values_[k] = v.get<float>();
    for (const auto& [k, v] : doc.at("strings").items()) values_[k] = v.get<std::string>();
  } catch (const std::exception& e) {
    // Groups read before the failure are already in the map; good ints followed by a bad float
    // would otherwise leave half a store.
    values_.clear();
    std::error_code ec;
    fs::rename(path_, path_ + ".corrupt", ec);
    if (log_) log_->Error("preference store " + path_ + " is unreadable (" + e.what() + "); kept as .corrupt, starting empty");
  }
}

int PreferenceStore::GetInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto p = std::get_if<int>(&it->second)) return *p;
  return fallback;
}

float PreferenceStore::GetFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto p = std::get_if<float>(&it->second)) return *p;
  return fallback;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto p = std::get_if<std::string>(&it->second)) return *p;
  return fallback;
}

bool PreferenceStore::Save() {
  if (path_.empty()) return true;
  // Empty groups are written too, because the constructor insists on finding all three.
  nlohmann::json doc = {{"ints", nlohmann::json::object()}, {"floats", nlohmann::json::object()},
                        {"strings", nlohmann::json::object()}};
  for (const auto& [k, v] : values_) {
    if (auto i = std::get_if<int>(&v)) doc["ints"][k] = *i;
    else if (auto f = std::get_if<float>(&v)) doc["floats"][k] = *f;
    else doc["strings"][k] = std::get<std::string>(v);
  }
  std::error_code ec;
  const fs::path target(path_);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string tmp = path_ + ".tmp";
  {
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
      if (log_) log_->Error("preference store: cannot write " + tmp);
      return false;
    }
    const std::string text = doc.dump(1);
    // Flushing here brings out a write error, such as a full disk, while the old file is still in
    // place.
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    std::fclose(f);
    if (!ok) {
      fs::remove(tmp, ec);
      if (log_) log_->Error("preference store: short write to " + tmp);
      return false;
    }
  }
  // The temporary lies in the target's own directory, so the rename replaces the file in one step;
  // any earlier failure leaves the previous preferences as they were.
  fs::rename(tmp, target, ec);
  if (ec) {
    if (log_) log_->Error("preference store: cannot replace " + path_ + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace hw

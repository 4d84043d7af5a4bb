/*
 * Lays the stored overrides over the file's values, and checks and stores new overrides. Nothing
 * is cached, and the file's values are held by reference, so their map must outlive this object.
 */
#include "backend/service/RemoteConfig.h"

#include "net/protocol/Utf8.h"

namespace hw::backend {

Outcome<std::map<std::string, std::string>> RemoteConfig::Values() {
  auto overrides = store_.ReadConfig();
  if (!overrides) return Fail(BackendError::Failure, overrides.error());
  std::map<std::string, std::string> values = fileValues_;
  // Replaces a file value or adds a key the file does not have.
  for (auto& [key, value] : *overrides) values[key] = std::move(value);
  return values;
}

Failure RemoteConfig::Set(const std::string& key, const std::string& value) {
  if (key.empty() || key.size() > kMaxKeyBytes || !net::IsValidUtf8(key)) return Fail(BackendError::BadRequest, "bad config key");
  if (value.size() > kMaxValueBytes || !net::IsValidUtf8(value)) return Fail(BackendError::TooLarge, "config value too large or not UTF-8");
  if (auto s = store_.WriteConfig(key, value); !s) return Fail(BackendError::Failure, s.error());
  return std::nullopt;
}

}  // namespace hw::backend

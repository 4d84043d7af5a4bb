#pragma once
// Remote configuration: the values of the server's settings, over which the
// operator's changes (`hedgewatch-backend admin set-config`, kept in the store)
// win. Read from the store on every fetch, so a change reaches every backend
// process on the database at once, without a restart.
#include <map>
#include <string>

#include "backend/protocol/BackendError.h"
#include "backend/storage/Store.h"

namespace hw::backend {

class RemoteConfig {
 public:
  static constexpr std::size_t kMaxKeyBytes = 256;
  static constexpr std::size_t kMaxValueBytes = 64 * 1024;

  RemoteConfig(Store& store, const std::map<std::string, std::string>& fileValues) : store_(store), fileValues_(fileValues) {}
  Outcome<std::map<std::string, std::string>> Values();
  Failure Set(const std::string& key, const std::string& value);

 private:
  Store& store_;
  const std::map<std::string, std::string>& fileValues_;
};

}  // namespace hw::backend

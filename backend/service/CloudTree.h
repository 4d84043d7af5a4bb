#pragma once
// The data tree: read once, set a value, set raw JSON text, and atomic
// multi-path updates, with server timestamps resolved on the server and every
// write checked against DataRules before it is stored. A branch that was
// stored earlier but no longer decodes is never overwritten by a write.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "backend/service/DataRules.h"
#include "backend/storage/Store.h"

namespace hw::backend {

struct TreeValue {
  bool exists = false;
  Json value;
};

class CloudTree {
 public:
  CloudTree(Store& store, const DataLimits& limits, std::function<std::int64_t()> nowMillis)
      : store_(store), limits_(limits), now_(std::move(nowMillis)) {}

  Outcome<TreeValue> Get(const Caller& caller, const std::string& path);
  Failure Set(const Caller& caller, const std::string& path, Json value);
  /// `json` is JSON text, parsed within the limits.
  Failure SetRaw(const Caller& caller, const std::string& path, const std::string& json);
  /// Each key of `values` is a path relative to `base`; all are written or none.
  Failure Update(const Caller& caller, const std::string& base, const Json& values);

 private:
  Outcome<DataPath> CheckedPath(const Caller& caller, const std::string& path);
  Failure Write(const Caller& caller, std::vector<std::pair<DataPath, Json>> writes);

  Store& store_;
  const DataLimits& limits_;
  std::function<std::int64_t()> now_;
};

}  // namespace hw::backend

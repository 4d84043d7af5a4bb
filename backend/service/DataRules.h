#pragma once
// Who may read and write what in the data tree. A signed-in user reaches only
// `users/<own uid>/…` and `PlayerStats/<own uid>`. In a user's branch the ban
// flag and the creation time are the server's: a client may create them once,
// as the sign-in's record does (isBanned false, createdAt the server
// timestamp), and never change or remove them afterwards; the operator may.
// `coins` stays a non-negative integer that fits in 64 bits, for everyone.
#include <cstdint>
#include <string>

#include "backend/protocol/BackendError.h"
#include "backend/protocol/CheckedJson.h"
#include "backend/protocol/DataPath.h"

namespace hw::backend {

/// Who is asking: a signed-in user, or the operator (admin commands).
struct Caller {
  std::string uid;
  bool isOperator = false;
};

class DataRules {
 public:
  static bool MayAccess(const Caller& caller, const DataPath& path);
  /// Checks a branch as it would be after a write, against what it was before.
  /// `nowMillis` is the time server timestamps in this write resolved to.
  static Failure CheckBranch(const Caller& caller, const std::string& key, const Json& before, const Json& after,
                             std::int64_t nowMillis);
};

/// The value at `segments` below `root`, or null when there is none.
const Json* FindAt(const Json& root, const std::vector<std::string>& segments);
/// Puts `value` at `segments` below `root` (null removes it and empty parents).
void PutAt(Json& root, const std::vector<std::string>& segments, Json value);

}  // namespace hw::backend

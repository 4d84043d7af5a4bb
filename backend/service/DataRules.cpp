/*
 * Decides whether a caller may touch a path and whether a changed branch may be stored, and reads
 * or edits values inside a JSON tree. MayAccess looks only at the path, while CheckBranch compares
 * the branch before and after, so a protected field is caught whether it was written directly or
 * inside a larger object. No state is kept between calls. CheckBranch reads through FindAt, for
 * which a stored JSON null counts as absent.
 */
#include "backend/service/DataRules.h"

#include <limits>

namespace hw::backend {
namespace {

struct ProtectedField {
  std::vector<std::string> at;
  /// The only value a client may create the field with.
  bool (*allowedInitial)(const Json& value, std::int64_t nowMillis);
};

const ProtectedField kUserFields[] = {
    {{"mainPlayerSettings", "isBanned"}, [](const Json& v, std::int64_t) { return v.is_boolean() && !v.get<bool>(); }},
    {{"mainPlayerSettings", "createdAt"},
     [](const Json& v, std::int64_t now) { return v.is_number_integer() && v.get<std::int64_t>() == now; }},
};

bool IsCoinAmount(const Json& v) {
  // Compared as unsigned so that large values are not converted first: 9223372036854775807 passes,
  // 9223372036854775808 does not. A float such as 5.0 is no integer here and is refused.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return v.is_number_integer() && v.get<std::int64_t>() >= 0;
}

}  // namespace

const Json* FindAt(const Json& root, const std::vector<std::string>& segments) {
  const Json* at = &root;
  for (const auto& s : segments) {
    if (!at->is_object()) return nullptr;
    auto it = at->find(s);
    if (it == at->end()) return nullptr;
    at = &*it;
  }
  return at->is_null() ? nullptr : at;
}

void PutAt(Json& root, const std::vector<std::string>& segments, Json value) {
  if (segments.empty()) {
    root = std::move(value);
    return;
  }
  // Removing a/b/c from {"a":{"b":{"c":1}}} erases c, then the emptied b and a, and leaves the
  // root null. `chain` holds the root and each parent on the way down, so the pruning can walk
  // back up.
  if (value.is_null()) {
    std::vector<Json*> chain{&root};
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
      Json* at = chain.back();
      if (!at->is_object() || !at->contains(segments[i])) return;
      chain.push_back(&(*at)[segments[i]]);
    }
    if (!chain.back()->is_object()) return;
    chain.back()->erase(segments.back());
    // Parents left empty go too, as if never written.
    for (std::size_t i = chain.size() - 1; i > 0 && chain[i]->empty(); --i) chain[i - 1]->erase(segments[i - 1]);
    if (root.is_object() && root.empty()) root = nullptr;
    return;
  }
  Json* at = &root;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    // A scalar in the way is replaced by an object: writing a/b over {"a":5} drops the 5.
    if (!at->is_object()) *at = Json::object();
    at = &(*at)[segments[i]];
  }
  if (!at->is_object()) *at = Json::object();
  (*at)[segments.back()] = std::move(value);
}

bool DataRules::MayAccess(const Caller& caller, const DataPath& path) {
  if (caller.isOperator) return true;
  const auto& s = path.segments();
  return s.size() >= 2 && (s[0] == "users" || s[0] == "PlayerStats") && s[1] == caller.uid && !caller.uid.empty();
}

Failure DataRules::CheckBranch(const Caller& caller, const std::string& key, const Json& before, const Json& after,
                               std::int64_t nowMillis) {
  if (key.rfind("users/", 0) != 0) return std::nullopt;
  if (const Json* coins = FindAt(after, {"coins"}); coins && !IsCoinAmount(*coins)) {
    return Fail(BackendError::InvalidValue, "coins must be a non-negative 64-bit integer");
  }
  if (caller.isOperator) return std::nullopt;
  for (const auto& field : kUserFields) {
    const Json* was = FindAt(before, field.at);
    const Json* now = FindAt(after, field.at);
    if (was == nullptr && now == nullptr) continue;
    // Writing back an unchanged value is allowed, so a client can store its whole branch again.
    if (was != nullptr && now != nullptr && *was == *now) continue;
    if (was == nullptr && field.allowedInitial(*now, nowMillis)) continue;
    return Fail(BackendError::PermissionDenied, "this field is the server's");
  }
  return std::nullopt;
}

}  // namespace hw::backend

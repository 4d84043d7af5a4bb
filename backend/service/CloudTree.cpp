/*
 * Reads and writes values at paths inside JSON documents that the store keeps as text, one per
 * branch. CheckedPath parses a path and asks the access rules before anything is read. Set, SetRaw
 * and Update all reduce to a list of path and value pairs for Write, which loads the branches,
 * changes them in memory, checks them and hands them back within one store update. An error at any
 * point in that update refuses the whole list.
 */
#include "backend/service/CloudTree.h"

#include <set>

namespace hw::backend {

// Parsing comes first because the access rule works on the parsed path, so a malformed path
// reports InvalidPath whoever asks.
Outcome<DataPath> CloudTree::CheckedPath(const Caller& caller, const std::string& text) {
  auto path = DataPath::Parse(text, limits_);
  if (!path) return Fail(BackendError::InvalidPath, path.error());
  if (!DataRules::MayAccess(caller, *path)) return Fail(BackendError::PermissionDenied, "not this user's data");
  return *path;
}

Outcome<TreeValue> CloudTree::Get(const Caller& caller, const std::string& text) {
  auto path = CheckedPath(caller, text);
  if (!path) return path.error();
  // A path of one segment is refused for operators too.
  if (path->size() < 2) return Fail(BackendError::PermissionDenied, "whole top-level nodes are not read");
  auto stored = store_.ReadDocument(path->DocumentKey());
  if (!stored) return Fail(BackendError::Failure, stored.error());
  // Neither a missing branch nor a missing value inside one is an error; both give the default
  // TreeValue.
  if (!*stored) return TreeValue{};
  auto document = DecodeStoredDocument(**stored, limits_);
  if (!document) return Fail(BackendError::Failure, "stored branch " + path->DocumentKey() + " does not decode: " + document.error());
  const Json* at = FindAt(*document, path->InDocument());
  if (!at) return TreeValue{};
  return TreeValue{true, *at};
}

Failure CloudTree::Set(const Caller& caller, const std::string& text, Json value) {
  auto path = CheckedPath(caller, text);
  if (!path) return path.error();
  std::vector<std::pair<DataPath, Json>> writes;
  writes.emplace_back(std::move(*path), std::move(value));
  return Write(caller, std::move(writes));
}

Failure CloudTree::SetRaw(const Caller& caller, const std::string& text, const std::string& json) {
  // The text is parsed under the size and depth limits before the path is looked at, so bad JSON
  // is reported first.
  auto value = ParseLimitedJson(json, limits_.maxBodyBytes, limits_.maxDepth);
  if (!value) return Fail(BackendError::InvalidValue, value.error());
  return Set(caller, text, std::move(*value));
}

// Collects every pair before calling Write, so one bad path means that none of the values is
// stored.
Failure CloudTree::Update(const Caller& caller, const std::string& baseText, const Json& values) {
  if (!values.is_object() || values.empty()) return Fail(BackendError::BadRequest, "an update needs an object of paths");
  auto base = CheckedPath(caller, baseText);
  if (!base) return base.error();
  std::vector<std::pair<DataPath, Json>> writes;
  std::set<std::string> seen;
  for (const auto& [relative, value] : values.items()) {
    auto path = DataPath::Join(*base, relative, limits_);
    if (!path) return Fail(BackendError::InvalidPath, path.error());
    // Access to the base does not settle it; the rule is asked again for each full path.
    if (!DataRules::MayAccess(caller, *path)) return Fail(BackendError::PermissionDenied, "not this user's data");
    seen.insert(path->ToString());
    writes.emplace_back(std::move(*path), value);
  }
  // One path inside another would make the result depend on the order.
  for (const auto& p : seen) {
    auto next = seen.upper_bound(p);
    if (next != seen.end() && next->rfind(p + "/", 0) == 0) return Fail(BackendError::InvalidPath, "overlapping update paths");
  }
  return Write(caller, std::move(writes));
}

Failure CloudTree::Write(const Caller& caller, std::vector<std::pair<DataPath, Json>> writes) {
  // Read once, so all server timestamps in one update are equal and match the time given to the
  // branch rules.
  const std::int64_t now = now_();
  std::vector<std::string> keys;
  for (auto& [path, value] : writes) {
    if (path.size() < 2) return Fail(BackendError::PermissionDenied, "whole top-level nodes are not written");
    if (auto s = CheckWrittenValue(value, path.size(), limits_); !s) return Fail(BackendError::InvalidValue, s.error());
    ResolveServerTimestamps(value, now);
    keys.push_back(path.DocumentKey());
  }
  // Carries the precise error out of the callback, since a net::Status returned there holds only a
  // message.
  Failure refused;
  auto status = store_.UpdateDocuments(keys, [&](Documents& documents) -> net::Status {
    std::map<std::string, Json> before, after;
    for (const auto& [key, text] : documents) {
      // A branch that does not exist yet starts as null.
      Json doc;
      if (text) {
        auto decoded = DecodeStoredDocument(*text, limits_);
        if (!decoded) {
          refused = Fail(BackendError::Failure, "stored branch " + key + " does not decode; left as it is");
          return net::Error{"refused"};
        }
        doc = std::move(*decoded);
      }
      before[key] = doc;
      after[key] = std::move(doc);
    }
    // All values are put in place before any rule runs, so a change spread over several paths is
    // judged by its end result and not by a half-written state.
    for (auto& [path, value] : writes) PutAt(after[path.DocumentKey()], path.InDocument(), value);
    for (auto& [key, doc] : after) {
      // A branch left equal to its old content skips the rules, the size check and the rewrite.
      if (doc == before[key]) continue;
      if (auto f = DataRules::CheckBranch(caller, key, before[key], doc, now)) {
        refused = f;
        return net::Error{"refused"};
      }
      // A branch that ends up null is removed, not stored as the text null.
      if (doc.is_null()) {
        documents[key] = std::nullopt;
        continue;
      }
      std::string text = DumpJson(doc);
      // Measures the whole branch as text, not the value written: under a limit of 1048576 bytes,
      // a few more bytes are refused once the branch is nearly that long.
      if (text.size() > limits_.maxDocumentBytes) {
        refused = Fail(BackendError::TooLarge, "branch " + key + " would pass its size limit");
        return net::Error{"refused"};
      }
      documents[key] = std::move(text);
    }
    return {};
  });
  // Tested before status, which would otherwise turn each refusal into a general Failure reading
  // "refused".
  if (refused) return refused;
  if (!status) return Fail(BackendError::Failure, status.error());
  return std::nullopt;
}

}  // namespace hw::backend

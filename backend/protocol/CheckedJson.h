#pragma once
// JSON from outside (request bodies, raw JSON values, stored branches) is
// parsed only through here: bounded in bytes and nesting before the parser
// sees it, never throwing, and written values have their keys checked.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "backend/protocol/DataLimits.h"
#include "net/protocol/Result.h"

namespace hw::backend {

using Json = nlohmann::json;

/// Deepest nesting of arrays and objects in `text` (strings skipped); stops
/// counting once past `stopAt`.
std::size_t JsonNesting(std::string_view text, std::size_t stopAt);

/// Parses `text` as one JSON value of at most `maxBytes` and `maxDepth` levels.
net::Result<Json> ParseLimitedJson(std::string_view text, std::size_t maxBytes, std::size_t maxDepth);

/// A request body: a JSON object within the body limit.
net::Result<Json> DecodeRequestBody(std::string_view text, const DataLimits& limits);

/// A stored branch: a JSON value within the document limit. A branch that does
/// not decode is reported, never replaced.
net::Result<Json> DecodeStoredDocument(std::string_view text, const DataLimits& limits);

/// The server-timestamp placeholder, {".sv": "timestamp"}.
Json ServerTimestampPlaceholder();
bool IsServerTimestamp(const Json& value);

/// Checks a value about to be written at a path of `pathDepth` segments:
/// every object key valid, nesting within the depth limit. Placeholders count
/// as leaves.
net::Status CheckWrittenValue(const Json& value, std::size_t pathDepth, const DataLimits& limits);

/// Replaces every placeholder in `value` by `nowMillis`.
void ResolveServerTimestamps(Json& value, std::int64_t nowMillis);

/// Compact JSON text; invalid UTF-8 (never accepted, but stored data may be old) is replaced, not thrown on.
std::string DumpJson(const Json& value);

}  // namespace hw::backend

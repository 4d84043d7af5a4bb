/*
 * Bounds JSON text before parsing it and checks values before they are written. ParseLimitedJson
 * refuses by size, then by a quick nesting scan, and only then builds the tree; the body and
 * document decoders call it with their own limits. CheckWrittenValue walks a parsed value for
 * keys, numbers and depth, and ResolveServerTimestamps swaps placeholders for a time. Both ask
 * IsServerTimestamp, so they agree on what a placeholder is.
 */
#include "backend/protocol/CheckedJson.h"

#include <cmath>

#include "backend/protocol/DataPath.h"

namespace hw::backend {

// Counts brackets without parsing, so malformed text gets a number too. With `stopAt` 2, "[[[["
// returns 3 at the third bracket.
std::size_t JsonNesting(std::string_view text, std::size_t stopAt) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string and brackets behind it stay uncounted.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[': case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest > stopAt) return deepest;
        break;
      case ']': case '}':
        // A stray closer must not wrap the unsigned counter; the parser rejects such text later.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return deepest;
}

net::Result<Json> ParseLimitedJson(std::string_view text, std::size_t maxBytes, std::size_t maxDepth) {
  if (text.size() > maxBytes) return net::Error{"JSON larger than " + std::to_string(maxBytes) + " bytes"};
  if (JsonNesting(text, maxDepth) > maxDepth) return net::Error{"JSON nested deeper than " + std::to_string(maxDepth)};
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return net::Error{"not valid JSON"};
  return value;
}

net::Result<Json> DecodeRequestBody(std::string_view text, const DataLimits& limits) {
  // A body holds a value one level below its own object and a path above that.
  auto body = ParseLimitedJson(text, limits.maxBodyBytes, limits.maxDepth + 2);
  if (!body) return body;
  if (!body->is_object()) return net::Error{"the request body must be a JSON object"};
  return body;
}

net::Result<Json> DecodeStoredDocument(std::string_view text, const DataLimits& limits) {
  // Stored branches were checked when written; the margin keeps a lowered limit from locking old data out.
  return ParseLimitedJson(text, limits.maxDocumentBytes * 2, limits.maxDepth * 2);
}

Json ServerTimestampPlaceholder() { return Json{{".sv", "timestamp"}}; }

bool IsServerTimestamp(const Json& value) {
  if (!value.is_object() || value.size() != 1) return false;
  auto it = value.find(".sv");
  return it != value.end() && it->is_string() && it->get_ref<const std::string&>() == "timestamp";
}

namespace {

net::Status CheckNode(const Json& value, std::size_t depth, const DataLimits& limits) {
  // Must come before the key check: ".sv" holds a dot, which IsValidKey refuses.
  if (IsServerTimestamp(value)) return {};
  if (value.is_number_float() && !std::isfinite(value.get<double>())) return net::Error{"not a finite number"};
  if (!value.is_object() && !value.is_array()) return {};
  // A container takes a level itself. With maxDepth 32, a path of 31 segments may hold {"a":1} but
  // not {"a":{}}.
  if (depth + 1 > limits.maxDepth) return net::Error{"value nested too deep for its path"};
  if (value.is_array()) {
    for (const auto& item : value) {
      if (auto s = CheckNode(item, depth + 1, limits); !s) return s;
    }
    return {};
  }
  for (const auto& [key, item] : value.items()) {
    if (!IsValidKey(key, limits)) return net::Error{"object key not allowed"};
    if (auto s = CheckNode(item, depth + 1, limits); !s) return s;
  }
  return {};
}

}  // namespace

net::Status CheckWrittenValue(const Json& value, std::size_t pathDepth, const DataLimits& limits) {
  return CheckNode(value, pathDepth, limits);
}

void ResolveServerTimestamps(Json& value, std::int64_t nowMillis) {
  if (IsServerTimestamp(value)) {
    value = nowMillis;
    return;
  }
  if (value.is_object() || value.is_array()) {
    for (auto& item : value) ResolveServerTimestamps(item, nowMillis);
  }
}

std::string DumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace hw::backend

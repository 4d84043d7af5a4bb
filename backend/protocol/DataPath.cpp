/*
 * Splits slash-separated text into checked segments and puts them back together. Join sends the
 * relative part through Parse, then checks depth and length again, since two parts within the
 * limits can exceed them together. DocumentKey and InDocument cut after the second segment:
 * "users/u1/coins" gives the key "users/u1" and the remainder {"coins"}.
 */
#include "backend/protocol/DataPath.h"

#include "net/protocol/Utf8.h"

namespace hw::backend {

bool IsValidKey(std::string_view key, const DataLimits& limits) {
  if (key.empty() || key.size() > limits.maxKeyBytes || key == "." || key == "..") return false;
  // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative, fall below
  // 0x20 and get every non-ASCII key refused.
  for (unsigned char c : key) {
    if (c < 0x20 || c == 0x7f) return false;
    switch (c) {
      case '.': case '#': case '$': case '[': case ']': case '/': return false;
      default: break;
    }
  }
  return net::IsValidUtf8(key);
}

Result<DataPath> DataPath::Parse(std::string_view text, const DataLimits& limits) {
  if (text.empty()) return Error{"empty path"};
  if (text.size() > limits.maxPathBytes) return Error{"path longer than " + std::to_string(limits.maxPathBytes) + " bytes"};
  DataPath path;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = text.find('/', start);
    const std::string_view segment = text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Leading, trailing and doubled slashes each yield an empty segment, so "/a", "a/" and "a//b"
    // are refused.
    if (segment.empty()) return Error{"empty path segment"};
    if (!IsValidKey(segment, limits)) return Error{"path segment not allowed"};
    path.segments_.emplace_back(segment);
    if (path.segments_.size() > limits.maxDepth) return Error{"path deeper than " + std::to_string(limits.maxDepth)};
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return path;
}

Result<DataPath> DataPath::Join(const DataPath& base, std::string_view relative, const DataLimits& limits) {
  auto rel = Parse(relative, limits);
  if (!rel) return Error{rel.error()};
  DataPath joined = base;
  for (auto& s : rel->segments_) joined.segments_.push_back(std::move(s));
  if (joined.segments_.size() > limits.maxDepth) return Error{"path deeper than " + std::to_string(limits.maxDepth)};
  if (joined.ToString().size() > limits.maxPathBytes) return Error{"path too long"};
  return joined;
}

std::string DataPath::ToString() const {
  std::string out;
  for (const auto& s : segments_) {
    if (!out.empty()) out += '/';
    out += s;
  }
  return out;
}

std::string DataPath::DocumentKey() const {
  // A one-segment path is its own key, and InDocument is then empty, as it is for two segments.
  if (segments_.size() < 2) return segments_.empty() ? std::string() : segments_[0];
  return segments_[0] + "/" + segments_[1];
}

std::vector<std::string> DataPath::InDocument() const {
  if (segments_.size() <= 2) return {};
  return {segments_.begin() + 2, segments_.end()};
}

}  // namespace hw::backend

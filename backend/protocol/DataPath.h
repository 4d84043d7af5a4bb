#pragma once
// A checked path into the data tree: "users/<uid>/coins". Segments are
// non-empty, at most DataLimits::maxKeyBytes of well-formed UTF-8, never "."
// or "..", and hold none of . # $ [ ] / or control characters; the path has at
// most maxDepth segments and maxPathBytes bytes.
#include <string>
#include <string_view>
#include <vector>

#include "backend/protocol/DataLimits.h"
#include "net/protocol/Result.h"

namespace hw::backend {

using net::Error;
using net::Result;
using net::Status;

/// Whether `key` may name an object member or a path segment.
bool IsValidKey(std::string_view key, const DataLimits& limits);

class DataPath {
 public:
  static Result<DataPath> Parse(std::string_view text, const DataLimits& limits);
  /// `base` followed by the segments of `relative` (itself checked).
  static Result<DataPath> Join(const DataPath& base, std::string_view relative, const DataLimits& limits);

  const std::vector<std::string>& segments() const { return segments_; }
  std::size_t size() const { return segments_.size(); }
  std::string ToString() const;
  /// The stored branch the path falls in: its first two segments ("users/<uid>").
  std::string DocumentKey() const;
  /// The segments below the branch.
  std::vector<std::string> InDocument() const;

 private:
  std::vector<std::string> segments_;
};

}  // namespace hw::backend

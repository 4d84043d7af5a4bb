// libFuzzer target for data-tree paths: any bytes give a checked path or an
// error; a checked path prints back to the same text, stays within the limits,
// and a value put at it is found there again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "backend/protocol/DataPath.h"
#include "backend/service/DataRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hw::backend;
  const DataLimits limits;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('|');
  auto path = DataPath::Parse(text.substr(0, split), limits);
  if (!path) return 0;
  if (path->ToString() != text.substr(0, split) || path->size() > limits.maxDepth || path->ToString().size() > limits.maxPathBytes) {
    std::abort();
  }
  for (const auto& s : path->segments()) {
    if (!IsValidKey(s, limits) || s == ".." || s.find('/') != std::string::npos) std::abort();
  }
  if (split != std::string::npos) {
    auto joined = DataPath::Join(*path, text.substr(split + 1), limits);
    if (joined && (joined->size() > limits.maxDepth || joined->ToString().size() > limits.maxPathBytes)) std::abort();
  }
  Json root;
  PutAt(root, path->segments(), 42);
  const Json* found = FindAt(root, path->segments());
  if (!found || *found != 42) std::abort();
  PutAt(root, path->segments(), nullptr);
  if (!root.is_null()) std::abort();
  return 0;
}

#pragma once
// Bounds on what the data tree accepts from outside. The server's settings may
// lower or raise them; the defaults suit the game's branches with room to spare.
#include <cstddef>

namespace hw::backend {

struct DataLimits {
  std::size_t maxPathBytes = 768;
  std::size_t maxKeyBytes = 128;        ///< One path segment or one object key.
  std::size_t maxDepth = 32;            ///< Path segments plus JSON nesting below them.
  std::size_t maxBodyBytes = 256 * 1024;  ///< One request body.
  std::size_t maxDocumentBytes = 1024 * 1024;  ///< One stored branch (`users/<uid>`).
};

}  // namespace hw::backend

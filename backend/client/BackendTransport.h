#pragma once
// How the client reaches a backend: over HTTP(S) to hedgewatch-backend, or the
// embedded service in-process. One transport serves one thread at a time; the
// client makes one per thread it runs.
#include <functional>
#include <memory>
#include <string>

#include "backend/service/BackendService.h"

namespace hw::backend {

/// Status of a reply that never came: the server could not be reached.
inline constexpr int kUnreachable = 0;

class BackendTransport {
 public:
  virtual ~BackendTransport() = default;
  /// The server's reply, or status kUnreachable with NetworkRequestFailed.
  virtual Reply Call(const Request& request) = 0;
  /// Makes a Call under way on another thread return soon (the client is stopping).
  virtual void Interrupt() = 0;
};

using TransportFactory = std::function<std::unique_ptr<BackendTransport>()>;

Reply UnreachableReply(const std::string& why);

}  // namespace hw::backend

#pragma once
// ENet's platform socket calls (enet_socket_send, _receive, _wait) routed
// through a DatagramBatch while a BatchScope is open on the calling thread.
//
// ENet is linked as a shared library whose own calls to these functions go
// through the dynamic linker, so the definitions here (exported from the
// program, see net/CMakeLists.txt) take their place. Outside a scope, and for
// every other socket, they do exactly what ENet's own do. ENet then builds and
// parses the same datagrams as always; only how many cross the kernel per call
// changes.
#include "net/transport/DatagramBatch.h"

namespace hw::net::enet {

/// For as long as it lives on this thread, ENet's socket calls on `batch.fd()`
/// made from this thread go through `batch`. Scopes nest.
class BatchScope {
 public:
  explicit BatchScope(DatagramBatch& batch);
  ~BatchScope();
  BatchScope(const BatchScope&) = delete;
  BatchScope& operator=(const BatchScope&) = delete;

 private:
  DatagramBatch* previous_;
};

/// Whether ENet's calls reach the definitions here (false when the program
/// was linked without exporting them: ENet then sends one datagram per call).
bool BatchingAvailable();

}  // namespace hw::net::enet

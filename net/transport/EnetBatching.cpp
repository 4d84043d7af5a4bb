/*
 * Redirects ENet's socket send, receive and wait calls to the DatagramBatch that the current
 * thread has made active, or forwards them to ENet's own functions. BatchScope sets a thread-local
 * pointer, and each replacement asks BatchFor whether the call's socket belongs to that batch. The
 * pointer is per thread, so a scope never affects calls made on other threads.
 */
#include "net/transport/EnetBatching.h"

#include <dlfcn.h>
#include <enet/enet.h>

#include <cstring>

namespace hw::net::enet {
namespace {

thread_local DatagramBatch* tBatch = nullptr;

DatagramBatch* BatchFor(ENetSocket socket) { return tBatch && tBatch->fd() == socket ? tBatch : nullptr; }

using SendFn = int (*)(ENetSocket, const ENetAddress*, const ENetBuffer*, size_t);
using ReceiveFn = int (*)(ENetSocket, ENetAddress*, ENetBuffer*, size_t);
using WaitFn = int (*)(ENetSocket, enet_uint32*, enet_uint32);

/// ENet's own definition of `name`, the next one after ours.
template <class Fn>
Fn EnetOwn(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// ENetAddress keeps the host in network order but the port in host order, so only the port is
// converted.
sockaddr_in SocketAddress(const ENetAddress& a) {
  sockaddr_in s{};
  s.sin_family = AF_INET;
  s.sin_port = ENET_HOST_TO_NET_16(a.port);
  s.sin_addr.s_addr = a.host;
  return s;
}

}  // namespace

BatchScope::BatchScope(DatagramBatch& batch) : previous_(tBatch) { tBatch = &batch; }
// Puts back the enclosing scope's batch, so scopes must end in reverse order on the thread that
// opened them.
BatchScope::~BatchScope() { tBatch = previous_; }

bool BatchingAvailable() {
  // Looks the name up in the global scope, as the dynamic linker does for ENet's calls; finding
  // another address means ours is bypassed.
  return dlsym(RTLD_DEFAULT, "enet_socket_send") == reinterpret_cast<void*>(&enet_socket_send);
}

}  // namespace hw::net::enet

using hw::net::DatagramBatch;
using namespace hw::net::enet;

// ENetBuffer is laid out as iovec on Unix (ENet's own unix.c relies on it).
static_assert(sizeof(ENetBuffer) == sizeof(iovec));

extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
  DatagramBatch* batch = BatchFor(socket);
  if (!batch || !address) {
    static const SendFn own = EnetOwn<SendFn>("enet_socket_send");
    return own(socket, address, buffers, bufferCount);
  }
  return batch->Queue(SocketAddress(*address), {reinterpret_cast<const iovec*>(buffers), bufferCount});
}

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
  DatagramBatch* batch = BatchFor(socket);
  if (!batch || bufferCount != 1) {
    static const ReceiveFn own = EnetOwn<ReceiveFn>("enet_socket_receive");
    return own(socket, address, buffers, bufferCount);
  }
  sockaddr_in from{};
  const int length = batch->Receive(from, {static_cast<std::uint8_t*>(buffers[0].data), buffers[0].dataLength});
  // With nothing read there is no sender, so the caller's address stays untouched.
  if (length > 0 && address) {
    address->host = from.sin_addr.s_addr;
    address->port = ENET_NET_TO_HOST_16(from.sin_port);
  }
  return length;
}

extern "C" int enet_socket_wait(ENetSocket socket, enet_uint32* condition, enet_uint32 timeout) {
  DatagramBatch* batch = BatchFor(socket);
  // The batch's Wait reports only readable and interrupted, so waiting to send needs ENet's own
  // call. Queued datagrams are flushed first, or they would sit out the wait.
  if (!batch || (*condition & ENET_SOCKET_WAIT_SEND)) {
    static const WaitFn own = EnetOwn<WaitFn>("enet_socket_wait");
    if (batch) batch->Flush();
    return own(socket, condition, timeout);
  }
  const int result = batch->Wait(timeout);
  if (result < 0) return -1;
  *condition = ENET_SOCKET_WAIT_NONE;
  if (result & DatagramBatch::kInterrupted) *condition |= ENET_SOCKET_WAIT_INTERRUPT;
  if (result & DatagramBatch::kReadable) *condition |= ENET_SOCKET_WAIT_RECEIVE;
  return 0;
}

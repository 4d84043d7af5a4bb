#pragma once
// Many datagrams per system call on one non-blocking UDP socket: received
// with recvmmsg and handed out one at a time, queued for sending and sent with
// sendmmsg. A busy relay otherwise spends most of its time entering the kernel
// once per datagram.
//
// What the socket will not take (EAGAIN, ENOBUFS) stays queued for the next
// flush; a datagram the kernel refuses outright (an unreachable address) is
// dropped alone and the rest still go. A datagram longer than a receive slot
// is dropped whole, never handed out cut short. Wait() also wakes on Wake(),
// from any thread, so another thread can hand this socket's owner work.
//
// Batches of sockets sharing one port (SO_REUSEPORT) may hand each other
// datagrams: the kernel picks a socket by the sender's address, while whose
// a datagram is may be decided by its contents (a router), so a datagram
// received here for another batch goes to that batch's inbox and is handed
// out there as if its own socket had read it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace hw::net {

/// The two system calls, replaceable so a test can make the kernel refuse or
/// take part of a batch.
struct DatagramCalls {
  int (*recvmmsg)(int fd, mmsghdr* messages, unsigned count, int flags, timespec* timeout) = &::recvmmsg;
  int (*sendmmsg)(int fd, mmsghdr* messages, unsigned count, int flags) = &::sendmmsg;
};

struct DatagramBatchCounters {
  std::int64_t receiveCalls = 0;
  std::int64_t received = 0;
  std::int64_t truncatedDropped = 0;  ///< Longer than a slot: dropped, not handed out cut short.
  std::int64_t sendCalls = 0;
  std::int64_t sent = 0;
  std::int64_t deferred = 0;          ///< Times the socket took less than was queued; the rest went later.
  std::int64_t sendDropped = 0;       ///< Refused by the kernel for their address, or no room left in the queue.
  std::int64_t handedOn = 0;          ///< Read here, handed to the batch whose they are.
};

class DatagramBatch {
 public:
  /// Bytes of one slot: the largest datagram ENet sends or takes.
  static constexpr std::size_t kSlotBytes = 4096;
  static constexpr std::size_t kDefaultSlots = 64;

  explicit DatagramBatch(int fd, std::size_t slots = kDefaultSlots, DatagramCalls calls = {});
  ~DatagramBatch();
  DatagramBatch(const DatagramBatch&) = delete;
  DatagramBatch& operator=(const DatagramBatch&) = delete;

  int fd() const { return fd_; }

  /// The next datagram (from the batch, or a new batch from the socket) copied
  /// into `into`: its length, 0 when none is waiting, -1 on a socket error.
  /// One longer than `into` is dropped like a truncated one.
  int Receive(sockaddr_in& from, std::span<std::uint8_t> into);
  bool HasReceived() const {
    return nextReceived_ < receivedCount_ || nextFromInbox_ < fromInbox_.size() || inboxPending_.load(std::memory_order_acquire);
  }

  /// Queues one datagram made of `parts`; sends the queue first when it is full.
  /// Returns its length (the kernel's answer comes at the flush), or -1 when it
  /// is longer than a slot.
  int Queue(const sockaddr_in& to, std::span<const iovec> parts);
  /// Sends what is queued; what the socket would not take stays queued.
  void Flush();
  std::size_t queued() const { return queued_; }

  enum WaitResult : unsigned { kNothing = 0, kReadable = 1, kWritable = 2, kWoken = 4, kInterrupted = 8 };
  /// Flushes, then waits up to `timeoutMs` for a datagram (or already has one),
  /// for room to send what is still queued, or for Wake(). -1 on error.
  int Wait(std::uint32_t timeoutMs);
  /// Ends a Wait() now or the next one at once. Safe from any thread.
  void Wake();

  const DatagramBatchCounters& counters() const { return counters_; }

  /// Whose a received datagram is: another batch (handed to it), or null for this one's.
  using Router = std::function<DatagramBatch*(std::span<const std::uint8_t> datagram)>;
  /// Set before the batch is used, on its own thread.
  void SetRouter(Router router) { router_ = std::move(router); }
  /// Takes a datagram another batch read for this one. Safe from any thread;
  /// wakes this batch's Wait().
  void Deliver(const sockaddr_in& from, std::span<const std::uint8_t> datagram);

 private:
  int Refill();
  bool RefillFromInbox();
  void SendQueued();

  int fd_;
  int wakeFd_ = -1;
  std::atomic<bool> wakePending_{false};  ///< A wake written and not yet read: no second write needed.
  DatagramCalls calls_;
  std::size_t slots_;
  std::vector<std::uint8_t> receiveBytes_, sendBytes_;
  std::vector<mmsghdr> receiveHeaders_, sendHeaders_;
  std::vector<iovec> receiveIov_, sendIov_;
  std::vector<sockaddr_in> receiveFrom_, sendTo_;
  std::size_t receivedCount_ = 0, nextReceived_ = 0;
  std::size_t queued_ = 0;
  DatagramBatchCounters counters_;
  Router router_;
  /// Datagrams handed by other batches: (address, length, bytes) back to back.
  std::mutex inboxMutex_;
  std::vector<std::uint8_t> inbox_;
  std::atomic<bool> inboxPending_{false};
  std::vector<std::uint8_t> fromInbox_;  ///< Taken from the inbox, handed out from `nextFromInbox_`.
  std::size_t nextFromInbox_ = 0;
};

}  // namespace hw::net

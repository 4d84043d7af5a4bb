/*
 * Moves datagrams between a UDP socket and fixed slots in batches, with a queue in each direction.
 * Receive hands out datagrams passed on by other batches first, then those left from the last
 * socket read, and only then asks the kernel for more. Queue fills send slots, which are sent when
 * they run out or at a flush, and Wait flushes before it sleeps. Other threads touch only the
 * inbox, under its mutex, and the wake flag with its eventfd; everything else belongs to the
 * owning thread.
 */
#include "net/transport/DatagramBatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hw::net {
namespace {

bool SocketIsFull(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS; }

// Ties slot i to its bytes and address for good: slot 3 starts at byte 3 * 4096 = 12288. The
// headers hold raw pointers into the other vectors, so those must have their final size before
// this runs and must not be resized afterwards.
void PointHeaders(std::vector<mmsghdr>& headers, std::vector<iovec>& iov, std::vector<std::uint8_t>& bytes,
                  std::vector<sockaddr_in>& addresses) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    iov[i] = {bytes.data() + i * DatagramBatch::kSlotBytes, DatagramBatch::kSlotBytes};
    headers[i] = {};
    headers[i].msg_hdr.msg_iov = &iov[i];
    headers[i].msg_hdr.msg_iovlen = 1;
    headers[i].msg_hdr.msg_name = &addresses[i];
    headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
  }
}

}  // namespace

// At least one slot is kept even when 0 are asked for. The socket stays the caller's: the
// destructor closes only the eventfd made here.
DatagramBatch::DatagramBatch(int fd, std::size_t slots, DatagramCalls calls)
    : fd_(fd), calls_(calls), slots_(slots < 1 ? 1 : slots) {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  for (auto* bytes : {&receiveBytes_, &sendBytes_}) bytes->assign(slots_ * kSlotBytes, 0);
  receiveHeaders_.resize(slots_);
  sendHeaders_.resize(slots_);
  receiveIov_.resize(slots_);
  sendIov_.resize(slots_);
  receiveFrom_.resize(slots_);
  sendTo_.resize(slots_);
  PointHeaders(receiveHeaders_, receiveIov_, receiveBytes_, receiveFrom_);
  PointHeaders(sendHeaders_, sendIov_, sendBytes_, sendTo_);
}

DatagramBatch::~DatagramBatch() {
  if (wakeFd_ >= 0) close(wakeFd_);
}

// Overwrites the receive slots, so it may run only once all of the last batch has been handed out.
// On failure the batch stays empty and errno is left for Receive to judge.
int DatagramBatch::Refill() {
  nextReceived_ = receivedCount_ = 0;
  for (std::size_t i = 0; i < slots_; ++i) {
    receiveHeaders_[i].msg_len = 0;
    receiveHeaders_[i].msg_hdr.msg_flags = 0;
    // The kernel overwrites this with the length of the address it stored, so it is set back to
    // the full size for each call.
    receiveHeaders_[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
  }
  ++counters_.receiveCalls;
  const int got = calls_.recvmmsg(fd_, receiveHeaders_.data(), static_cast<unsigned>(slots_), MSG_DONTWAIT, nullptr);
  if (got > 0) receivedCount_ = static_cast<std::size_t>(got);
  return got;
}

void DatagramBatch::Deliver(const sockaddr_in& from, std::span<const std::uint8_t> datagram) {
  const auto length = static_cast<std::uint32_t>(datagram.size());
  {
    const std::lock_guard lock(inboxMutex_);
    const std::size_t at = inbox_.size();
    inbox_.resize(at + sizeof from + sizeof length + datagram.size());
    std::memcpy(inbox_.data() + at, &from, sizeof from);
    std::memcpy(inbox_.data() + at + sizeof from, &length, sizeof length);
    if (!datagram.empty()) std::memcpy(inbox_.data() + at + sizeof from + sizeof length, datagram.data(), datagram.size());
    // Set under the mutex, as RefillFromInbox clears it, so the flag cannot be cleared over a
    // datagram that has just been added.
    inboxPending_.store(true, std::memory_order_release);
  }
  Wake();
}

// Call it only when `fromInbox_` is used up, as what is left there is discarded. The flag is
// checked first so that an idle inbox costs no lock.
bool DatagramBatch::RefillFromInbox() {
  if (!inboxPending_.load(std::memory_order_acquire)) return false;
  fromInbox_.clear();
  nextFromInbox_ = 0;
  {
    const std::lock_guard lock(inboxMutex_);
    fromInbox_.swap(inbox_);  // the emptied buffer keeps its capacity for the next hand-overs
    inboxPending_.store(false, std::memory_order_relaxed);
  }
  return !fromInbox_.empty();
}

int DatagramBatch::Receive(sockaddr_in& from, std::span<std::uint8_t> into) {
  for (;;) {
    if (nextFromInbox_ < fromInbox_.size() || RefillFromInbox()) {
      std::uint32_t length = 0;
      std::memcpy(&from, fromInbox_.data() + nextFromInbox_, sizeof from);
      std::memcpy(&length, fromInbox_.data() + nextFromInbox_ + sizeof from, sizeof length);
      const std::uint8_t* data = fromInbox_.data() + nextFromInbox_ + sizeof from + sizeof length;
      // Moved on before the size check, so a datagram dropped as too long is not met again on the
      // next pass.
      nextFromInbox_ += sizeof from + sizeof length + length;
      if (length > into.size()) {
        ++counters_.truncatedDropped;
        continue;
      }
      ++counters_.received;
      std::memcpy(into.data(), data, length);
      return static_cast<int>(length);
    }
    if (nextReceived_ >= receivedCount_) {
      const int got = Refill();
      if (got == 0) return 0;
      if (got < 0) {
        // A signal interrupted the call before it read anything, so it is tried again; an empty
        // socket, below, is the normal end and not an error.
        if (errno == EINTR) continue;
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
      }
    }
    const mmsghdr& m = receiveHeaders_[nextReceived_];
    const std::uint8_t* data = receiveBytes_.data() + nextReceived_ * kSlotBytes;
    from = receiveFrom_[nextReceived_];
    ++nextReceived_;
    // The kernel sets MSG_TRUNC when a datagram was longer than its slot and its tail is lost.
    if ((m.msg_hdr.msg_flags & MSG_TRUNC) || m.msg_len > into.size()) {
      ++counters_.truncatedDropped;
      continue;
    }
    // Only datagrams read from this socket are routed. Those from the inbox skip this step, so two
    // batches cannot pass one back and forth.
    if (router_) {
      DatagramBatch* owner = router_({data, m.msg_len});
      if (owner && owner != this) {
        ++counters_.handedOn;
        owner->Deliver(from, {data, m.msg_len});
        continue;
      }
    }
    ++counters_.received;
    std::memcpy(into.data(), data, m.msg_len);
    return static_cast<int>(m.msg_len);
  }
}

// The parts are copied into the slot, so the caller may reuse its buffers at once. A length in
// return means accepted, not sent: it is also returned when the datagram is dropped because the
// queue stays full.
int DatagramBatch::Queue(const sockaddr_in& to, std::span<const iovec> parts) {
  std::size_t length = 0;
  for (const iovec& part : parts) length += part.iov_len;
  if (length > kSlotBytes) return -1;
  if (queued_ == slots_) SendQueued();
  if (queued_ == slots_) {
    ++counters_.sendDropped;  // the socket takes nothing: as a lost datagram, which the protocol repairs
    return static_cast<int>(length);
  }
  std::uint8_t* slot = sendBytes_.data() + queued_ * kSlotBytes;
  for (const iovec& part : parts) {
    std::memcpy(slot, part.iov_base, part.iov_len);
    slot += part.iov_len;
  }
  sendIov_[queued_].iov_len = length;
  sendTo_[queued_] = to;
  sendHeaders_[queued_].msg_hdr.msg_namelen = sizeof(sockaddr_in);
  ++queued_;
  return static_cast<int>(length);
}

// With 5 queued, a call that takes 2 and a next one that finds the socket full leave `done` at 2;
// the other 3 then move to slots 0 to 2, in order, for the next flush.
void DatagramBatch::SendQueued() {
  std::size_t done = 0;
  while (done < queued_) {
    ++counters_.sendCalls;
    const int sent = calls_.sendmmsg(fd_, sendHeaders_.data() + done, static_cast<unsigned>(queued_ - done), MSG_DONTWAIT);
    if (sent > 0) {
      done += static_cast<std::size_t>(sent);
      counters_.sent += sent;
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && SocketIsFull(errno)) {
      ++counters_.deferred;
      break;
    } else {
      // The first unsent one was refused for itself (its address); the others may still go.
      ++counters_.sendDropped;
      ++done;
    }
  }
  if (done == 0) return;
  const std::size_t left = queued_ - done;
  for (std::size_t i = 0; i < left; ++i) {
    // The bytes themselves must move, because each header keeps pointing at its own slot.
    std::memmove(sendBytes_.data() + i * kSlotBytes, sendBytes_.data() + (done + i) * kSlotBytes,
                 sendIov_[done + i].iov_len);
    sendIov_[i].iov_len = sendIov_[done + i].iov_len;
    sendTo_[i] = sendTo_[done + i];
  }
  queued_ = left;
}

void DatagramBatch::Flush() {
  if (queued_ > 0) SendQueued();
}

int DatagramBatch::Wait(std::uint32_t timeoutMs) {
  Flush();
  // poll sees only what is still in the kernel, so without this check datagrams already read into
  // slots could wait out the whole timeout.
  if (HasReceived()) return kReadable;
  // POLLOUT is asked for only while something is queued; a socket with room is writable at once,
  // and poll would return without waiting.
  pollfd fds[2] = {{fd_, static_cast<short>(POLLIN | (queued_ > 0 ? POLLOUT : 0)), 0}, {wakeFd_, POLLIN, 0}};
  const int ready = poll(fds, 2, static_cast<int>(timeoutMs));
  if (ready < 0) return errno == EINTR ? static_cast<int>(kInterrupted) : -1;
  int result = kNothing;
  // A pending socket error counts as readable, so the caller goes on to Receive.
  if (fds[0].revents & (POLLIN | POLLERR)) result |= kReadable;
  if (fds[0].revents & POLLOUT) {
    Flush();
    result |= kWritable;
  }
  if (fds[1].revents & POLLIN) {
    wakePending_ = false;  // before the read: a wake after it writes again
    eventfd_t ignored;
    eventfd_read(wakeFd_, &ignored);
    result |= kWoken;
    // The wake may have come from Deliver, whose datagrams never show on this socket; the result
    // is then kWoken and kReadable together, 4 + 1 = 5.
    if (inboxPending_.load(std::memory_order_acquire)) result |= kReadable;
  }
  return result;
}

// The eventfd keeps its count until it is read, so a wake sent while nobody waits still ends the
// next poll.
void DatagramBatch::Wake() {
  // Several workers handing work at once need to wake this one only once.
  if (!wakePending_.exchange(true)) eventfd_write(wakeFd_, 1);
}

}  // namespace hw::net

#include "net/server/RelayWorkers.h"

#include <cstring>

namespace hw::net {
namespace {

// No worker's section is open on this thread.
constexpr std::size_t kNoWorker = static_cast<std::size_t>(-1);
thread_local std::size_t tWorker = kNoWorker;

std::vector<std::uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }
std::string_view TextOf(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

void RelayEventBuffer::OnConnected(ConnectionId connection, std::string_view peer) {
  events_.push_back({Event::Kind::Connected, connection, Delivery::Reliable, BytesOf(peer)});
}

void RelayEventBuffer::OnReceived(ConnectionId connection, std::span<const std::uint8_t> message, Delivery delivery) {
  events_.push_back({Event::Kind::Received, connection, delivery, {message.begin(), message.end()}});
}

void RelayEventBuffer::OnDisconnected(ConnectionId connection, std::string_view reason) {
  events_.push_back({Event::Kind::Disconnected, connection, Delivery::Reliable, BytesOf(reason)});
}

void RelayEventBuffer::ReplayInto(ServerEventHandler& handler) {
  for (const Event& e : events_) {
    switch (e.kind) {
      case Event::Kind::Connected: handler.OnConnected(e.connection, TextOf(e.bytes)); break;
      case Event::Kind::Received: handler.OnReceived(e.connection, e.bytes, e.delivery); break;
      case Event::Kind::Disconnected: handler.OnDisconnected(e.connection, TextOf(e.bytes)); break;
    }
  }
  events_.clear();
}

WorkerLink::WorkerLink(std::vector<EnetServerTransport*> transports)
    : transports_(std::move(transports)), outboxes_(transports_.size()) {}

WorkerLink::Section::Section(WorkerLink& link, std::size_t index) : link_(link), previous_(tWorker) { tWorker = index; }

WorkerLink::Section::~Section() {
  tWorker = previous_;
  for (std::size_t w = 0; w < link_.outboxes_.size(); ++w) {
    if (!link_.outboxes_[w].touched) continue;
    link_.outboxes_[w].touched = false;
    link_.transports_[w]->Wake();
  }
}

void WorkerLink::Hand(std::size_t worker, std::span<const ConnectionId> to, ConnectionId close,
                      std::span<const std::uint8_t> bytes, Delivery delivery) {
  const EntryHeader header{static_cast<std::uint32_t>(to.size()), close, static_cast<std::uint32_t>(bytes.size()),
                           delivery};
  Outbox& box = outboxes_[worker];
  {
    const std::lock_guard lock(box.mutex);
    std::vector<std::uint8_t>& e = box.entries;
    const std::size_t at = e.size();
    e.resize(at + sizeof header + to.size_bytes() + bytes.size());
    std::memcpy(e.data() + at, &header, sizeof header);
    if (!to.empty()) std::memcpy(e.data() + at + sizeof header, to.data(), to.size_bytes());
    if (!bytes.empty()) std::memcpy(e.data() + at + sizeof header + to.size_bytes(), bytes.data(), bytes.size());
  }
  if (worker != tWorker) box.touched = true;
}

void WorkerLink::Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) {
  const ConnectionId one[] = {to};
  SendToMany(one, message, delivery);
}

void WorkerLink::SendToMany(std::span<const ConnectionId> to, std::span<const std::uint8_t> message,
                            Delivery delivery) {
  // Grouped by worker: each worker's share becomes one packet on its own host.
  thread_local std::vector<std::vector<ConnectionId>> byWorker;
  byWorker.resize(transports_.size());
  for (ConnectionId id : to) byWorker[workerOf(id)].push_back(id);
  for (std::size_t w = 0; w < byWorker.size(); ++w) {
    if (byWorker[w].empty()) continue;
    Hand(w, byWorker[w], 0, message, delivery);
    byWorker[w].clear();
  }
}

void WorkerLink::Close(ConnectionId connection, std::string_view reason) {
  Hand(workerOf(connection), {}, connection, {reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size()},
       Delivery::Reliable);
}

void WorkerLink::DrainOutbox(std::size_t index) {
  // Swapped with a buffer kept for the next time, so neither side allocates once warm.
  thread_local std::vector<std::uint8_t> taken;
  taken.clear();
  {
    const std::lock_guard lock(outboxes_[index].mutex);
    taken.swap(outboxes_[index].entries);
  }
  EnetServerTransport& transport = *transports_[index];
  thread_local std::vector<ConnectionId> to;
  for (std::size_t at = 0; at < taken.size();) {
    EntryHeader header;
    std::memcpy(&header, taken.data() + at, sizeof header);
    at += sizeof header;
    to.resize(header.receivers);
    if (!to.empty()) std::memcpy(to.data(), taken.data() + at, header.receivers * sizeof(ConnectionId));
    at += header.receivers * sizeof(ConnectionId);
    const std::span<const std::uint8_t> bytes(taken.data() + at, header.bytes);
    at += header.bytes;
    if (header.close != 0) {
      transport.Close(header.close, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } else {
      transport.SendToMany(to, bytes, header.delivery);
    }
  }
}

}  // namespace hw::net

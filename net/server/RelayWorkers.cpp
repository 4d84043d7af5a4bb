#include "net/server/RelayWorkers.h"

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

void WorkerLink::Hand(std::size_t worker, Handed handed) {
  Outbox& box = outboxes_[worker];
  {
    const std::lock_guard lock(box.mutex);
    box.handed.push_back(std::move(handed));
  }
  box.touched = true;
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
    if (w == tWorker) {
      transports_[w]->SendToMany(byWorker[w], message, delivery);
      byWorker[w].clear();
    } else {
      Hand(w, Handed{std::exchange(byWorker[w], {}), 0, {message.begin(), message.end()}, delivery});
    }
  }
}

void WorkerLink::Close(ConnectionId connection, std::string_view reason) {
  const std::size_t w = workerOf(connection);
  if (w == tWorker) {
    transports_[w]->Close(connection, reason);
  } else {
    Hand(w, Handed{{}, connection, BytesOf(reason), Delivery::Reliable});
  }
}

void WorkerLink::DrainOutbox(std::size_t index) {
  std::vector<Handed> handed;
  {
    const std::lock_guard lock(outboxes_[index].mutex);
    handed.swap(outboxes_[index].handed);
  }
  EnetServerTransport& transport = *transports_[index];
  for (const Handed& h : handed) {
    if (h.close != 0) {
      transport.Close(h.close, TextOf(h.message));
    } else {
      transport.SendToMany(h.to, h.message, h.delivery);
    }
  }
}

}  // namespace hw::net

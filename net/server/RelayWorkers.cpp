/*
 * Lets several worker threads drive one room server by turning calls into byte records. A
 * transport's events are appended to a flat log and later replayed into a handler; messages and
 * closes coming back are sorted by the worker serving each connection and appended to that
 * worker's outbox. Seats and room homes decide which worker that is, and seating a connection can
 * move it to another. A worker opens a Section around its calls into the room logic and drains its
 * own outbox to pass the records to its transport.
 */
#include "net/server/RelayWorkers.h"

#include <cstring>

namespace hw::net {
namespace {

// No worker's section is open on this thread.
constexpr std::size_t kNoWorker = static_cast<std::size_t>(-1);
// Set for the life of a Section. Hand uses it to tell this thread's own outbox from another
// worker's, and Placed to tell whether this thread may move the connection.
thread_local std::size_t tWorker = kNoWorker;

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
std::string_view TextOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

// Payload lengths vary, so a header can start at an unaligned offset; headers are therefore copied
// in and out with memcpy, not read in place. The payload is copied too, so the caller's span need
// not outlive the call.
void RelayEventBuffer::Add(Kind kind, ConnectionId connection, Delivery delivery, std::span<const std::uint8_t> bytes) {
  const Header header{kind, delivery, connection, static_cast<std::uint32_t>(bytes.size())};
  const std::size_t at = events_.size();
  events_.resize(at + sizeof header + bytes.size());
  std::memcpy(events_.data() + at, &header, sizeof header);
  if (!bytes.empty()) std::memcpy(events_.data() + at + sizeof header, bytes.data(), bytes.size());
}

void RelayEventBuffer::OnConnected(ConnectionId connection, std::string_view peer) {
  Add(Kind::Connected, connection, Delivery::Reliable, BytesOf(peer));
}

void RelayEventBuffer::OnReceived(ConnectionId connection, std::span<const std::uint8_t> message, Delivery delivery) {
  Add(Kind::Received, connection, delivery, message);
}

void RelayEventBuffer::OnDisconnected(ConnectionId connection, std::string_view reason) {
  Add(Kind::Disconnected, connection, Delivery::Reliable, BytesOf(reason));
}

// The handler gets views into the log itself, valid only during its call. It must not add events
// to this same buffer while the replay runs, since growing the log could move the bytes under
// those views.
void RelayEventBuffer::ReplayInto(ServerEventHandler& handler) {
  for (std::size_t at = 0; at < events_.size();) {
    Header h;
    std::memcpy(&h, events_.data() + at, sizeof h);
    const std::span<const std::uint8_t> bytes(events_.data() + at + sizeof h, h.bytes);
    at += sizeof h + h.bytes;
    switch (h.kind) {
      case Kind::Connected: handler.OnConnected(h.connection, TextOf(bytes)); break;
      case Kind::Received: handler.OnReceived(h.connection, bytes, h.delivery); break;
      case Kind::Disconnected: handler.OnDisconnected(h.connection, TextOf(bytes)); break;
    }
  }
  events_.clear();
}

WorkerLink::WorkerLink(std::vector<EnetServerTransport*> transports)
    : transports_(std::move(transports)), outboxes_(transports_.size()) {}

// The index set before is kept, so a nested section hands the thread back to the outer one.
WorkerLink::Section::Section(WorkerLink& link, std::size_t index) : link_(link), previous_(tWorker) { tWorker = index; }

// Waking here and not in Hand means that ten messages for one other worker cost a single wake.
WorkerLink::Section::~Section() {
  tWorker = previous_;
  for (std::size_t w = 0; w < link_.outboxes_.size(); ++w) {
    if (!link_.outboxes_[w].touched) continue;
    link_.outboxes_[w].touched = false;
    link_.transports_[w]->Wake();
  }
}

// A `close` of 0 marks a send to the ids in `to`; any other value closes that connection, with
// `bytes` as the reason. The outbox mutex is needed besides the room lock because DrainOutbox
// takes the entries under this mutex alone.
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
  // A thread's own outbox needs no wake: the worker drains it itself.
  if (worker != tWorker) box.touched = true;
}

void WorkerLink::Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) {
  const ConnectionId one[] = {to};
  SendToMany(one, message, delivery);
}

// For receivers on workers 0, 1 and 0, outbox 0 gets one record with two ids and outbox 1 a record
// with one id, each with its own copy of the message.
void WorkerLink::SendToMany(std::span<const ConnectionId> to, std::span<const std::uint8_t> message,
                            Delivery delivery) {
  // Grouped by worker: each worker's share becomes one packet on its own host.
  thread_local std::vector<std::vector<ConnectionId>> byWorker;
  byWorker.resize(transports_.size());
  for (ConnectionId id : to) byWorker[workerOf(id)].push_back(id);
  for (std::size_t w = 0; w < byWorker.size(); ++w) {
    if (byWorker[w].empty()) continue;
    Hand(w, byWorker[w], 0, message, delivery);
    // The lists outlive the call, so ids left in them would also receive the next message.
    byWorker[w].clear();
  }
}

// Goes through the same outbox as sends, so messages handed over earlier reach the transport
// before the close.
void WorkerLink::Close(ConnectionId connection, std::string_view reason) {
  Hand(workerOf(connection), {}, connection, BytesOf(reason), Delivery::Reliable);
}

// The seat is asked first because a moved connection keeps its id, which still leads to its first
// worker.
std::size_t WorkerLink::workerOf(ConnectionId id) const {
  auto it = seats_.find(id);
  return it != seats_.end() ? it->second.worker : EnetServerTransport::GroupMemberOf(id, transports_.size());
}

// When the count falls from 1 to 0 the home is erased, and the next connection seated there picks
// the room's worker anew. The seat keeps its own worker.
void WorkerLink::LeaveRoomHome(Seat& seat) {
  if (seat.room == 0) return;
  auto home = rooms_.find(seat.room);
  if (home != rooms_.end() && --home->second.connections <= 0) rooms_.erase(home);
  seat.room = 0;
}

// Say room 7 is empty: a connection on worker 0 makes 0 its home with a count of 1. One from
// worker 1 then raises the count to 2 and is moved to worker 0.
void WorkerLink::Placed(ConnectionId connection, std::uint64_t room) {
  Seat& seat = seats_.try_emplace(connection, Seat{workerOf(connection), 0}).first->second;
  // Being placed in the same room again must not count the connection twice.
  if (seat.room == room) return;
  LeaveRoomHome(seat);
  if (room == 0) return;
  seat.room = room;
  RoomHome& home = rooms_.try_emplace(room, RoomHome{seat.worker, 0}).first->second;
  ++home.connections;
  // Only the connection's own worker may take its peer out of its host; a
  // seat is always taken in a section of that worker, as its join is its own message.
  if (home.worker == seat.worker || seat.worker != tWorker) return;
  // What the room logic sent it so far goes out here first; what follows, from its new worker.
  DrainOutbox(seat.worker);
  // If the move fails, the seat keeps its present worker: the connection still counts in the room
  // and its messages go on through the old outbox.
  if (transports_[seat.worker]->MoveTo(connection, *transports_[home.worker])) {
    seat.worker = home.worker;
    ++moves_;
  }
}

void WorkerLink::Forgotten(ConnectionId connection) {
  auto it = seats_.find(connection);
  if (it == seats_.end()) return;
  LeaveRoomHome(it->second);
  seats_.erase(it);
}

void WorkerLink::DrainOutbox(std::size_t index) {
  // Swapped with a buffer kept for the next time, so neither side allocates once warm.
  thread_local std::vector<std::uint8_t> taken;
  taken.clear();
  {
    // Held for the swap alone, so workers handing over entries do not wait while this one sends.
    const std::lock_guard lock(outboxes_[index].mutex);
    taken.swap(outboxes_[index].entries);
  }
  EnetServerTransport& transport = *transports_[index];
  // A connection moved here was queued before anything sent to it here was, so it is here before its sends.
  transport.TakeOverArrivals();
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
      transport.Close(header.close, TextOf(bytes));
    } else {
      transport.SendToMany(to, bytes, header.delivery);
    }
  }
}

}  // namespace hw::net

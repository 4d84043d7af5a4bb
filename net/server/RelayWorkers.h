#pragma once
// What lets several relay workers share one room server. Each worker thread
// owns a transport of a group on one port (the kernel hands a client's
// datagrams to the same worker always); the room logic is one RoomServer,
// entered by one worker at a time with the events its transport gathered.
// Every message the room server sends goes to the outbox of the connection's
// worker (another worker is woken), and each worker sends its outbox itself
// after it has left the room lock: only a transport's own thread touches its
// ENet host, a packet is never shared across hosts (ENet counts its references
// without atomics), and the lock is held for the room logic alone.
//
// Rooms are pinned to a worker: the first connection seated in a room makes
// its worker the room's, and a later one seated from another worker moves
// there (EnetServerTransport::MoveTo) with what is queued for it, so a room's
// calls are received, handled and sent by one worker and its sends never wait
// for another. The room logic itself stays one, so names, random joins, the
// lobby's counts and rejoins see every room whichever worker serves it.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <span>
#include <string>
#include <vector>

#include "net/transport/EnetServerTransport.h"

namespace hw::net {

/// A transport's events of one round, kept to be handed to the room server later.
class RelayEventBuffer final : public ServerEventHandler {
 public:
  void OnConnected(ConnectionId connection, std::string_view peer) override;
  void OnReceived(ConnectionId connection, std::span<const std::uint8_t> message, Delivery delivery) override;
  void OnDisconnected(ConnectionId connection, std::string_view reason) override;
  /// Hands every event, in order, to `handler` and forgets them.
  void ReplayInto(ServerEventHandler& handler);
  bool empty() const { return events_.empty(); }

 private:
  enum class Kind : std::uint8_t { Connected, Received, Disconnected };
  struct Header {
    Kind kind;
    Delivery delivery;
    ConnectionId connection;
    std::uint32_t bytes;  ///< Received: the message; otherwise the peer or the reason.
  };
  void Add(Kind kind, ConnectionId connection, Delivery delivery, std::span<const std::uint8_t> bytes);
  /// Events back to back (header, bytes), so a round allocates nothing once warm.
  std::vector<std::uint8_t> events_;
};

/// The room server's link when it is served by several workers.
class WorkerLink final : public ServerLink {
 public:
  explicit WorkerLink(std::vector<EnetServerTransport*> transports);

  /// While alive, room-server calls on this thread are worker `index`'s.
  /// Open it only with the room lock held.
  class Section {
   public:
    Section(WorkerLink& link, std::size_t index);
    ~Section();  ///< Wakes the workers handed something.
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;

   private:
    WorkerLink& link_;
    std::size_t previous_;
  };

  void Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) override;
  void SendToMany(std::span<const ConnectionId> to, std::span<const std::uint8_t> message, Delivery delivery) override;
  void Close(ConnectionId connection, std::string_view reason) override;
  /// Moves the connection to its room's worker when it is on another; in its own worker's section.
  void Placed(ConnectionId connection, std::uint64_t room) override;
  void Forgotten(ConnectionId connection) override;

  /// Sends what was handed to worker `index`; from that worker's thread.
  void DrainOutbox(std::size_t index);
  /// The worker serving a connection now. With the room lock held (or no worker running).
  std::size_t workerOf(ConnectionId id) const;
  std::int64_t moves() const { return moves_; }

 private:
  struct Seat {
    std::size_t worker;
    std::uint64_t room;  ///< 0: in none.
  };
  struct RoomHome {
    std::size_t worker;
    int connections;  ///< Seated now; at 0 the room has no worker until someone is seated again.
  };
  void LeaveRoomHome(Seat& seat);

  struct Outbox {
    std::mutex mutex;
    /// Entries back to back, so a busy outbox allocates nothing: a header
    /// (receivers, connection to close or 0, delivery, bytes), the receivers' ids, the bytes.
    std::vector<std::uint8_t> entries;
    bool touched = false;  ///< Handed something in the current section (guarded by the room lock).
  };
  struct EntryHeader {
    std::uint32_t receivers;
    ConnectionId close;
    std::uint32_t bytes;
    Delivery delivery;
  };
  void Hand(std::size_t worker, std::span<const ConnectionId> to, ConnectionId close,
            std::span<const std::uint8_t> bytes, Delivery delivery);

  std::vector<EnetServerTransport*> transports_;
  std::vector<Outbox> outboxes_;
  // Guarded by the room lock, like the room server that drives them.
  std::unordered_map<ConnectionId, Seat> seats_;  ///< Connections seated once or moved; the rest are on their first worker.
  std::unordered_map<std::uint64_t, RoomHome> rooms_;
  std::int64_t moves_ = 0;
};

}  // namespace hw::net

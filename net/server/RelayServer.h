#pragma once
// The UDP relay: the room server on ENet hosts, driven by one loop per worker
// that also runs the timers and writes a metrics line every few seconds.
// With one worker everything runs on the caller's thread; with more, each
// worker has its own host on the shared port and thread (RelayWorkers.h).
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "net/room/RoomServer.h"
#include "net/server/RelaySettings.h"
#include "net/server/RelayWorkers.h"
#include "net/transport/EnetServerTransport.h"

namespace hw::net {

class RelayServer {
 public:
  /// Binds and prepares; the error says why it could not (bad secret file, address in use).
  static Result<std::unique_ptr<RelayServer>> Start(const RelaySettings& settings);
  ~RelayServer();

  /// Serves until `stopRequested` returns true (asked every few milliseconds),
  /// on the caller's thread and `workers - 1` more.
  void Run(const std::function<bool()>& stopRequested);
  /// One round of the first worker: wait up to `waitMs` for traffic, handle
  /// it, run the timers, maybe log metrics. (Only this worker's clients are
  /// served; for one worker, that is everyone.)
  void RunOnce(std::uint32_t waitMs);

  std::uint16_t port() const { return workers_.front().transport->port(); }
  std::size_t workerCount() const { return workers_.size(); }
  /// The worker whose thread serves a connection now (a connection moves to its room's worker when seated).
  std::size_t workerOf(ConnectionId id) const;
  /// The worker serving a signed-in user's connection; empty when the user is not connected. With several
  /// workers it may be asked while Run runs (it takes the room lock); with one, only between rounds.
  std::optional<std::size_t> WorkerServing(std::string_view userId) const;
  RoomServer& rooms() { return *rooms_; }
  Log& log() { return rooms_->log(); }

 private:
  struct Worker {
    std::unique_ptr<EnetServerTransport> transport;
    RelayEventBuffer events;
    EnetServerCounters counters;        ///< Copied at each of its rounds, under the room lock.
    DatagramBatchCounters datagrams;
    std::size_t connections = 0;        ///< Served by it, as of its last round.
  };

  RelayServer(const RelaySettings& settings, std::vector<std::unique_ptr<EnetServerTransport>> transports,
              std::string secret);
  void SharedRound(std::size_t worker, std::uint32_t waitMs);
  void RunTimers();
  void LogMetrics();
  void LogTransportRefusals(double now);
  std::string DatagramFigures(double span);
  std::string WorkerShares() const;
  EnetServerCounters TransportCounters() const;
  DatagramBatchCounters DatagramCounters() const;

  RelaySettings settings_;
  SystemClock clock_;
  std::vector<Worker> workers_;
  std::unique_ptr<WorkerLink> link_;  ///< With more than one worker.
  mutable std::mutex roomMutex_;      ///< With more than one worker: the room server and everything below.
  std::unique_ptr<RoomServer> rooms_;
  double nextMetricsAt_ = 0.0;
  double nextTickAt_ = 0.0;
  double lastMetricsAt_ = 0.0;
  RoomServerStats lastStats_;
  double nextAbuseLogAt_ = 0.0;
  EnetServerCounters loggedCounters_;
  DatagramBatchCounters lastDatagrams_;
};

}  // namespace hw::net

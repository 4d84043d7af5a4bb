#pragma once
// The UDP relay: the room server on an ENet host, driven by one loop that
// also runs the timers and writes a metrics line every few seconds.
#include <functional>
#include <memory>

#include "engine/core/Clock.h"
#include "net/room/RoomServer.h"
#include "net/server/RelaySettings.h"
#include "net/transport/EnetServerTransport.h"

namespace hw::net {

class RelayServer {
 public:
  /// Binds and prepares; the error says why it could not (bad secret file, address in use).
  static Result<std::unique_ptr<RelayServer>> Start(const RelaySettings& settings);
  ~RelayServer();

  /// Serves until `stopRequested` returns true (asked every few milliseconds).
  void Run(const std::function<bool()>& stopRequested);
  /// One round: wait up to `waitMs` for traffic, handle it, run the timers, maybe log metrics.
  void RunOnce(std::uint32_t waitMs);

  std::uint16_t port() const { return transport_->port(); }
  RoomServer& rooms() { return *rooms_; }
  Log& log() { return rooms_->log(); }

 private:
  RelayServer(const RelaySettings& settings, std::unique_ptr<EnetServerTransport> transport, std::string secret);
  void LogMetrics();
  void LogTransportRefusals(double now);

  RelaySettings settings_;
  SystemClock clock_;
  std::unique_ptr<EnetServerTransport> transport_;
  std::unique_ptr<RoomServer> rooms_;
  double nextMetricsAt_ = 0.0;
  double nextTickAt_ = 0.0;
  double lastMetricsAt_ = 0.0;
  RoomServerStats lastStats_;
  double nextAbuseLogAt_ = 0.0;
  EnetServerCounters loggedCounters_;
};

}  // namespace hw::net

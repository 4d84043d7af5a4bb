#include "net/server/RelayServer.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace hw::net {
namespace {

// The room timers (ttls, lobby pushes) need no finer grain; running them after
// every burst of traffic would cost a pass over every room each time.
constexpr double kTickSeconds = 0.01;

std::string PerSecond(std::int64_t now, std::int64_t before, double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", seconds > 0 ? static_cast<double>(now - before) / seconds : 0.0);
  return buf;
}

}  // namespace

Result<std::unique_ptr<RelayServer>> RelayServer::Start(const RelaySettings& settings) {
  std::string secret;
  if (!settings.tokenSecretFile.empty()) {
    auto read = ReadTokenSecret(settings.tokenSecretFile);
    if (!read.ok()) return Error{read.error()};
    secret = std::move(*read);
  }
  auto bind = ListenAddressFor(settings.bindAddress);
  if (!bind.ok()) return Error{bind.error()};
  EnetServerOptions options;
  options.bindAddress = *bind;
  options.handshakeTimeoutMs = settings.handshakeTimeoutMs;
  options.maxHandshakesPerAddress = settings.maxHandshakesPerAddress;
  options.maxConnectionsPerAddress = settings.maxConnectionsPerAddress;
  options.maxQueuedBytesPerPeer = settings.maxQueuedBytesPerPeer;
  options.port = settings.port;
  options.maxPeers = static_cast<std::size_t>(settings.room.limits.maxConnections);
  options.peerTimeoutMs = settings.peerTimeoutMs;
  auto transport = EnetServerTransport::Listen(options);
  if (!transport.ok()) return Error{transport.error()};
  return std::unique_ptr<RelayServer>(new RelayServer(settings, std::move(*transport), std::move(secret)));
}

RelayServer::RelayServer(const RelaySettings& settings, std::unique_ptr<EnetServerTransport> transport,
                         std::string secret)
    : settings_(settings), transport_(std::move(transport)) {
  const bool tokens = !secret.empty();
  rooms_ = std::make_unique<RoomServer>(RoomConfigFor(settings, std::move(secret)), *transport_, clock_);
  log().EchoToStderr(true, "hedgewatch-relay: ");
  log().Info("listening on udp " + *ListenAddressFor(settings.bindAddress) + ":" + std::to_string(port()) + ", region " +
             settings.region +
             (tokens ? ", relay tokens required" : ", user ids taken as given"));
  lastMetricsAt_ = clock_.RealtimeSeconds();
  nextMetricsAt_ = lastMetricsAt_ + settings.metricsIntervalSeconds;
}

RelayServer::~RelayServer() = default;

void RelayServer::RunOnce(std::uint32_t waitMs) {
  const std::size_t handled = transport_->Service(*rooms_, waitMs);
  const double now = clock_.RealtimeSeconds();
  if (now >= nextTickAt_) {
    rooms_->Tick();
    nextTickAt_ = now + kTickSeconds;
  }
  if (now >= nextAbuseLogAt_) LogTransportRefusals(now);
  if (now >= nextMetricsAt_) LogMetrics();
  // An optional pause for operators who trade latency for fewer rounds; off by
  // default, since the socket reads and sends many datagrams a call already.
  if (handled > 0 && settings_.batchMicros > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(settings_.batchMicros));
  }
}

void RelayServer::Run(const std::function<bool()>& stopRequested) {
  while (!stopRequested()) RunOnce(5);
  LogTransportRefusals(clock_.RealtimeSeconds());
  LogMetrics();
  log().Info("shutting down with " + std::to_string(rooms_->playerCount()) + " players connected");
}

void RelayServer::LogTransportRefusals(double now) {
  // One line a second at most, however fast a flood comes.
  nextAbuseLogAt_ = now + 1.0;
  const EnetServerCounters& c = transport_->counters();
  const EnetServerCounters& was = loggedCounters_;
  if (c.handshakesRefused != was.handshakesRefused) {
    log().Warning("refused " + std::to_string(c.handshakesRefused - was.handshakesRefused) +
                  " handshakes (last from " + c.lastRefusedAddress + "): at most " +
                  std::to_string(settings_.maxHandshakesPerAddress) + " handshakes and " +
                  std::to_string(settings_.maxConnectionsPerAddress) + " connections per address");
  }
  if (c.connectionsRefused != was.connectionsRefused) {
    log().Warning("refused " + std::to_string(c.connectionsRefused - was.connectionsRefused) +
                  " connections (last from " + c.lastRefusedAddress + "): at most " +
                  std::to_string(settings_.maxConnectionsPerAddress) + " per address");
  }
  if (c.handshakesExpired != was.handshakesExpired) {
    log().Warning(std::to_string(c.handshakesExpired - was.handshakesExpired) + " handshakes did not complete within " +
                  std::to_string(settings_.handshakeTimeoutMs) + " ms; their slots are free again");
  }
  if (c.slowReadersDropped != was.slowReadersDropped) {
    log().Warning("dropped " + std::to_string(c.slowReadersDropped - was.slowReadersDropped) +
                  " slow readers (more than " + std::to_string(settings_.maxQueuedBytesPerPeer) + " bytes queued)");
  }
  loggedCounters_ = c;
}

void RelayServer::LogMetrics() {
  // Freed caches and queues go back to the system rather than staying in the heap's free lists.
  malloc_trim(0);
  const double now = clock_.RealtimeSeconds();
  const double span = now - lastMetricsAt_;
  const RoomServerStats& s = rooms_->stats();
  log().Info("rooms " + std::to_string(rooms_->roomCount()) + ", players " + std::to_string(rooms_->playerCount()) +
             " (" + std::to_string(rooms_->playersInRooms()) + " in rooms), messages in " +
             PerSecond(s.messagesIn, lastStats_.messagesIn, span) + "/s, out " +
             PerSecond(s.messagesOut, lastStats_.messagesOut, span) + "/s, dropped " +
             std::to_string(s.malformed + s.rateLimited - lastStats_.malformed - lastStats_.rateLimited) +
             ", refused " + std::to_string(s.refused - lastStats_.refused));
  lastStats_ = s;
  lastMetricsAt_ = now;
  nextMetricsAt_ = now + settings_.metricsIntervalSeconds;
}

}  // namespace hw::net

/*
 * Runs the relay: opens one ENet transport per worker, feeds what they receive to a single
 * RoomServer, and logs rates and refusals. With one worker, traffic goes straight from the
 * transport to the room server on the calling thread. With several, each thread reads its own
 * transport into a buffer, then takes roomMutex_ to replay it, so room state changes on one thread
 * at a time. The log lines report differences from saved totals, which must be replaced only after
 * the text has been built.
 */
#include "net/server/RelayServer.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace hw::net {
namespace {

// The room timers (ttls, lobby pushes) need no finer grain; running them after
// every burst of traffic would cost a pass over every room each time.
constexpr double kTickSeconds = 0.01;

// A rise from 1000 to 1500 over 5 seconds prints 100. A span of zero prints 0 rather than dividing
// by it.
std::string PerSecond(std::int64_t now, std::int64_t before, double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", seconds > 0 ? static_cast<double>(now - before) / seconds : 0.0);
  return buf;
}

}  // namespace

// The steps that can fail run here, before the constructor, so that the constructor has no error
// to report and a RelayServer that exists already has its transports.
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
  // With several workers the room server counts connections over all of them; a host holds what ENet can.
  options.maxPeers = std::min(static_cast<std::size_t>(settings.room.limits.maxConnections), kMaxEnetConnections);
  options.peerTimeoutMs = settings.peerTimeoutMs;
  std::vector<std::unique_ptr<EnetServerTransport>> transports;
  const std::size_t workers = WorkerCountFor(settings);
  if (workers == 1) {
    auto transport = EnetServerTransport::Listen(options);
    if (!transport.ok()) return Error{transport.error()};
    transports.push_back(std::move(*transport));
  } else {
    auto group = EnetServerTransport::ListenGroup(options, workers);
    if (!group.ok()) return Error{group.error()};
    transports = std::move(*group);
  }
  return std::unique_ptr<RelayServer>(new RelayServer(settings, std::move(transports), std::move(secret)));
}

RelayServer::RelayServer(const RelaySettings& settings, std::vector<std::unique_ptr<EnetServerTransport>> transports,
                         std::string secret)
    : settings_(settings), workers_(transports.size()) {
  // These raw pointers stay good because moving a unique_ptr does not move the transport it owns,
  // and workers_ keeps its size from here on.
  std::vector<EnetServerTransport*> links;
  for (std::size_t i = 0; i < transports.size(); ++i) {
    workers_[i].transport = std::move(transports[i]);
    links.push_back(workers_[i].transport.get());
  }
  if (workers_.size() > 1) link_ = std::make_unique<WorkerLink>(std::move(links));
  ServerLink& link = link_ ? static_cast<ServerLink&>(*link_) : *workers_.front().transport;
  // Must be read before the secret is moved into the room config on the next line; a moved-from
  // string could not answer this.
  const bool tokens = !secret.empty();
  rooms_ = std::make_unique<RoomServer>(RoomConfigFor(settings, std::move(secret)), link, clock_);
  log().EchoToStderr(true, "hedgewatch-relay: ");
  // The address is dereferenced unchecked because Start has already returned an error for a bind
  // setting that does not resolve.
  log().Info("listening on udp " + *ListenAddressFor(settings.bindAddress) + ":" + std::to_string(port()) + ", region " +
             settings.region +
             (tokens ? ", relay tokens required" : ", user ids taken as given") +
             (workers_.size() > 1 ? ", " + std::to_string(workers_.size()) + " workers" : ""));
  lastMetricsAt_ = clock_.RealtimeSeconds();
  nextMetricsAt_ = lastMetricsAt_ + settings.metricsIntervalSeconds;
}

RelayServer::~RelayServer() = default;

// With several workers the caller holds roomMutex_. The deadlines are shared, so whichever worker
// comes round first after one runs that timer, and the others find it moved on.
void RelayServer::RunTimers() {
  const double now = clock_.RealtimeSeconds();
  if (now >= nextTickAt_) {
    rooms_->Tick();
    // Counted from now rather than from the old deadline, so a late round is followed by one tick,
    // not a burst of catch-up ticks.
    nextTickAt_ = now + kTickSeconds;
  }
  if (now >= nextAbuseLogAt_) LogTransportRefusals(now);
  if (now >= nextMetricsAt_) LogMetrics();
}

void RelayServer::RunOnce(std::uint32_t waitMs) {
  // Stays 0 on the shared path, so the pause below applies with a single worker only.
  std::size_t handled = 0;
  if (workers_.size() == 1) {
    handled = workers_.front().transport->Service(*rooms_, waitMs);
    RunTimers();
  } else {
    SharedRound(0, waitMs);
  }
  // An optional pause for operators who trade latency for fewer rounds; off by
  // default, since the socket reads and sends many datagrams a call already.
  if (handled > 0 && settings_.batchMicros > 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(settings_.batchMicros));
  }
}

// Waiting for traffic happens before the lock is taken, so an idle worker does not hold up the
// others; only the replay, the counter copies and the timers run under it.
void RelayServer::SharedRound(std::size_t index, std::uint32_t waitMs) {
  Worker& me = workers_[index];
  me.transport->Service(me.events, waitMs);
  // Rounds of other workers may have queued messages for this worker's connections while it
  // waited; these go out before it queues for the lock.
  link_->DrainOutbox(index);
  {
    const std::lock_guard lock(roomMutex_);
    // Declared after the lock, so it is destroyed first and the section ends while the mutex is
    // still held.
    const WorkerLink::Section section(*link_, index);
    me.events.ReplayInto(*rooms_);
    // Whichever worker writes the log reads these copies under the lock, instead of asking a
    // transport that its own thread may be servicing.
    me.counters = me.transport->counters();
    me.datagrams = me.transport->datagramCounters();
    me.connections = me.transport->connectionCount();
    RunTimers();
  }
  link_->DrainOutbox(index);  // what the room server sent this worker's own connections, outside the lock
}

// The calling thread acts as worker 0 and is the only one to ask stopRequested; the other threads
// look at the atomic flag alone, so the callback need not be thread-safe on their account.
void RelayServer::Run(const std::function<bool()>& stopRequested) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> others;
  for (std::size_t w = 1; w < workers_.size(); ++w) {
    others.emplace_back([this, w, &stop] {
      while (!stop) SharedRound(w, 5);
    });
  }
  while (!stopRequested()) RunOnce(5);
  // Set before the wake-up, or a woken worker could still see false and begin another wait.
  stop = true;
  for (auto& worker : workers_) worker.transport->Wake();
  // The threads hold a reference to the local stop flag, so they must end before Run returns.
  // After the joins the final log lines can also read room state without roomMutex_.
  for (auto& t : others) t.join();
  LogTransportRefusals(clock_.RealtimeSeconds());
  LogMetrics();
  log().Info("shutting down with " + std::to_string(rooms_->playerCount()) + " players connected");
}

std::size_t RelayServer::workerOf(ConnectionId id) const {
  if (!link_) return 0;
  const std::lock_guard lock(roomMutex_);
  return link_->workerOf(id);
}

std::optional<std::size_t> RelayServer::WorkerServing(std::string_view userId) const {
  // Locked only when there are several workers, then held to the return, so the connection cannot
  // change workers between the two lookups.
  std::unique_lock lock(roomMutex_, std::defer_lock);
  if (link_) lock.lock();
  const auto connection = rooms_->FindConnection(userId);
  if (!connection) return std::nullopt;
  return link_ ? link_->workerOf(*connection) : 0;
}

void RelayServer::LogTransportRefusals(double now) {
  // One line a second at most, however fast a flood comes.
  nextAbuseLogAt_ = now + 1.0;
  const EnetServerCounters c = TransportCounters();
  // A reference, not a copy: loggedCounters_ may be overwritten only at the end, once every
  // difference has been taken. With 12 refusals logged before and 15 now, the line says 3.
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

// Replaces lastDatagrams_ as it goes, so it must be called once per metrics line; a second call
// would compare the new totals with themselves.
std::string RelayServer::DatagramFigures(double span) {
  const DatagramBatchCounters c = DatagramCounters();
  const DatagramBatchCounters& was = lastDatagrams_;
  std::string text = "; datagrams in " + PerSecond(c.received, was.received, span) + "/s in " +
                     PerSecond(c.receiveCalls, was.receiveCalls, span) + " calls/s, out " +
                     PerSecond(c.sent, was.sent, span) + "/s in " + PerSecond(c.sendCalls, was.sendCalls, span) +
                     " calls/s";
  const std::int64_t dropped = c.truncatedDropped + c.sendDropped - was.truncatedDropped - was.sendDropped;
  if (dropped > 0) text += ", " + std::to_string(dropped) + " dropped (truncated, or refused by the kernel)";
  if (c.handedOn > was.handedOn) text += ", " + PerSecond(c.handedOn, was.handedOn, span) + "/s handed to their peer's worker";
  lastDatagrams_ = c;
  return text;
}

std::string RelayServer::WorkerShares() const {
  if (workers_.size() < 2) return {};
  std::string text = "; connections per worker ";
  for (std::size_t w = 0; w < workers_.size(); ++w) {
    text += (w ? "/" : "") + std::to_string(workers_[w].connections);
  }
  return text + " (" + std::to_string(link_->moves()) + " moved to their rooms' workers)";
}

// A lone worker's transport is asked directly, because the copies in Worker are filled by
// SharedRound, which never runs in that case.
EnetServerCounters RelayServer::TransportCounters() const {
  if (workers_.size() == 1) return workers_.front().transport->counters();
  EnetServerCounters sum;
  for (const Worker& w : workers_) {
    sum.handshakesRefused += w.counters.handshakesRefused;
    sum.handshakesExpired += w.counters.handshakesExpired;
    sum.connectionsRefused += w.counters.connectionsRefused;
    sum.slowReadersDropped += w.counters.slowReadersDropped;
    if (!w.counters.lastRefusedAddress.empty()) sum.lastRefusedAddress = w.counters.lastRefusedAddress;
  }
  return sum;
}

DatagramBatchCounters RelayServer::DatagramCounters() const {
  if (workers_.size() == 1) return workers_.front().transport->datagramCounters();
  DatagramBatchCounters sum;
  for (const Worker& w : workers_) {
    const DatagramBatchCounters& c = w.datagrams;
    sum.receiveCalls += c.receiveCalls;
    sum.received += c.received;
    sum.truncatedDropped += c.truncatedDropped;
    sum.sendCalls += c.sendCalls;
    sum.sent += c.sent;
    sum.deferred += c.deferred;
    sum.sendDropped += c.sendDropped;
    sum.handedOn += c.handedOn;
  }
  return sum;
}

// Also called at shutdown, off schedule, so rates divide by the time really passed since the last
// line, not by the configured interval.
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
             ", refused " + std::to_string(s.refused - lastStats_.refused) + DatagramFigures(span) +
             WorkerShares());
  lastStats_ = s;
  lastMetricsAt_ = now;
  nextMetricsAt_ = now + settings_.metricsIntervalSeconds;
}

}  // namespace hw::net

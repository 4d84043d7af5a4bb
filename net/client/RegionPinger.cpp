/*
 * Times regions side by side, one probe with its own transport per region, and keeps the lowest
 * round trip in that region's sample. Start opens the links; Poll must then be called repeatedly,
 * with times from the same clock, until it returns true. The samples outlive the probes' links, so
 * Best can be asked afterwards.
 */
#include "net/client/RegionPinger.h"

#include <algorithm>
#include <cmath>

#include "net/protocol/MessageCodec.h"

namespace hw {

struct RegionPinger::Probe {
  size_t sample = 0;
  std::unique_ptr<net::ClientTransport> transport;
  std::vector<net::TransportEvent> events;
  int answers = 0;
  double bestSeconds = -1.0;
  bool done = false;
};

RegionPinger::RegionPinger() = default;

RegionPinger::~RegionPinger() { Finish(); }

void RegionPinger::Start(const std::vector<const RelayRegions::Entry*>& regions, double now) {
  Finish();
  probes_.clear();
  samples_.clear();
  deadline_ = now + kTimeoutSeconds;
  running_ = true;
  for (const RelayRegions::Entry* region : regions) {
    samples_.push_back({region->code, -1});
    auto probe = std::make_unique<Probe>();
    probe->sample = samples_.size() - 1;
    if (region->factory) probe->transport = region->factory();
    if (probe->transport) {
      probe->transport->Open();
    } else {
      // A region without a transport counts as done with its ping left at -1, so it cannot hold
      // the run until the deadline.
      probe->done = true;
    }
    probes_.push_back(std::move(probe));
  }
}

void RegionPinger::PollProbe(Probe& p, double now) {
  if (p.done || !p.transport) return;
  p.events.clear();
  p.transport->Poll(p.events);
  for (const net::TransportEvent& e : p.events) {
    if (e.type == net::TransportEvent::Type::Disconnected) {
      p.done = true;
      return;
    }
    if (e.type == net::TransportEvent::Type::Received) {
      auto m = net::Decode(e.bytes);
      const auto* pong = m ? std::get_if<net::PongMsg>(&*m) : nullptr;
      // A pong stamped later than now would give a negative time, and negative means "not
      // measured" here.
      if (!pong || pong->clientTime > now) continue;
      const double rtt = now - pong->clientTime;
      p.bestSeconds = p.bestSeconds < 0.0 ? rtt : std::min(p.bestSeconds, rtt);
      // Answers after 0.048, 0.041 and 0.055 s leave 41 ms.
      samples_[p.sample].pingMs = static_cast<int>(std::lround(p.bestSeconds * 1000.0));
      if (++p.answers >= kPingsPerRegion) {
        p.done = true;
        p.transport->Close();
        return;
      }
    }
    // The link's opening sends the first ping and each counted pong the next, so a probe has one
    // ping under way at a time.
    if (e.type == net::TransportEvent::Type::Connected || e.type == net::TransportEvent::Type::Received) {
      p.transport->Send(net::Encode(net::PingMsg{now}), net::Delivery::Reliable);
    }
  }
}

bool RegionPinger::Poll(double now) {
  if (!running_) return true;
  for (auto& p : probes_) PollProbe(*p, now);
  const bool allDone = std::all_of(probes_.begin(), probes_.end(), [](const auto& p) { return p->done; });
  if (allDone || now >= deadline_) {
    Finish();
    return true;
  }
  return false;
}

void RegionPinger::Finish() {
  for (auto& p : probes_) {
    if (p->transport && !p->done) p->transport->Close();
    p->done = true;
  }
  running_ = false;
}

std::string RegionPinger::Best() const {
  const Sample* best = nullptr;
  for (const Sample& s : samples_) {
    if (s.pingMs >= 0 && (!best || s.pingMs < best->pingMs)) best = &s;
  }
  return best ? best->code : std::string();
}

}  // namespace hw

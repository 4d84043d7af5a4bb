/*
 * Runs a RoomServer over an in-process network, both on one stepped clock that moves only through
 * Advance.
 */
#include "net/transport/InProcessRelay.h"

#include <stdexcept>

namespace hw::net {

RoomServerConfig InProcessRelay::DefaultConfig() {
  RoomServerConfig config;
  config.regions = {"eu", "us", "ru"};
  config.applications = {ApplicationSettings{"*", {}, {}}};
  return config;
}

InProcessRelay::InProcessRelay(std::uint64_t seed) : InProcessRelay(DefaultConfig(), seed) {}

// The network's constructor reads clock_, so clock_ must be declared before network_.
InProcessRelay::InProcessRelay(RoomServerConfig config, std::uint64_t seed) : network_(seed, &clock_) {
  const auto problems = RoomServer::ValidateConfig(config);
  // Bad settings throw before a server is created, and the message names only the first problem.
  if (!problems.empty()) throw std::invalid_argument("in-process relay settings: " + problems.front());
  server_ = std::make_unique<RoomServer>(std::move(config), network_, clock_);
}

InProcessRelay::~InProcessRelay() = default;

std::unique_ptr<ClientTransport> InProcessRelay::CreateClient(LinkConditions conditions) {
  return network_.CreateClient(conditions);
}

ClientTransportFactory InProcessRelay::ClientFactory(LinkConditions conditions) {
  return network_.ClientFactory(conditions);
}

void InProcessRelay::Advance(double seconds) {
  // Traffic comes first, so the tick sees all that arrived during the step. There is one tick per
  // call, however long the step.
  network_.Advance(seconds, *server_);
  server_->Tick();
}

bool InProcessRelay::SeverUser(std::string_view userId, double serverNoticeDelay) {
  const auto connection = server_->FindConnection(userId);
  if (!connection) return false;
  network_.Sever(*connection, serverNoticeDelay);
  return true;
}

}  // namespace hw::net

#pragma once
// A whole relay inside the process: the room server, its virtual wire and the
// clock both share. Tests and `hedgewatch sim --clients N` create one, hand its
// ClientFactory to each World's relay client, and call Advance once per frame.
#include <cstdint>
#include <memory>

#include "engine/core/Clock.h"
#include "net/room/RoomServer.h"
#include "net/transport/InProcessNetwork.h"

namespace hw::net {

class InProcessRelay {
 public:
  /// Serves DefaultConfig().
  explicit InProcessRelay(std::uint64_t seed = 1);
  InProcessRelay(RoomServerConfig config, std::uint64_t seed = 1);
  ~InProcessRelay();
  InProcessRelay(const InProcessRelay&) = delete;
  InProcessRelay& operator=(const InProcessRelay&) = delete;

  /// Any application id and game version, any template, regions "eu" (default), "us" and "ru", no tokens.
  static RoomServerConfig DefaultConfig();

  std::unique_ptr<ClientTransport> CreateClient(LinkConditions conditions = {});
  ClientTransportFactory ClientFactory(LinkConditions conditions = {});

  /// Moves the virtual clock, delivering due messages both ways, then runs the server's timers.
  void Advance(double seconds);
  /// Delivers what is due now without moving the clock.
  void Pump() { Advance(0.0); }
  double now() const { return network_.now(); }

  /// Severs the connection of `userId` as a vanished peer would (see InProcessNetwork::Sever).
  bool SeverUser(std::string_view userId, double serverNoticeDelay = 0.0);

  InProcessNetwork& network() { return network_; }
  RoomServer& server() { return *server_; }
  SteppedClock& clock() { return clock_; }

 private:
  SteppedClock clock_;
  InProcessNetwork network_;
  std::unique_ptr<RoomServer> server_;
};

}  // namespace hw::net

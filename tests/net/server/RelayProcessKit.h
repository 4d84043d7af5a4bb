#pragma once
// The real hedgewatch-relay as a child process on a free loopback port, and a
// bare protocol client over UDP to talk to it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/protocol/MessageCodec.h"
#include "net/transport/EnetClientTransport.h"
#include "tests/support/ServerProcess.h"

namespace hw::net::test {

using Clock = std::chrono::steady_clock;
// Generous: this bounds how long a broken relay can stall the suite, it does not measure speed.
constexpr auto kPatience = std::chrono::milliseconds(60000);

/// The relay as a child process; its stderr is read to learn the port it bound.
class RelayProcess : public hw::test::ServerProcess {
 public:
  explicit RelayProcess(std::vector<std::string> args)
      : ServerProcess(hw::test::BuiltProgram("apps/hedgewatch-relay/hedgewatch-relay"), std::move(args)) {}
  /// Reads stderr until the listening line; 0 if the relay ended first.
  std::uint16_t WaitForPort() { return static_cast<std::uint16_t>(WaitForNumberAfter("listening on udp 127.0.0.1:")); }
};

/// A bare protocol client over UDP, enough to play the relay's side of a match.
class UdpTestClient {
 public:
  UdpTestClient(std::uint16_t port, std::string user, std::string appId = "hw-test", std::string version = "1.0")
      : user_(std::move(user)), appId_(std::move(appId)), version_(std::move(version)),
        transport_({"127.0.0.1", port, 2000}) {}

  /// Opens the UDP link only; false when the relay did not complete the handshake.
  bool Open(std::chrono::milliseconds patience = kPatience) {
    transport_.Open();
    return WaitUntil([&] { return transport_.isConnected() || !disconnectReason_.empty(); }, patience) &&
           transport_.isConnected();
  }
  bool Connect() {
    if (!Open()) return false;
    return SignIn() == ErrorCode::Ok;
  }
  /// Sends Connect and gives the result's code (Kicked's when the relay refused outright); NotConnected
  /// when the link went down without an answer, which ends the wait (no answer can come any more).
  ErrorCode SignIn() {
    Send(ConnectMsg{appId_, version_, "", user_, "", user_});
    std::optional<ErrorCode> code;
    WaitUntil([&] {
      Poll();
      for (const Message& m : received_) {
        if (auto* r = std::get_if<ConnectResultMsg>(&m)) code = r->code;
        if (auto* k = std::get_if<KickedMsg>(&m)) code = k->code;
      }
      return code.has_value() || !disconnectReason_.empty();
    });
    return code.value_or(ErrorCode::NotConnected);
  }
  /// Round trip of one ping, or empty when no answer came.
  std::optional<double> PingMs() {
    const auto sent = Clock::now();
    const double stamp = std::chrono::duration<double>(sent.time_since_epoch()).count();
    transport_.Send(Encode(PingMsg{stamp}), Delivery::Reliable);
    std::optional<double> rtt;
    WaitUntil([&] {
      for (auto it = received_.begin(); it != received_.end(); ++it) {
        auto* pong = std::get_if<PongMsg>(&*it);
        if (pong && pong->clientTime == stamp) {
          rtt = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
          received_.erase(it);
          return true;
        }
      }
      return false;
    });
    return rtt;
  }
  /// Why the link went down; empty while it is up.
  const std::string& disconnectReason() const { return disconnectReason_; }
  /// Polls until the link goes down or `patience` passes.
  bool WaitForDisconnect(std::chrono::milliseconds patience = kPatience) {
    return WaitUntil([&] { return !disconnectReason_.empty(); }, patience);
  }
  bool Send(const Message& m) { return transport_.Send(Encode(m), Delivery::Reliable); }
  std::int32_t JoinOrCreate(const std::string& room) {
    RoomOptions options;
    options.maxPlayers = 4;
    options.customProperties = {{"map", Value("Garden")}};
    Send(JoinOrCreateRoomMsg{room, options, {}});
    auto result = WaitFor<JoinRoomResultMsg>();
    return result && result->code == ErrorCode::Ok ? result->localActor : 0;
  }
  /// Waits for the next message of kind T, keeping every other one seen meanwhile.
  template <class T>
  std::optional<T> WaitFor(std::chrono::milliseconds patience = kPatience) {
    std::optional<T> found;
    WaitUntil([&] {
      for (auto it = received_.begin(); it != received_.end(); ++it) {
        if (auto* t = std::get_if<T>(&*it)) {
          found = std::move(*t);
          received_.erase(it);
          return true;
        }
      }
      return false;
    }, patience);
    return found;
  }
  void Abandon() { transport_.Abandon(); }
  void Poll() {
    std::vector<TransportEvent> events;
    transport_.Poll(events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Disconnected) disconnectReason_ = e.reason;
      if (e.type != TransportEvent::Type::Received) continue;
      if (auto m = Decode(e.bytes); m.ok()) received_.push_back(std::move(*m));
    }
  }

 private:
  template <class Pred>
  bool WaitUntil(Pred done, std::chrono::milliseconds patience = kPatience) {
    const auto deadline = Clock::now() + patience;
    while (Clock::now() < deadline) {
      Poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::string user_, appId_, version_;
  std::string disconnectReason_;
  EnetClientTransport transport_;
  std::vector<Message> received_;
};


}  // namespace hw::net::test

// Starts the real hedgewatch-relay on a free loopback port and plays a short
// match over UDP with three clients.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <thread>

#include "net/protocol/MessageCodec.h"
#include "net/protocol/ViewIds.h"
#include "net/transport/EnetClientTransport.h"

namespace hw::net {
namespace {

using Clock = std::chrono::steady_clock;
// Generous: this bounds how long a broken relay can stall the suite, it does not measure speed.
constexpr auto kPatience = std::chrono::seconds(10);

/// The relay as a child process; its stderr is read to learn the port it bound.
class RelayProcess {
 public:
  explicit RelayProcess(std::vector<std::string> args) {
    const char* dir = std::getenv("HW_TEST_BIN_DIR");
    const std::string binary = std::string(dir ? dir : ".") + "/apps/hedgewatch-relay/hedgewatch-relay";
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    stderr_ = fdopen(fds[0], "r");
  }
  ~RelayProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stderr_) fclose(stderr_);
  }
  /// Reads stderr until the listening line; 0 if the relay ended first.
  std::uint16_t WaitForPort() {
    char line[512];
    while (stderr_ && fgets(line, sizeof line, stderr_)) {
      output_ += line;
      const char* at = std::strstr(line, "listening on udp 127.0.0.1:");
      if (at) return static_cast<std::uint16_t>(std::atoi(at + std::strlen("listening on udp 127.0.0.1:")));
    }
    return 0;
  }
  /// Sends `signal` and returns the exit code (-1 if it did not exit normally).
  int Stop(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int WaitExit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string RestOfOutput() {
    char line[512];
    while (stderr_ && fgets(line, sizeof line, stderr_)) output_ += line;
    return output_;
  }

 private:
  pid_t pid_ = -1;
  FILE* stderr_ = nullptr;
  std::string output_;
  bool exited_ = false;
};

/// A bare protocol client over UDP, enough to play the relay's side of a match.
class UdpTestClient {
 public:
  UdpTestClient(std::uint16_t port, std::string user) : user_(std::move(user)), transport_({"127.0.0.1", port, 2000}) {}

  bool Connect() {
    transport_.Open();
    if (!WaitUntil([&] { return transport_.isConnected(); })) return false;
    Send(ConnectMsg{"hw-test", "1.0", "", user_, "", user_});
    auto result = WaitFor<ConnectResultMsg>();
    return result && result->code == ErrorCode::Ok;
  }
  void Send(const Message& m) { transport_.Send(Encode(m), Delivery::Reliable); }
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
  std::optional<T> WaitFor() {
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
    });
    return found;
  }
  void Abandon() { transport_.Abandon(); }
  void Poll() {
    std::vector<TransportEvent> events;
    transport_.Poll(events);
    for (auto& e : events) {
      if (e.type != TransportEvent::Type::Received) continue;
      if (auto m = Decode(e.bytes); m.ok()) received_.push_back(std::move(*m));
    }
  }

 private:
  template <class Pred>
  bool WaitUntil(Pred done) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      Poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::string user_;
  EnetClientTransport transport_;
  std::vector<Message> received_;
};

TEST(RelayProcess, ThreeClientsPlayAndTheMasterPassesWhenOneVanishes) {
  RelayProcess relay({"--port", "0", "--app-id", "hw-test", "--game-version", "1.0", "--metrics-interval", "1",
                      "--peer-timeout-ms", "1000"});
  const std::uint16_t port = relay.WaitForPort();
  ASSERT_NE(port, 0) << relay.RestOfOutput();

  UdpTestClient a(port, "a"), b(port, "b"), c(port, "c");
  ASSERT_TRUE(a.Connect());
  ASSERT_TRUE(b.Connect());
  ASSERT_TRUE(c.Connect());
  ASSERT_EQ(a.JoinOrCreate("match"), 1);
  ASSERT_EQ(b.JoinOrCreate("match"), 2);
  ASSERT_EQ(c.JoinOrCreate("match"), 3);

  // Calls and properties cross the real relay.
  b.Send(RpcMsg{0, 5, "TakeDamageRPC", RpcTarget::MasterClient, 0, {Value(12.5f), Value(std::int32_t{-1})}});
  auto hit = a.WaitFor<RpcMsg>();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->sender, 2);
  EXPECT_EQ(hit->args.at(0), Value(12.5f));
  a.Send(SetRoomPropertiesMsg{{{"GardenHP", Value(90.0f)}}, {}});
  auto changed = c.WaitFor<RoomPropertiesChangedMsg>();
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->properties.at("GardenHP"), Value(90.0f));
  a.Send(InstantiateMsg{0, 0, "ShambletZombie", {MakeViewId(1, 1)}, {}, {}, 0, {}, true});
  ASSERT_TRUE(c.WaitFor<InstantiateMsg>());

  // The master vanishes without a goodbye; the relay notices by its timeout.
  a.Abandon();
  for (UdpTestClient* other : {&b, &c}) {
    auto switched = other->WaitFor<MasterClientSwitchedMsg>();
    ASSERT_TRUE(switched);
    EXPECT_EQ(switched->newMaster, 2);
    EXPECT_EQ(switched->previousMaster, 1);
  }
  // The new master acts for the room object the old one made.
  b.Send(DestroyMsg{MakeViewId(1, 1)});
  auto destroyed = c.WaitFor<DestroyedMsg>();
  ASSERT_TRUE(destroyed);
  EXPECT_EQ(destroyed->sender, 2);

  EXPECT_EQ(relay.Stop(SIGTERM), 0);
  const std::string output = relay.RestOfOutput();
  EXPECT_NE(output.find("messages in"), std::string::npos) << output;
  EXPECT_NE(output.find("shutting down"), std::string::npos) << output;
}

TEST(RelayProcess, StopsCleanlyOnInterruptAndRefusesBadSettings) {
  RelayProcess relay({"--port", "0", "--app-id", "hw-test"});
  ASSERT_NE(relay.WaitForPort(), 0);
  EXPECT_EQ(relay.Stop(SIGINT), 0);

  RelayProcess bad({"--port", "0"});
  EXPECT_EQ(bad.WaitExit(), 2);
  EXPECT_NE(bad.RestOfOutput().find("no application is configured"), std::string::npos);
}

}  // namespace
}  // namespace hw::net

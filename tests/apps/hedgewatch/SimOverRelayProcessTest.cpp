// Online play for real: a hedgewatch-relay process and three `hedgewatch sim
// --relay` processes, each a player, find each other by matchmaking and play one
// match to its end. The master's process is killed in the middle of it and the
// others carry it on; the third player's traffic runs through a loopback UDP
// proxy of this test that drops everything for five seconds, after which that
// player comes back into the same room and plays on.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/ServerProcess.h"

namespace hw::test {
namespace {

using Clock = std::chrono::steady_clock;

/// Forwards UDP between clients on loopback and one target port; Cut drops everything both ways.
class UdpProxy {
 public:
  explicit UdpProxy(std::uint16_t target) : target_(target) {
    listen_ = Bound(0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~UdpProxy() {
    stop_ = true;
    thread_.join();
    for (auto& [key, fd] : upstream_) close(fd);
    close(listen_);
  }
  std::uint16_t port() const { return port_; }
  void Cut(bool on) { cut_ = on; }
  long long dropped() const { return dropped_; }

 private:
  static int Bound(std::uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  }
  void Run() {
    std::uint8_t buf[65536];
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      std::vector<std::pair<std::uint64_t, sockaddr_in>> owners;
      for (auto& [key, fd] : upstream_) {
        fds.push_back({fd, POLLIN, 0});
        owners.emplace_back(key, clients_[key]);
      }
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = recvfrom(listen_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        const std::uint64_t key = (std::uint64_t{from.sin_addr.s_addr} << 16) | from.sin_port;
        if (!upstream_.count(key)) {
          upstream_[key] = Bound(0);
          clients_[key] = from;
        }
        if (n > 0 && !Drop()) {
          sockaddr_in to{};
          to.sin_family = AF_INET;
          to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          to.sin_port = htons(target_);
          sendto(upstream_[key], buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        const ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
        const sockaddr_in& client = owners[i - 1].second;
        if (n > 0 && !Drop()) sendto(listen_, buf, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&client), sizeof client);
      }
    }
  }
  bool Drop() {
    if (!cut_) return false;
    ++dropped_;
    return true;
  }

  std::uint16_t target_;
  std::uint16_t port_ = 0;
  int listen_ = -1;
  std::map<std::uint64_t, int> upstream_;
  std::map<std::uint64_t, sockaddr_in> clients_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> cut_{false};
  std::atomic<long long> dropped_{0};
  std::thread thread_;
};

std::vector<nlohmann::json> ReadTrace(const std::string& path) {
  std::vector<nlohmann::json> events;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    auto e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_discarded()) events.push_back(std::move(e));
  }
  return events;
}

std::vector<nlohmann::json> Named(const std::vector<nlohmann::json>& events, const std::string& name) {
  std::vector<nlohmann::json> out;
  for (const auto& e : events) {
    if (e.value("event", "") == name) out.push_back(e);
  }
  return out;
}

/// Waits until the trace at `path` holds `count` events named `name`; false after `seconds`.
bool WaitForEvents(const std::string& path, const std::string& name, size_t count, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (Named(ReadTrace(path), name).size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(SimOverRelayProcessTest, ThreePlayersMatchmakeSurviveTheMastersDeathAndACutAndEndTheMatchTogether) {
  const std::string relayBin = BuiltProgram("apps/hedgewatch-relay/hedgewatch-relay");
  const std::string gameBin = BuiltProgram("apps/hedgewatch/hedgewatch");
  ASSERT_EQ(access(relayBin.c_str(), X_OK), 0) << relayBin << " is built with the tests";
  ASSERT_EQ(access(gameBin.c_str(), X_OK), 0) << gameBin << " is built with the tests";
  // The relay drops a silent player after 3 s, so the cut player's old seat is gone when it comes back.
  ServerProcess relay(relayBin, {"--port", "0", "--peer-timeout-ms", "3000"});
  const int port = relay.WaitForNumberAfter("127.0.0.1:", "listening");
  ASSERT_GT(port, 0) << relay.RestOfOutput();
  UdpProxy proxy(static_cast<std::uint16_t>(port));

  char folder[] = "/tmp/hw-sim-relay-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  auto player = [&](const std::string& name, int relayPort, int seed) {
    const std::string trace = std::string(folder) + "/" + name + ".jsonl";
    auto p = std::make_unique<ServerProcess>(
        gameBin, std::vector<std::string>{"sim", "--relay", "127.0.0.1:" + std::to_string(relayPort), "--clients", "1",
                                          "--map", "Garden", "--waves", "1", "--until", "end", "--speed", "4",
                                          "--seed", std::to_string(seed), "--trace", trace});
    return std::make_pair(std::move(p), trace);
  };
  // Each waits until it is in a room before the next starts, so they all find the first one's.
  auto [master, masterTrace] = player("master", port, 1);
  ASSERT_EQ(master->WaitForNumberAfter("players "), 1) << master->seen();
  auto [second, secondTrace] = player("second", port, 2);
  ASSERT_EQ(second->WaitForNumberAfter("players "), 2) << second->seen();
  auto [third, thirdTrace] = player("third", proxy.port(), 3);
  ASSERT_EQ(third->WaitForNumberAfter("players "), 3) << third->seen();

  // A stuck run must not hold the test: every process is stopped after four minutes, inside ctest's five
  // (a loaded two-core machine plays a sanitizer build's match many times slower than a quiet one).
  std::atomic<bool> done{false};
  std::thread guard([&] {
    const auto end = Clock::now() + std::chrono::seconds(240);
    while (!done && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) {
      for (ServerProcess* p : {master.get(), second.get(), third.get()}) kill(p->pid(), SIGKILL);
    }
  });

  ASSERT_TRUE(WaitForEvents(secondTrace, "spawn", 3, 60.0)) << "the first wave is under way";
  master->Stop(SIGKILL);
  ASSERT_TRUE(WaitForEvents(thirdTrace, "spawn", 6, 60.0)) << "the match goes on without its first master";
  proxy.Cut(true);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  proxy.Cut(false);
  EXPECT_GT(proxy.dropped(), 0);

  const int secondExit = second->WaitExit();
  const int thirdExit = third->WaitExit();
  done = true;
  guard.join();
  EXPECT_EQ(secondExit, 0) << second->RestOfOutput();
  EXPECT_EQ(thirdExit, 0) << third->RestOfOutput();

  const auto secondEvents = ReadTrace(secondTrace);
  const auto thirdEvents = ReadTrace(thirdTrace);
  const auto rooms = Named(secondEvents, "room_joined");
  ASSERT_EQ(rooms.size(), 1u);
  const std::string room = rooms[0]["room"];
  EXPECT_EQ(Named(thirdEvents, "room_joined").at(0)["room"], room);
  // The cut: the third player's watchdog saw it and brought it back into the same room.
  const auto watchdog = Named(thirdEvents, "watchdog");
  ASSERT_GE(watchdog.size(), 1u);
  const auto rejoined = Named(thirdEvents, "rejoined");
  ASSERT_GE(rejoined.size(), 1u);
  EXPECT_EQ(rejoined.back()["room"], room);
  // Both players saw the same waves and the same evacuation zone open.
  const auto secondZone = Named(secondEvents, "evac_open");
  const auto thirdZone = Named(thirdEvents, "evac_open");
  ASSERT_FALSE(secondZone.empty());
  ASSERT_FALSE(thirdZone.empty());
  EXPECT_EQ(secondZone.back()["zone"], thirdZone.back()["zone"]);
  const auto secondWaves = Named(secondEvents, "wave_start");
  const auto thirdWaves = Named(thirdEvents, "wave_start");
  ASSERT_FALSE(secondWaves.empty());
  ASSERT_FALSE(thirdWaves.empty());
  EXPECT_EQ(secondWaves.back().value("wave", -1), thirdWaves.back().value("wave", -2));
  EXPECT_EQ(relay.Stop(SIGTERM), 0);
  // The traces stay behind only when something failed, for reading.
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace hw::test

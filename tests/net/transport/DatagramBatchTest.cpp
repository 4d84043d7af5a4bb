#include "net/transport/DatagramBatch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/transport/EnetBatching.h"
#include "net/transport/EnetClientTransport.h"
#include "net/transport/EnetServerTransport.h"

namespace hw::net {
namespace {

/// A non-blocking UDP socket on a free loopback port.
struct UdpSocket {
  int fd = -1;
  sockaddr_in address{};
  UdpSocket() {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    address.sin_family = AF_INET;
    // The port stays 0 from the zeroed struct, so bind picks a free one; getsockname then writes
    // it back into address, in network byte order, for others to send to.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  }
  ~UdpSocket() { close(fd); }
  void SendTo(const sockaddr_in& to, const std::string& text) const {
    sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  /// Waits briefly for one datagram; empty when none came.
  std::string ReceiveOne() const {
    char buffer[8192];
    // 2000 tries with 500 microseconds between them give a datagram about a second to arrive. The
    // socket is non-blocking, so recv returns -1 at once while nothing is there.
    for (int tries = 0; tries < 2000; ++tries) {
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n >= 0) return std::string(buffer, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return {};
  }
};

// Queues text as a datagram of one part. Callers pass temporaries that are gone before the flush,
// so the tests rely on the batch holding its own copy of the bytes. The const_cast is there
// because iovec has only a non-const pointer.
int Queue(DatagramBatch& batch, const sockaddr_in& to, const std::string& text) {
  iovec part{const_cast<char*>(text.data()), text.size()};
  return batch.Queue(to, {&part, 1});
}

/// Receives until `count` datagrams came or the socket stays empty for a while.
std::vector<std::pair<std::uint16_t, std::string>> ReceiveAll(DatagramBatch& batch, std::size_t count) {
  std::vector<std::pair<std::uint16_t, std::string>> got;
  std::uint8_t buffer[DatagramBatch::kSlotBytes];
  // The idle count is not reset when a datagram comes, so it limits all empty reads together to
  // 2000, about a second of sleeping. A negative result counts as idle too; callers notice it by
  // getting fewer datagrams than they asked for.
  for (int idle = 0; got.size() < count && idle < 2000;) {
    sockaddr_in from{};
    const int n = batch.Receive(from, buffer);
    if (n > 0) {
      got.emplace_back(ntohs(from.sin_port), std::string(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n)));
    } else {
      ++idle;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  return got;
}

TEST(DatagramBatch, ReceivesFromManyPeersInFewCallsWithEachSender) {
  UdpSocket server;
  std::vector<UdpSocket> peers(24);
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < peers.size(); ++i) peers[i].SendTo(server.address, std::to_string(i) + "/" + std::to_string(round));
  }
  // All 72 datagrams are sent before the first read, so calls that take up to 16 at a time can
  // share them out: five full enough calls would do. The check below asks only for fewer calls
  // than datagrams.
  DatagramBatch batch(server.fd, 16);
  const auto got = ReceiveAll(batch, peers.size() * 3);
  ASSERT_EQ(got.size(), peers.size() * 3);
  std::vector<int> rounds(peers.size(), 0);
  for (const auto& [port, text] : got) {
    const std::size_t sender = std::stoul(text.substr(0, text.find('/')));
    ASSERT_LT(sender, peers.size());
    EXPECT_EQ(port, ntohs(peers[sender].address.sin_port)) << text;
    // The text is sender/round, and rounds holds the round due next from each sender. After "7/0",
    // the next one from peer 7 must read "7/1"; order between different peers is left open.
    EXPECT_EQ(text, std::to_string(sender) + "/" + std::to_string(rounds[sender]++)) << "one sender's order kept";
  }
  EXPECT_LT(batch.counters().receiveCalls, static_cast<std::int64_t>(got.size()));
  sockaddr_in from{};
  std::uint8_t buffer[64];
  EXPECT_EQ(batch.Receive(from, buffer), 0) << "an empty socket is no error";
}

TEST(DatagramBatch, OneFlushSendsToManyPeersAndAFullQueueSendsItself) {
  UdpSocket server;
  std::vector<UdpSocket> peers(20);
  DatagramBatch batch(server.fd, 8);
  for (std::size_t i = 0; i < peers.size(); ++i) {
    // Queue returns the datagram's length: 4 for "to 7", 5 for "to 12".
    EXPECT_EQ(Queue(batch, peers[i].address, "to " + std::to_string(i)), static_cast<int>(3 + std::to_string(i).size()));
  }
  EXPECT_EQ(batch.queued(), 4u) << "two full queues of eight went by themselves";
  batch.Flush();
  EXPECT_EQ(batch.queued(), 0u);
  for (std::size_t i = 0; i < peers.size(); ++i) EXPECT_EQ(peers[i].ReceiveOne(), "to " + std::to_string(i));
  EXPECT_EQ(batch.counters().sent, 20);
  // Twenty datagrams through a queue of eight go out as 8, 8 and 4.
  EXPECT_EQ(batch.counters().sendCalls, 3);
}

TEST(DatagramBatch, GathersPartsIntoOneDatagramAndRefusesOneLongerThanASlot) {
  UdpSocket server, peer;
  DatagramBatch batch(server.fd);
  std::string a = "head:", b = "body";
  iovec parts[2] = {{a.data(), a.size()}, {b.data(), b.size()}};
  EXPECT_EQ(batch.Queue(peer.address, parts), 9);
  const std::string huge(DatagramBatch::kSlotBytes + 1, 'x');
  // The refusal comes while the first datagram is still queued, and must leave that one whole for
  // the flush.
  EXPECT_EQ(Queue(batch, peer.address, huge), -1);
  batch.Flush();
  EXPECT_EQ(peer.ReceiveOne(), "head:body");
}

TEST(DatagramBatch, DropsTruncatedDatagramsAndKeepsTheOthers) {
  UdpSocket server, peer;
  peer.SendTo(server.address, "before");
  peer.SendTo(server.address, std::string(DatagramBatch::kSlotBytes + 100, 'L'));  // past a slot
  peer.SendTo(server.address, std::string(200, 'M'));                              // past the caller's buffer
  peer.SendTo(server.address, "after");
  DatagramBatch batch(server.fd);
  // 100 bytes hold "before" and "after" but not the 200-byte datagram, which has to be dropped and
  // not handed over cut short.
  std::uint8_t small[100];
  std::vector<std::string> got;
  for (int idle = 0; got.size() < 2 && idle < 2000;) {
    sockaddr_in from{};
    const int n = batch.Receive(from, small);
    if (n > 0) got.emplace_back(reinterpret_cast<char*>(small), static_cast<std::size_t>(n));
    if (n <= 0) std::this_thread::sleep_for(std::chrono::microseconds(500)), ++idle;
  }
  EXPECT_EQ(got, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(batch.counters().truncatedDropped, 2);
}

// A kernel that takes, per call, what the script says: a count of datagrams or an errno.
struct ScriptedKernel {
  static inline std::vector<int> script;  ///< >= 0: datagrams taken; < 0: -errno. Past its end: take all.
  static inline std::size_t step = 0;
  static inline std::vector<std::string> wire;
  // Plays one sendmmsg call and uses up one script step. A short count makes the batch call again
  // for the rest, so a single Flush may use several steps.
  static int SendMany(int, mmsghdr* messages, unsigned count, int) {
    const int answer = step < script.size() ? script[step] : static_cast<int>(count);
    ++step;
    if (answer < 0) {
      errno = -answer;
      return -1;
    }
    const unsigned taken = std::min(count, static_cast<unsigned>(answer));
    for (unsigned i = 0; i < taken; ++i) {
      // Only the first iovec is recorded, so this expects each message to arrive as one joined
      // piece.
      const iovec& v = *messages[i].msg_hdr.msg_iov;
      wire.emplace_back(static_cast<char*>(v.iov_base), v.iov_len);
    }
    return static_cast<int>(taken);
  }
  /// Calls whose sendmmsg follows `steps`, from a clean wire.
  static DatagramCalls Sends(std::vector<int> steps) {
    // Clears what an earlier test left in the shared statics; without it a case would start in the
    // middle of another's script.
    script = std::move(steps);
    step = 0;
    wire.clear();
    DatagramCalls calls;
    calls.sendmmsg = &SendMany;
    return calls;
  }
  static int ReceiveMany(int, mmsghdr*, unsigned, int, timespec*) {
    errno = step < script.size() ? script[step] : EAGAIN;  // here the script holds errnos
    ++step;
    return -1;
  }
};

struct SendCase {
  const char* name;
  std::vector<int> script;
  int flushes;
  std::vector<std::string> wire;
  std::size_t stillQueued;
  // deferred goes up once for a flush the full socket stops, not once per datagram kept: five kept
  // datagrams still give 1.
  std::int64_t dropped, deferred;
};

class DatagramBatchSends : public ::testing::TestWithParam<SendCase> {};

TEST_P(DatagramBatchSends, KeepWhatTheSocketCannotTakeAndDropOnlyWhatItRefuses) {
  const SendCase& c = GetParam();
  UdpSocket server, peer;
  // Eight slots for five datagrams, so queueing never sends by itself and the script is used by
  // the Flush calls alone.
  DatagramBatch batch(server.fd, 8, ScriptedKernel::Sends(c.script));
  for (const char* text : {"a", "b", "c", "d", "e"}) Queue(batch, peer.address, text);
  for (int i = 0; i < c.flushes; ++i) batch.Flush();
  EXPECT_EQ(ScriptedKernel::wire, c.wire);
  EXPECT_EQ(batch.queued(), c.stillQueued);
  EXPECT_EQ(batch.counters().sendDropped, c.dropped);
  EXPECT_EQ(batch.counters().deferred, c.deferred);
}

// An error concerns the first datagram of its call. With {1, -EPERM} the first call takes "a", the
// second fails on "b", which is dropped, and the third is past the script and takes "c", "d" and
// "e". With {2, -EAGAIN} and two flushes, the first sends "a" and "b" and stops, and the second
// sends the three kept ones in order.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatagramBatchSends,
    ::testing::Values(
        SendCase{"AllAtOnce", {}, 1, {"a", "b", "c", "d", "e"}, 0, 0, 0},
        SendCase{"PartThenTheRest", {2, 3}, 1, {"a", "b", "c", "d", "e"}, 0, 0, 0},
        SendCase{"FullSocketKeepsAll", {-EAGAIN}, 1, {}, 5, 0, 1},
        SendCase{"PartThenFullKeepsTheRestInOrder", {2, -EAGAIN}, 1, {"a", "b"}, 3, 0, 1},
        SendCase{"KeptOnesGoAtTheNextFlush", {2, -EAGAIN}, 2, {"a", "b", "c", "d", "e"}, 0, 0, 1},
        SendCase{"NoBuffersIsAFullSocket", {-ENOBUFS}, 1, {}, 5, 0, 1},
        SendCase{"InterruptedCallIsRetried", {-EINTR}, 1, {"a", "b", "c", "d", "e"}, 0, 0, 0},
        SendCase{"RefusedAddressDropsOnlyThatOne", {1, -EPERM}, 1, {"a", "c", "d", "e"}, 0, 1, 0},
        SendCase{"RefusedFirstDropsOnlyIt", {-ENETUNREACH}, 1, {"b", "c", "d", "e"}, 0, 1, 0}),
    [](const ::testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

TEST(DatagramBatch, AQueueTheSocketWillNotEmptyDropsNewDatagramsNotOldOnes) {
  UdpSocket server, peer;
  DatagramBatch batch(server.fd, 2, ScriptedKernel::Sends(std::vector<int>(100, -EAGAIN)));
  // Queue returns the length 1 for "c" as well, although it is the one dropped; the drop shows
  // only in the counter.
  for (const char* text : {"a", "b", "c"}) EXPECT_EQ(Queue(batch, peer.address, text), 1);
  EXPECT_EQ(batch.queued(), 2u);
  EXPECT_EQ(batch.counters().sendDropped, 1);
  // An empty script puts every further call past its end, so the socket now takes all it is given.
  ScriptedKernel::script.clear();
  batch.Flush();
  EXPECT_EQ(ScriptedKernel::wire, (std::vector<std::string>{"a", "b"}));
}

TEST(DatagramBatch, ReceiveErrorsOtherThanAnEmptySocketAreReported) {
  DatagramCalls calls;
  calls.recvmmsg = &ScriptedKernel::ReceiveMany;
  UdpSocket server;
  DatagramBatch batch(server.fd, 4, calls);
  sockaddr_in from{};
  std::uint8_t buffer[64];
  // Positive errnos here, unlike the negative ones for sends. The first Receive uses EAGAIN, the
  // second uses both EINTR and EBADF, which makes the three steps checked below.
  ScriptedKernel::script = {EAGAIN, EINTR, EBADF};
  ScriptedKernel::step = 0;
  EXPECT_EQ(batch.Receive(from, buffer), 0);
  EXPECT_EQ(batch.Receive(from, buffer), -1) << "EINTR is retried, then EBADF is an error";
  EXPECT_EQ(ScriptedKernel::step, 3u);
}

TEST(DatagramBatch, WaitFlushesFirstSeesLeftoversAndEndsOnAWakeFromAnotherThread) {
  UdpSocket server, peer;
  DatagramBatch batch(server.fd, 4);
  Queue(batch, peer.address, "sent before sleeping");
  // Nothing but Wait can flush the queued datagram, so its arrival proves that the flush comes
  // before the sleep. If it never came, ReceiveOne would give up after about a second and Wake
  // would still run, so the test would fail without waiting on.
  std::thread waker([&] {
    EXPECT_EQ(peer.ReceiveOne(), "sent before sleeping");
    batch.Wake();
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(batch.Wait(60000), DatagramBatch::kWoken);
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "the wake ended the wait";

  for (const char* text : {"one", "two"}) peer.SendTo(server.address, text);
  // Takes one datagram and leaves the other inside the batch. The socket itself is then empty, so
  // a Wait that looked only at the socket would sleep with work in hand.
  ASSERT_EQ(ReceiveAll(batch, 1).size(), 1u);
  EXPECT_TRUE(batch.HasReceived()) << "both came in one call";
  EXPECT_EQ(batch.Wait(60000), DatagramBatch::kReadable) << "a datagram already read needs no wait";
}

// ENet's own handshake, reliable messages and disconnects over the batched
// socket: many clients, each message one way and back, and every datagram of
// the server counted by the batch.
TEST(EnetBatching, ManyEnetClientsTalkToABatchedServer) {
  ASSERT_TRUE(enet::BatchingAvailable()) << "the program must export ENet's socket calls";
  EnetServerOptions options;
  options.port = 0;
  options.maxConnectionsPerAddress = 100;
  options.maxHandshakesPerAddress = 100;
  auto server = EnetServerTransport::Listen(options);
  ASSERT_TRUE(server.ok()) << server.error();

  struct Echo final : ServerEventHandler {
    EnetServerTransport* server = nullptr;
    int connected = 0;
    void OnConnected(ConnectionId, std::string_view) override { ++connected; }
    void OnReceived(ConnectionId c, std::span<const std::uint8_t> m, Delivery d) override { server->Send(c, m, d); }
    void OnDisconnected(ConnectionId, std::string_view) override {}
  } echo;
  // Must be set before the first Service, because OnReceived sends its echo through this pointer.
  echo.server = server->get();

  constexpr int kClients = 40;
  std::vector<std::unique_ptr<EnetClientTransport>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<EnetClientTransport>(EnetClientOptions{"127.0.0.1", (*server)->port(), 5000}));
    clients.back()->Open();
  }
  // An empty entry means no echo yet. This works because the shortest message is 100 bytes long.
  std::vector<std::vector<std::uint8_t>> echoed(kClients);
  std::vector<bool> sent(kClients, false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto done = [&] {
    for (const auto& e : echoed) {
      if (e.empty()) return false;
    }
    return true;
  };
  // Server and clients take turns on this one thread, so neither side may block for long: the
  // handshakes and echoes advance a little on every round.
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    (*server)->Service(echo, 1);
    for (int i = 0; i < kClients; ++i) {
      std::vector<TransportEvent> events;
      clients[i]->Poll(events);
      for (auto& e : events) {
        if (e.type == TransportEvent::Type::Received) echoed[i] = e.bytes;
      }
      if (clients[i]->isConnected() && !sent[i]) {
        // Length and fill byte both depend on the client: client 3 sends 103 bytes of value 3. An
        // echo that reached the wrong client would therefore not match.
        const std::vector<std::uint8_t> message(100 + i, static_cast<std::uint8_t>(i));
        clients[i]->Send(message, Delivery::Reliable);
        sent[i] = true;
      }
    }
  }
  EXPECT_EQ(echo.connected, kClients);
  for (int i = 0; i < kClients; ++i) {
    EXPECT_EQ(echoed[i], std::vector<std::uint8_t>(100 + i, static_cast<std::uint8_t>(i))) << "client " << i;
  }
  const DatagramBatchCounters& c = (*server)->datagramCounters();
  // More than 80 datagrams each way for 40 clients. The bound is loose because ENet may pack
  // several commands, such as an acknowledgement and a message, into one datagram.
  EXPECT_GT(c.received, 2 * kClients) << "the server's datagrams went through the batch";
  EXPECT_GT(c.sent, 2 * kClients);
  EXPECT_EQ(c.truncatedDropped + c.sendDropped, 0);
}

}  // namespace
}  // namespace hw::net

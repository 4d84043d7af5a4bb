/*
 * Drives the connection watchdog through real client, relay and world steps, and checks what it
 * does when a connection goes bad. Each test builds a world with the watchdog and its window,
 * breaks something (ping limit, link, relay session, device route, user id) and steps until the
 * reaction is due. Reactions are read from the window, the status text, the log and the "watchdog"
 * and "rejoined" trace records. Button clicks are invoked directly, so their immediate effects can
 * be checked before the next step. Recovery counts matter as much as the visible state: one loss
 * has to give one record.
 */
#include "game/online/ReconnectAndJoin.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/platform/NetworkReachability.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "tests/support/NetTestbed.h"

namespace hw {
namespace {

using test::NetTestbed;

// Joins the world's log for a failure message. The newline comes first in each entry, so the log
// starts below the assertion's own text.
std::string LogText(World& w) {
  std::string out;
  for (const auto& line : w.log().lines()) out += "\n" + line.text;
  return out;
}

// Handles to what AddWatchdog built. The pointers are borrowed: nothing here frees them, and they
// are of use only while their world exists.
struct Watchdog {
  ReconnectAndJoin* dog = nullptr;
  GameObject* window = nullptr;
  Text* status = nullptr;
  Button* retry = nullptr;
  Button* exit = nullptr;
};

/// The device's answer fixed, so the run does not depend on this machine's interfaces.
void SetRoute(World& w, bool up) {
  w.Local<NetworkReachability>().SetOverride(up ? NetworkReachabilityState::ReachableViaLocalAreaNetwork
                                                : NetworkReachabilityState::NotReachable);
}

// Builds the window with its text and buttons and wires them into the component before a step
// runs, so the first update already finds every field set.
Watchdog AddWatchdog(World& w) {
  SetRoute(w, true);
  Watchdog d;
  d.window = w.CreateGameObject("RecoveryWindow");
  d.status = w.CreateGameObject("Status", d.window->transform())->AddComponent<Text>();
  d.retry = w.CreateGameObject("Retry", d.window->transform())->AddComponent<Button>();
  d.exit = w.CreateGameObject("Exit", d.window->transform())->AddComponent<Button>();
  d.dog = w.CreateGameObject("ReconnectAndJoin")->AddComponent<ReconnectAndJoin>();
  d.dog->recoveryWindow = d.window;
  d.dog->statusText = d.status;
  d.dog->retryButton = d.retry;
  d.dog->exitButton = d.exit;
  // ExitGoesBackToTheMenu still reads the window after MenuScene has replaced Garden, so it has to
  // outlive the scene change.
  w.DontDestroyOnLoad(d.window);  // As the run's own window is.
  return d;
}

class ReconnectAndJoinTest : public ::testing::Test {
 protected:
  ReconnectAndJoinTest() {
    net_.RegisterScene("MenuScene", [](World&) {});
    net_.RegisterScene("Garden", [](World&) {});
  }
  // Number of recoveries started in world i, counted as "watchdog" trace records. It adds up over
  // the test, so a second loss is expected as 2.
  int Watchdogs(int i) { return net_.world(i).Local<MatchTrace>().Count("watchdog"); }
  /// Two players in a room on "Garden", client 1 with the watchdog.
  Watchdog TwoInRoom(int playerTtl = 0) {
    net_.AddWorlds(2);
    // The scene is loaded before the watchdog is added, so this load cannot touch the watchdog's
    // objects.
    for (int i = 0; i < 2; ++i) net_.world(i).LoadSceneNow("Garden");
    Watchdog d = AddWatchdog(net_.world(1));
    RoomOptions o;
    o.MaxPlayers = 4;
    o.PlayerTtl = playerTtl;
    EXPECT_TRUE(net_.AllInRoom("match", o));
    return d;
  }
  NetTestbed net_;
};

TEST_F(ReconnectAndJoinTest, PingBelowTheLimitPassesAndAtTheLimitStartsARecovery) {
  // A delay of 0.06 s each way makes a round trip of at least 120 ms, which is why the measured
  // ping must be above 100 below.
  net_.SetLink({0.06, 0.0, 0.0});
  Watchdog d = TwoInRoom();
  net_.StepSeconds(2.5f);  // A few pings measured.
  const int ping = net_.client(1).GetPing();
  ASSERT_GT(ping, 100);
  // The limit is set from the measured ping to test both sides of the comparison. With a ping of
  // 125, a limit of 126 stays quiet for two seconds, while a limit of 125 starts a recovery within
  // one: reaching the limit is enough.
  d.dog->maxAllowedPing = ping + 1;
  net_.StepSeconds(2.0f);
  EXPECT_EQ(Watchdogs(1), 0);
  EXPECT_FALSE(d.window->activeSelf());
  d.dog->maxAllowedPing = ping;
  net_.StepSeconds(1.0f);
  EXPECT_EQ(Watchdogs(1), 1);
  EXPECT_TRUE(d.dog->isRecovering);
  EXPECT_EQ(d.dog->savedRoomName, "match");
  EXPECT_TRUE(d.window->activeSelf());
  EXPECT_EQ(d.status->text, "Связь потеряна. Попробуйте переподключиться.");
  EXPECT_TRUE(d.retry->interactable);
  EXPECT_FALSE(net_.client(1).IsConnected()) << "the connection is cut at once";
  EXPECT_TRUE(net_.world(1).log().Contains(LogLevel::Warning, "Критический пинг!"));
  EXPECT_EQ(net_.world(1).Local<MatchTrace>().Named("watchdog")[0]["reason"], "ping");
}

// Traffic stops without the link dropping (a cut cable, a dead cell): the ping
// rises with the wait for an answer and the watchdog cuts the connection.
TEST_F(ReconnectAndJoinTest, LinkThatGoesQuietShowsARisingPingAndStartsARecovery) {
  Watchdog d = TwoInRoom();
  net_.StepSeconds(2.0f);
  EXPECT_LT(net_.client(1).GetPing(), 50);
  // A delay of 30 s is far longer than the rest of the test, so no answer arrives in time although
  // the connection stays open. After 1.5 s nothing may have happened; after 3.5 s in total the
  // growing wait must have passed the default limit.
  net_.SetLinkOf(1, {30.0, 0.0, 0.0});
  net_.StepSeconds(1.5f);
  EXPECT_EQ(Watchdogs(1), 0) << "one unanswered ping is no stall";
  net_.StepSeconds(2.0f);
  EXPECT_EQ(Watchdogs(1), 1);
  EXPECT_EQ(net_.world(1).Local<MatchTrace>().Named("watchdog")[0]["reason"], "ping");
  EXPECT_EQ(d.dog->savedRoomName, "match");
}

TEST_F(ReconnectAndJoinTest, LostRelayConnectionIsWatchedOnceAndTheRetryComesBackIntoTheSameRoom) {
  // Both passes must return to the same room, but only the one with a PlayerTtl of 60000 must also
  // get the old actor number back. With 0 the actor number is left unchecked.
  for (int ttl : {0, 60000}) {
    // A testbed of its own for each pass keeps the trace counts of the first out of the second.
    NetTestbed net;
    net.RegisterScene("Garden", [](World&) {});
    net.AddWorlds(2);
    for (int i = 0; i < 2; ++i) net.world(i).LoadSceneNow("Garden");
    Watchdog d = AddWatchdog(net.world(1));
    RoomOptions o;
    o.PlayerTtl = ttl;
    ASSERT_TRUE(net.AllInRoom("match", o));
    const int actorBefore = net.client(1).LocalPlayer()->ActorNumber();

    // The relay's side cuts the session, so for the client this is a loss and not a disconnect it
    // asked for. Two steps are enough for it to notice.
    ASSERT_TRUE(net.relay().SeverUser("user1"));
    net.Step(2);
    MatchTrace& trace = net.world(1).Local<MatchTrace>();
    EXPECT_EQ(trace.Count("watchdog"), 1) << ttl;
    EXPECT_TRUE(d.window->activeSelf());
    EXPECT_TRUE(net.world(1).log().Contains("Дисконнект зафиксирован"));
    // A second disconnect while recovering does not start another recovery.
    d.dog->OnDisconnected(DisconnectCause::ServerTimeout);
    EXPECT_EQ(trace.Count("watchdog"), 1);

    // The button is disabled and the status changed inside the click itself, before any step, so a
    // second click cannot start a parallel retry.
    d.retry->onClick.Invoke();
    EXPECT_FALSE(d.retry->interactable);
    EXPECT_EQ(d.status->text, "Очистка локальной сцены и запуск сокета...");
    ASSERT_TRUE(net.StepUntil([&] { return net.client(1).InRoom(); })) << ttl << LogText(net.world(1));
    EXPECT_EQ(net.client(1).CurrentRoom()->Name(), "match");
    EXPECT_FALSE(d.dog->isRecovering);
    EXPECT_FALSE(d.window->activeSelf());
    const auto rejoined = trace.Named("rejoined");
    ASSERT_EQ(rejoined.size(), 1u);
    EXPECT_EQ(rejoined[0]["room"], "match");
    if (ttl > 0) {
      EXPECT_EQ(net.client(1).LocalPlayer()->ActorNumber(), actorBefore) << "same seat";
    }
    net.Settle();
    // Seen from the player who stayed: the returning player must count once. An entry left over
    // from the cut connection would make this 3.
    EXPECT_EQ(net.client(0).PlayerList().size(), 2u) << ttl;

    // Watching again: the next loss is caught too.
    ASSERT_TRUE(net.relay().SeverUser("user1"));
    net.Step(2);
    EXPECT_EQ(trace.Count("watchdog"), 2) << ttl;
  }
}

// A loss outside a room leaves no name to return to. The first retry, with the route still down,
// only changes the text. The second connects, finds no room name and ends the recovery, yet the
// client stays connected and the watch goes on.
TEST_F(ReconnectAndJoinTest, NetworkLostInTheMenuEndsWithTheRoomNameLost) {
  World& w = net_.AddWorld();
  w.LoadSceneNow("MenuScene");
  Watchdog d = AddWatchdog(w);
  ASSERT_TRUE(net_.Connect(0));
  SetRoute(w, false);
  net_.StepSeconds(0.6f);
  EXPECT_EQ(Watchdogs(0), 1);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Интернет отключен на устройстве!"));
  EXPECT_TRUE(d.window->activeSelf());

  d.retry->onClick.Invoke();
  EXPECT_EQ(d.status->text, "Интернета всё ещё нет. Проверьте подключение.");
  EXPECT_TRUE(d.window->activeSelf());

  SetRoute(w, true);
  d.retry->onClick.Invoke();
  ASSERT_TRUE(net_.StepUntil([&] { return !d.dog->isRecovering; }));
  EXPECT_EQ(d.status->text, "Имя комнаты потеряно.");
  EXPECT_TRUE(d.retry->interactable);
  EXPECT_TRUE(net_.client(0).IsConnectedAndReady());
  // Watching resumes.
  SetRoute(w, false);
  net_.StepSeconds(0.6f);
  EXPECT_EQ(Watchdogs(0), 2);
}

TEST_F(ReconnectAndJoinTest, OwnDisconnectAndOfflineModeAreNotWatched) {
  Watchdog d = TwoInRoom();
  net_.client(1).Disconnect();
  net_.StepSeconds(1.0f);
  EXPECT_EQ(Watchdogs(1), 0) << "the player's own disconnect is no lost connection";
  EXPECT_FALSE(d.window->activeSelf());

  net_.client(1).SetOfflineMode(true);
  SetRoute(net_.world(1), false);
  net_.StepSeconds(1.0f);
  EXPECT_EQ(Watchdogs(1), 0);
  // Called by hand with a cause that counts as a loss elsewhere, to show that offline mode is what
  // holds the recovery back.
  d.dog->OnDisconnected(DisconnectCause::ServerTimeout);
  EXPECT_EQ(Watchdogs(1), 0);
}

TEST_F(ReconnectAndJoinTest, RelayThatCannotBeReachedIsNoLostConnection) {
  World& w = net_.AddWorld();
  Watchdog d = AddWatchdog(w);
  net::ClientTransportFactory gone;
  {
    // The relay lives only inside this block. The factory outlives it, so the client has something
    // to connect through but nobody at the other end. As it was never connected, the failure must
    // not count as a loss.
    net::InProcessRelay other(9);
    gone = other.ClientFactory();
  }
  net_.client(0).SetTransportFactory(gone);
  net_.client(0).ConnectUsingSettings();
  net_.StepSeconds(1.0f);
  EXPECT_EQ(net_.client(0).NetworkClientState(), ClientState::Disconnected);
  EXPECT_EQ(Watchdogs(0), 0);
  EXPECT_FALSE(d.window->activeSelf());
}

TEST_F(ReconnectAndJoinTest, RetryWhoseConnectionFailsShowsTheWindowAgain) {
  Watchdog d = TwoInRoom();
  // A factory that yields no transport leaves the running connection alone and makes the next
  // attempt fail, which is the retry after the cut.
  net_.client(1).SetTransportFactory([] { return std::unique_ptr<net::ClientTransport>(); });
  ASSERT_TRUE(net_.relay().SeverUser("user1"));
  net_.Step(2);
  d.retry->onClick.Invoke();
  net_.StepSeconds(1.0f);
  EXPECT_TRUE(d.window->activeSelf());
  EXPECT_TRUE(d.retry->interactable);
  // The same text and an enabled button as after the first loss: a failed retry returns to the
  // starting state, so the player can try again.
  EXPECT_EQ(d.status->text, "Связь потеряна. Попробуйте переподключиться.");
}

TEST_F(ReconnectAndJoinTest, LostUserIdStopsTheRetry) {
  Watchdog d = TwoInRoom();
  ASSERT_TRUE(net_.relay().SeverUser("user1"));
  net_.Step(2);
  // The id is what the relay would recognise the returning player by. Without it the retry has to
  // stop with an error and leave the client disconnected.
  net_.client(1).AuthValues.reset();
  d.retry->onClick.Invoke();
  net_.StepSeconds(1.0f);
  EXPECT_EQ(d.status->text, "Ошибка сессии. Вернитесь в меню.");
  EXPECT_TRUE(net_.world(1).log().Contains(LogLevel::Error, "UserId потерян"));
  EXPECT_FALSE(net_.client(1).IsConnected());
}

TEST_F(ReconnectAndJoinTest, ExitGoesBackToTheMenu) {
  Watchdog d = TwoInRoom();
  ASSERT_TRUE(net_.relay().SeverUser("user1"));
  net_.Step(2);
  d.exit->onClick.Invoke();
  net_.Step(2);
  EXPECT_FALSE(d.dog->isRecovering);
  EXPECT_FALSE(d.window->activeSelf());
  EXPECT_EQ(net_.world(1).activeSceneName(), "MenuScene");
}

// With two watchdogs one loss could be handled twice, so a single component must be left after the
// first step.
TEST_F(ReconnectAndJoinTest, OnlyTheFirstWatchdogLives) {
  World& w = net_.AddWorld();
  AddWatchdog(w);
  AddWatchdog(w);
  w.Step(test::kFrame);
  EXPECT_EQ(w.FindObjectsOfType<ReconnectAndJoin>().size(), 1u);
}

}  // namespace
}  // namespace hw

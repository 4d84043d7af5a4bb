// The cloud wallet on the embedded backend: the load of a new and a known
// account, the refused amounts, overflow, offline, a failed read that must not
// touch the stored balance, a change before the load, another user signing in,
// writes kept while the server is down; the multiplier from remote
// configuration; the local coin counter.
#include <gtest/gtest.h>

#include <climits>

#include "engine/ui/Text.h"
#include "game/accounts/CloudManager.h"
#include "game/accounts/CoinButton.h"
#include "game/accounts/CoinsController.h"
#include "game/accounts/CoinsMultipiller.h"
#include "engine/platform/NetworkReachability.h"
#include "game/accounts/UIManager.h"
#include "game/trace/MatchTrace.h"
#include "tests/backend/LocalServer.h"
#include "tests/game/accounts/AccountsKit.h"

namespace hw::test {
namespace {

using backend::BackendClient;

// Runs the wallet inside a simulated World, frame by frame, and compares the balance it holds in
// memory, the lines it logs and the value left in the store. The usual order is to sign a user up,
// write a starting balance, create the wallet and step until its load ends; the balance has to be
// stored first, because the load is what fetches it. Tests about a lost server use PhoneWorld with
// a LocalServer, where the state folder and the database file outlive a single World or server.
// Many others need only the embedded backend.
class CloudManagerTest : public AccountsFixture {
 protected:
  /// A wallet in `world`, stepped until it has loaded the signed-in user's balance.
  CloudManager& LoadedWallet(World& world) {
    // Each call adds another wallet to the world, so call this once per world. A load that does
    // not end in time is recorded as a failure but still returns the wallet, so the caller's later
    // checks run against an unloaded one.
    CloudManager& wallet = Wallet(world);
    EXPECT_TRUE(StepUntil(world, [&] { return wallet.coinsLoaded; }));
    return wallet;
  }
  /// The phone's World on the server at `port` (its state folder, and so its signed-in user, kept between runs).
  std::unique_ptr<World> PhoneWorld(int port) {
    // The folder name is fixed under dir_, so a second World made here takes up what the first one
    // left. Let the first World go out of scope before making the next.
    auto world = MakeWorld(1, "phone", dir_.path() + "/phone");
    backend::BackendOptions options;
    options.serverUrl = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_TRUE(world->Local<BackendClient>().Configure(options));
    return world;
  }
  // Returns before any frame has run, so the load is still to come. Tests that need the unloaded
  // or failed state start from here instead of LoadedWallet.
  CloudManager& Wallet(World& world) { return *world.CreateGameObject("CloudManager")->AddComponent<CloudManager>(); }
  int Stored(World& world, const std::string& uid) {
    // An accepted change returns before its write need have reached the store, so the queue is
    // drained before the value is read back.
    Drain(world);
    const auto snapshot = Read(world, CloudManager::CoinsPath(uid));
    EXPECT_TRUE(snapshot.ok() && snapshot.exists) << snapshot.message;
    // -1 is a balance no test expects, so a missing or non-integer value fails the caller's
    // comparison instead of throwing in get. Values beyond int would be narrowed here; the test
    // with a 64-bit balance calls Read directly for that reason.
    return snapshot.value.is_number_integer() ? snapshot.value.get<int>() : -1;
  }
};

// No balance is written before the wallet is created, so the load finds nothing. The wallet must
// tell this apart from a failed read: here it starts from 0, unlocks saving and stores the 0
// itself.
TEST_F(CloudManagerTest, ANewAccountStartsAtZeroAndTheLoadWritesIt) {
  auto world = EmbeddedWorld("phone");
  const std::string uid = SignUp(*world, "new@example.com");
  CloudManager& wallet = LoadedWallet(*world);
  EXPECT_EQ(wallet.PlayerCoins(), 0);
  EXPECT_TRUE(world->log().Contains("Игрок вошёл. UID: " + uid));
  EXPECT_TRUE(world->log().Contains("Данных в облаке нет, начинаем с 0"));
  EXPECT_TRUE(world->log().Contains("Загрузка монет из облака завершена. Сохранения разблокированы."));
  EXPECT_EQ(Stored(*world, uid), 0) << "the first load creates the value";
  const auto loaded = world->Local<MatchTrace>().Named("wallet_loaded");
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]["coins"], 0);

  // Sent to the background, the balance is written once more.
  const char* saved = "Монеты (0) успешно сохранены в облаке!";
  // The load's own save has to be logged before the pause. Both saves log the same line, so only
  // the count, 1 and then 2, shows that the pause caused a write of its own.
  ASSERT_TRUE(StepUntil(*world, [&] { return world->log().Count(saved) == 1; })) << "the load's write";
  world->SetApplicationPaused(true);
  EXPECT_TRUE(StepUntil(*world, [&] { return world->log().Count(saved) == 2; }));
}

// The rows share one wallet and run in order, each starting from the balance the row before left:
// 30 stays 30 through four refusals, 30 + 12 = 42, 42 - 42 = 0, and then spending 1 is refused.
// Reordering the rows changes the expected balances.
TEST_F(CloudManagerTest, AddsAndSpendsAreCheckedAndEveryAcceptedChangeIsStored) {
  auto world = EmbeddedWorld("phone");
  const std::string uid = SignUp(*world, "pay@example.com");
  Write(*world, CloudManager::CoinsPath(uid), 30);
  CloudManager& wallet = LoadedWallet(*world);
  ASSERT_EQ(wallet.PlayerCoins(), 30);
  EXPECT_TRUE(world->log().Contains("Монеты загружены из облака: 30"));

  // `balance` is what the wallet holds after the row, not before it. A null `line` means that no
  // log line is checked, as for the two accepted changes.
  struct Case { const char* what; bool add; int amount; bool accepted; int balance; const char* line; };
  const Case cases[] = {
      {"add 0", true, 0, false, 30, "Нельзя добавить 0 или отрицательное число."},
      {"add -5", true, -5, false, 30, "Нельзя добавить 0 или отрицательное число."},
      {"spend 0", false, 0, false, 30, "Нельзя списать 0 или отрицательное число."},
      {"spend more than held", false, 31, false, 30, "Недостаточно монет!"},
      {"add 12", true, 12, true, 42, nullptr},
      {"spend the whole balance", false, 42, true, 0, nullptr},
      {"spend from nothing", false, 1, false, 0, "Недостаточно монет!"},
  };
  for (const Case& c : cases) {
    // Several rows expect the same line, such as both refused adds. Without clearing the log, a
    // line left by an earlier row would satisfy a later one.
    world->log().Clear();
    const bool accepted = c.add ? wallet.TryAddCoins(c.amount) : wallet.TrySpendCoins(c.amount);
    EXPECT_EQ(accepted, c.accepted) << c.what;
    EXPECT_EQ(wallet.PlayerCoins(), c.balance) << c.what;
    if (c.line) {
      EXPECT_TRUE(world->log().Contains(c.line)) << c.what;
    }
  }
  EXPECT_EQ(Stored(*world, uid), 0);
  const auto changes = world->Local<MatchTrace>().Named("coins_changed");
  // Seven attempts leave two events. The delta is signed, so the spend of 42 is recorded as -42,
  // next to the balance after the change.
  ASSERT_EQ(changes.size(), 2u) << "only accepted changes are recorded";
  EXPECT_EQ(changes[0]["delta"], 12);
  EXPECT_EQ(changes[0]["balance"], 42);
  EXPECT_EQ(changes[0]["written"], true);
  EXPECT_EQ(changes[1]["delta"], -42);
  EXPECT_EQ(changes[1]["balance"], 0);
}

// With INT_MAX - 10 stored there is room for exactly 10. Adding 11 is refused whole, not cut down
// to 10, and leaves the balance as it was; adding 10 lands on INT_MAX, after which even 1 is
// refused.
TEST_F(CloudManagerTest, TheBalanceNeverOverflows) {
  auto world = EmbeddedWorld("phone");
  const std::string uid = SignUp(*world, "rich@example.com");
  Write(*world, CloudManager::CoinsPath(uid), INT_MAX - 10);
  CloudManager& wallet = LoadedWallet(*world);
  EXPECT_FALSE(wallet.TryAddCoins(11));
  EXPECT_EQ(wallet.PlayerCoins(), INT_MAX - 10);
  EXPECT_TRUE(wallet.TryAddCoins(10));
  EXPECT_EQ(Stored(*world, uid), INT_MAX);
  EXPECT_FALSE(wallet.TryAddCoins(1));
}

// A value that exists but does not fit in an int counts as a failed load, not as an empty account.
// coinsLoaded stays false, and that closes both the normal change and the forced save, so the
// stored number survives.
TEST_F(CloudManagerTest, AStoredValueTheWalletCannotHoldIsLeftAloneAndLocksWriting) {
  auto world = EmbeddedWorld("phone");
  const std::string uid = SignUp(*world, "odd@example.com");
  // The cast comes before the addition, because INT_MAX + 1 computed in int would overflow, which
  // is undefined behaviour.
  const long long stored = static_cast<long long>(INT_MAX) + 1;  // the database keeps 64-bit balances
  Write(*world, CloudManager::CoinsPath(uid), stored);
  CloudManager& wallet = Wallet(*world);
  // Waits for the error line, since coinsLoaded does not turn true here and LoadedWallet would run
  // to its limit.
  ASSERT_TRUE(StepUntil(*world, [&] { return world->log().Contains(LogLevel::Error, "Ошибка загрузки монет"); }));
  EXPECT_FALSE(wallet.coinsLoaded);
  EXPECT_FALSE(wallet.TryAddCoins(5));
  wallet.ForceSaveCoins();
  // The extra frames and the drain give a mistaken write time to reach the store, so the read
  // below would show it.
  world->StepFrames(5, kFrame);
  Drain(*world);
  EXPECT_EQ(Read(*world, CloudManager::CoinsPath(uid)).value, stored) << "not overwritten";
}

// Losing the network changes what may be done and what is shown, but not what is held: the line
// turns to question marks while PlayerCoins stays 25. Once the route is back the same 25 is shown
// again without a new load, and the changes continue from it: 25 + 5 = 30, then + 100 from the
// button = 130.
TEST_F(CloudManagerTest, OfflineChangesAreRefusedAndTheLineShowsQuestionMarks) {
  auto world = EmbeddedWorld("phone");
  const std::string uid = SignUp(*world, "off@example.com");
  Write(*world, CloudManager::CoinsPath(uid), 25);
  CloudManager& wallet = LoadedWallet(*world);
  GameObject* line = world->CreateGameObject("CoinsLine");
  Text* text = line->AddComponent<Text>();
  UIManager* ui = line->AddComponent<UIManager>();
  ui->coinsText = text;
  world->Step(kFrame);
  EXPECT_EQ(text->text, "25");

  // Only the reported reachability changes; the embedded backend keeps running. The refusals below
  // therefore come from the wallet's own network check. The step after it lets the change be
  // noticed and the line redrawn.
  world->Local<NetworkReachability>().SetOverride(NetworkReachabilityState::NotReachable);
  world->Step(kFrame);
  EXPECT_TRUE(world->log().Contains("Интернет пропал!"));
  EXPECT_EQ(text->text, "???");
  EXPECT_FALSE(wallet.TryAddCoins(5));
  EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Нет интернета! Монеты не начислены."));
  EXPECT_FALSE(wallet.TrySpendCoins(5));
  EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Нет интернета! Монеты не списаны."));
  EXPECT_FALSE(wallet.CanWriteCoins());
  CoinButton* button = line->AddComponent<CoinButton>();
  button->AddCoins();
  EXPECT_TRUE(world->log().Contains("Не удалось начислить монеты (оффлайн)"));
  EXPECT_EQ(wallet.PlayerCoins(), 25) << "still held in memory";

  world->Local<NetworkReachability>().SetOverride(NetworkReachabilityState::ReachableViaLocalAreaNetwork);
  world->Step(kFrame);
  EXPECT_TRUE(world->log().Contains("Интернет появился!"));
  EXPECT_EQ(text->text, "25");
  EXPECT_TRUE(wallet.TryAddCoins(5));
  // Read without a step in between: an accepted change reaches the line within the call, not on
  // the next frame.
  EXPECT_EQ(text->text, "30");
  button->AddCoins();
  EXPECT_TRUE(world->log().Contains("+100 монет!"));
  EXPECT_EQ(text->text, "130");
  EXPECT_EQ(Stored(*world, uid), 130);
}

// The balance of 500 is stored in the first World, then the server goes and the same phone starts
// again. Each way of saving is tried against the failed load: a change, a forced save and the
// pause. The server is reopened on the same database file to see what is really left there.
TEST_F(CloudManagerTest, AFailedReadNeverOverwritesTheStoredBalance) {
  const std::string database = dir_.path() + "/server.sqlite";
  auto server = std::make_unique<LocalServer>(database);
  // The first server's port is kept so that a later one can be started on it and the phone's url
  // still fits.
  const int port = server->port();
  ASSERT_NE(port, 0);
  std::string uid;
  {
    auto world = PhoneWorld(port);
    uid = SignUp(*world, "keep@example.com");
    Write(*world, CloudManager::CoinsPath(uid), 500);
  }
  server.reset();
  {
    // The same signed-in phone, its backend out of reach.
    auto world = PhoneWorld(port);
    // The signed-in user comes back from the state folder with no server to ask. Without a user
    // there would be no balance to read, and the failed read would not be reached.
    ASSERT_TRUE(world->Local<BackendClient>().CurrentUser().has_value());
    CloudManager& wallet = Wallet(*world);
    ASSERT_TRUE(StepUntil(*world, [&] { return world->log().Contains(LogLevel::Error, "Ошибка загрузки монет: "); }));
    EXPECT_FALSE(wallet.coinsLoaded);
    // This 0 means "not known", not "no coins". Writing it out would replace the 500.
    EXPECT_EQ(wallet.PlayerCoins(), 0);
    EXPECT_FALSE(wallet.TryAddCoins(10));
    wallet.ForceSaveCoins();
    EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Нельзя принудительно сохранить: данные ещё не загружены"));
    world->SetApplicationPaused(true);
    world->Step(kFrame);
    // An empty queue matters as much as an unchanged store, because a kept write is sent once a
    // server is back, as the test of coins accepted while it is down shows.
    EXPECT_EQ(world->Local<BackendClient>().pendingWrites(), 0u) << "nothing was written";
  }
  server = std::make_unique<LocalServer>(database, port);
  EXPECT_EQ(server->service().ReadAsOperator(CloudManager::CoinsPath(uid))->value, 500);
}

// Covers the gap in which the cloud is ready but the balance has not arrived. If the 5 were
// accepted there, the load would put 8 over it and the player would lose coins already reported as
// added, so the wallet refuses and ends at 8.
TEST_F(CloudManagerTest, ChangesBeforeTheLoadAreRefusedNotLostToIt) {
  auto world = EmbeddedWorld("phone");
  const std::string uid = SignUp(*world, "early@example.com");
  Write(*world, CloudManager::CoinsPath(uid), 8);
  CloudManager& wallet = Wallet(*world);
  ASSERT_TRUE(StepUntil(*world, [&] { return wallet.cloudReady; }));
  // Makes sure the gap was really caught. If the load had already ended, the refusal below would
  // be testing something else.
  ASSERT_FALSE(wallet.coinsLoaded);
  EXPECT_FALSE(wallet.TryAddCoins(5));
  EXPECT_FALSE(wallet.CanWriteCoins());
  ASSERT_TRUE(StepUntil(*world, [&] { return wallet.coinsLoaded; }));
  EXPECT_EQ(wallet.PlayerCoins(), 8);
}

TEST_F(CloudManagerTest, AnotherUserSigningInGetsOnlyTheirOwnBalance) {
  auto world = EmbeddedWorld("phone");
  const std::string first = SignUp(*world, "first@example.com");
  CloudManager& wallet = LoadedWallet(*world);
  ASSERT_TRUE(wallet.TryAddCoins(70));
  // The first user's 70 has to be written while that user is still signed in.
  Drain(*world);
  world->Local<BackendClient>().SignOut();
  world->Step(kFrame);
  EXPECT_EQ(wallet.PlayerCoins(), 0) << "nothing of the first user is held";
  EXPECT_FALSE(wallet.TryAddCoins(1));
  const std::string second = SignUp(*world, "second@example.com");
  // Both conditions are needed: the flag says that a balance is loaded, and the uid says whose it
  // is.
  ASSERT_TRUE(StepUntil(*world, [&] { return wallet.coinsLoaded && wallet.userId() == second; }));
  EXPECT_EQ(wallet.PlayerCoins(), 0);
  EXPECT_TRUE(wallet.TryAddCoins(3));
  EXPECT_EQ(Stored(*world, second), 3);
  EXPECT_FALSE(Read(*world, CloudManager::CoinsPath(first)).ok()) << "the first user's branch is not the second's to read";
}

TEST_F(CloudManagerTest, CoinsAcceptedWhileTheServerIsDownArriveWhenItIsBack) {
  const std::string database = dir_.path() + "/server.sqlite";
  auto server = std::make_unique<LocalServer>(database);
  const int port = server->port();
  ASSERT_NE(port, 0);
  std::string uid;
  {
    auto world = PhoneWorld(port);
    uid = SignUp(*world, "down@example.com");
    CloudManager& wallet = LoadedWallet(*world);
    // Clears the load's own write of 0, so that the single pending write counted below can only be
    // the added 4. It also leaves a 0 in the store, which a read that overtook the kept write
    // would bring back.
    Drain(*world);
    server.reset();  // the server goes; the phone still has a network route
    EXPECT_TRUE(wallet.TryAddCoins(4));
    world->StepFrames(10, kFrame);
    EXPECT_EQ(world->Local<BackendClient>().pendingWrites(), 1u) << "kept, not dropped";
  }  // and the game quits before the server is back
  server = std::make_unique<LocalServer>(database, port);
  ASSERT_EQ(server->port(), port);
  // A new World on the same folder: the write waited on the phone's disk, not in the memory of the
  // World that quit.
  auto world = PhoneWorld(port);
  CloudManager& wallet = LoadedWallet(*world);
  EXPECT_EQ(wallet.PlayerCoins(), 4) << "the kept write went out before the read";
  EXPECT_EQ(server->service().ReadAsOperator(CloudManager::CoinsPath(uid))->value, 4);
}

TEST_F(CloudManagerTest, TheMultiplierComesFromRemoteConfiguration) {
  struct Case { const char* remote; float multiplier; const char* line; };
  // Absent and "1" both mean normal play. "1.5" is used as it stands, while "0" and the unreadable
  // "lots" fall back to 1 with a line saying so, so a bad setting cannot wipe out the coins a
  // player earns.
  const Case cases[] = {
      {nullptr, 1.0f, "[ИВЕНТ] Сейчас обычный режим игры. Ивентов нет."},
      {"1", 1.0f, "[ИВЕНТ] Сейчас обычный режим игры. Ивентов нет."},
      {"1.5", 1.5f, "[ИВЕНТ] В игре запущен ивент! Множитель монет: X1.5"},
      {"0", 1.0f, "множитель монет остаётся X1"},
      {"lots", 1.0f, "множитель монет остаётся X1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remote ? c.remote : "absent");
    // Each row gets its own folder, database and world, so no configuration or log line carries
    // over from the row before.
    TempDir dir;
    auto world = MakeWorld(1, "phone", dir.path() + "/phone");
    backend::BackendOptions options;
    options.embeddedDatabase = dir.path() + "/embedded.sqlite";
    options.embeddedSettings = Settings();
    if (c.remote) options.embeddedSettings.remoteConfig[CoinsMultipiller::kConfigKey] = c.remote;
    CoinsMultipiller* m = world->CreateGameObject("Multiplier")->AddComponent<CoinsMultipiller>();
    // The component is already running before the backend is configured and has to pick up the
    // value afterwards.
    world->StepFrames(3, kFrame);  // waits for the backend
    ASSERT_TRUE(world->Local<BackendClient>().Configure(options));
    ASSERT_TRUE(StepUntil(*world, [&] { return world->log().Contains(c.line); }));
    EXPECT_FLOAT_EQ(m->CoinMultiplier(), c.multiplier);
    EXPECT_FLOAT_EQ(CurrentCoinMultiplier(*world), c.multiplier);
  }
}

TEST_F(CloudManagerTest, OneWalletAndOneMultiplierPerWorld) {
  auto world = EmbeddedWorld("phone");
  CloudManager& first = Wallet(*world);
  // Held through a Ref, which turns false when its component is destroyed; a plain reference would
  // dangle after the step. The first wallet stays the instance, so creation order decides which
  // one survives.
  Ref<CloudManager> second(&Wallet(*world));
  world->Step(kFrame);
  EXPECT_EQ(CloudManager::Instance(*world), &first);
  EXPECT_EQ(world->Local<WalletLink>().wallet, &first);
  EXPECT_FALSE(second) << "the later one destroys itself";
}

TEST_F(CloudManagerTest, TheLocalCounterKeepsItsCoinsBetweenScenes) {
  auto world = MakeWorld(1, "phone", dir_.path() + "/phone");
  auto* fresh = world->CreateGameObject("Coins")->AddComponent<CoinsController>();
  EXPECT_EQ(fresh->coins, 0);
  fresh->coins = 120;
  fresh->Save();
  EXPECT_EQ(world->prefs().GetInt(CoinsController::kPrefsKey), 120);
  // A second object in the same world stands for the next scene. It has the 120 as soon as it is
  // added, with no step, and only because Save put it into the preferences.
  GameObject* next = world->CreateGameObject("Coins");
  auto* later = next->AddComponent<CoinsController>();
  EXPECT_EQ(later->coins, 120);
}

}  // namespace
}  // namespace hw::test

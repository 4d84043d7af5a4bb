// The per-World client: completions on the main thread, the embedded backend,
// the signed-in user and unsent writes kept across runs, remote configuration,
// push and relay tokens over a real HTTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backend/client/BackendClient.h"
#include "backend/client/PrivateFile.h"
#include "tests/backend/LocalServer.h"
#include "tests/support/StepUntil.h"

namespace hw::test {
namespace {

using backend::BackendClient;
using backend::BackendOptions;
using backend::ReadFileText;

// The helpers turn asynchronous calls into blocking ones: each starts the call, steps the World
// until the completion fills an optional, and returns that result. If it never comes, the helper
// records a failure and returns a fallback value, so the test goes on.
class BackendClientTest : public ::testing::Test {
 protected:
  /// A World whose client uses the embedded backend on this test's file.
  std::unique_ptr<World> EmbeddedWorld(const std::string& name) {
    // The name picks the client's own state folder, while the database below is one file for the
    // whole test. Making a World again under the same name is therefore the same player starting
    // the game again, and two names are two players on one backend.
    auto world = MakeWorld(1, name, dir_.path() + "/" + name);
    BackendOptions options;
    options.embeddedDatabase = dir_.path() + "/embedded.sqlite";
    options.embeddedSettings = CheapSettings();
    EXPECT_TRUE(world->Local<BackendClient>().Configure(options));
    return world;
  }
  // Nothing here needs the server to be up: the offline tests configure a client with the address
  // of a server that has already stopped.
  std::unique_ptr<World> ServerWorld(const std::string& name, const std::string& url, int pushPollMillis = 1000) {
    auto world = MakeWorld(1, name, dir_.path() + "/" + name);
    BackendOptions options;
    options.serverUrl = url;
    options.pushPollMillis = pushPollMillis;
    EXPECT_TRUE(world->Local<BackendClient>().Configure(options));
    return world;
  }
  backend::AuthResult Auth(World& world, bool create, const std::string& email, const std::string& password = "secret1") {
    std::optional<backend::AuthResult> result;
    auto& client = world.Local<BackendClient>();
    auto done = [&](const backend::AuthResult& r) { result = r; };
    if (create) client.CreateUserWithEmailAndPassword(email, password, done);
    else client.SignInWithEmailAndPassword(email, password, done);
    EXPECT_TRUE(StepUntil(world, [&] { return result.has_value(); }));
    return result.value_or(backend::AuthResult{});
  }
  backend::BackendResult Write(World& world, const std::string& path, Json value) {
    std::optional<backend::BackendResult> result;
    world.Local<BackendClient>().SetValue(path, std::move(value), [&](const backend::BackendResult& r) { result = r; });
    EXPECT_TRUE(StepUntil(world, [&] { return result.has_value(); }));
    // The fallback carries an error, so a write that was never answered cannot pass for a
    // successful one.
    return result.value_or(backend::BackendResult{BackendError::Failure, "no completion"});
  }
  backend::DataSnapshot Read(World& world, const std::string& path) {
    std::optional<backend::DataSnapshot> result;
    world.Local<BackendClient>().GetValue(path, [&](const backend::DataSnapshot& r) { result = r; });
    EXPECT_TRUE(StepUntil(world, [&] { return result.has_value(); }));
    return result.value_or(backend::DataSnapshot{});
  }
  // Outlives the Worlds and servers made inside a test body, which is what lets a later one find
  // the files an earlier one left.
  TempDir dir_;
};

TEST_F(BackendClientTest, CompletionsComeOnTheMainThreadInALaterFrame) {
  auto world = EmbeddedWorld("w");
  auto& client = world->Local<BackendClient>();
  bool called = false;
  std::thread::id thread;
  // The spaces and capitals are deliberate: the address comes back trimmed and in lower case, and
  // the sign-in below uses that form.
  client.CreateUserWithEmailAndPassword("  Pea@Example.com ", "secret1", [&](const backend::AuthResult& r) {
    called = true;
    thread = std::this_thread::get_id();
    EXPECT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.user.email, "pea@example.com");
  });
  EXPECT_FALSE(called) << "never inside the call";
  ASSERT_TRUE(StepUntil(*world, [&] { return called; }));
  // StepUntil steps the World on the test's own thread, so a completion run from a network or
  // worker thread would show another id here.
  EXPECT_EQ(thread, std::this_thread::get_id());
  ASSERT_TRUE(client.CurrentUser().has_value());

  // The codes are compared as plain numbers, which pins their values: 12 for a wrong password, 8
  // for an address already registered, 23 for the five-character password "12345".
  const auto error = Auth(*world, false, "pea@example.com", "wrong-password");
  EXPECT_EQ(error.code(), 12);
  EXPECT_EQ(Auth(*world, true, "pea@example.com").code(), 8);
  EXPECT_EQ(Auth(*world, true, "x@example.com", "12345").code(), 23);

  bool depsChecked = false;
  client.CheckAndFixDependencies([&](backend::DependencyStatus s) {
    depsChecked = true;
    EXPECT_EQ(s, backend::DependencyStatus::Available);
  });
  EXPECT_FALSE(depsChecked);
  EXPECT_TRUE(StepUntil(*world, [&] { return depsChecked; }));
}

TEST_F(BackendClientTest, TheEmbeddedBackendKeepsUserAndDataAcrossRuns) {
  std::string uid;
  {
    // This World is gone at the end of the block, so the second one can know the user only from
    // what was saved on disk.
    auto world = EmbeddedWorld("player");
    auto& client = world->Local<BackendClient>();
    EXPECT_FALSE(client.CurrentUser().has_value());
    uid = Auth(*world, true, "p@example.com").user.uid;
    ASSERT_FALSE(uid.empty());
    std::optional<backend::BackendResult> updated;
    // The keys are paths below the user's node, so one call sets two nested values. The timestamp
    // is a placeholder when sent; the read in the second run checks that an integer was stored in
    // its place.
    client.UpdateChildren("users/" + uid,
                          {{"mainPlayerSettings/isBanned", false}, {"mainPlayerSettings/createdAt", BackendClient::ServerTimestamp()}},
                          [&](const backend::BackendResult& r) { updated = r; });
    ASSERT_TRUE(StepUntil(*world, [&] { return updated.has_value(); }));
    EXPECT_TRUE(updated->ok()) << updated->message;
    EXPECT_TRUE(Write(*world, "users/" + uid + "/coins", 250).ok());
    std::optional<backend::BackendResult> raw;
    // The text is stored as JSON and not as a string: the second run reads back the same object,
    // with the zero in the middle of the array kept.
    client.SetRawJsonValue("users/" + uid + "/seeds/plants", "{\"values\":[15,0,7]}", [&](const backend::BackendResult& r) { raw = r; });
    ASSERT_TRUE(StepUntil(*world, [&] { return raw.has_value(); }));
    // A signed-in user may not write below another user's node, and the refusal reaches the caller
    // as a result.
    EXPECT_EQ(Write(*world, "users/someone-else/coins", 1).code(), static_cast<int>(BackendError::PermissionDenied));
  }
  auto world = EmbeddedWorld("player");
  auto& client = world->Local<BackendClient>();
  ASSERT_TRUE(client.CurrentUser().has_value()) << "the signed-in user is kept between runs";
  EXPECT_EQ(client.CurrentUser()->uid, uid);
  EXPECT_EQ(Read(*world, "users/" + uid + "/coins").value, 250);
  EXPECT_EQ(Read(*world, "users/" + uid + "/seeds/plants").GetRawJsonValue(), "{\"values\":[15,0,7]}");
  const auto settings = Read(*world, "users/" + uid + "/mainPlayerSettings");
  EXPECT_TRUE(settings.exists);
  EXPECT_TRUE(settings.value["createdAt"].is_number_integer());
  EXPECT_FALSE(Read(*world, "users/" + uid + "/nothing").exists);

  client.SignOut();
  EXPECT_FALSE(client.CurrentUser().has_value());
  EXPECT_EQ(Read(*world, "users/" + uid + "/coins").code(), static_cast<int>(BackendError::InvalidUserToken));
  // The previous World is still alive at this point, so the sign-out must already be on disk and
  // not wait for the client's shutdown.
  auto again = EmbeddedWorld("player");
  EXPECT_FALSE(again->Local<BackendClient>().CurrentUser().has_value());
}

TEST_F(BackendClientTest, WritesMadeOfflineWaitOnDiskAndArriveInOrder) {
  const std::string database = dir_.path() + "/server.sqlite";
  int port = 0;
  std::string uid;
  {
    LocalServer server(database);
    ASSERT_NE(server.port(), 0);
    // The first server picks a free port. It is remembered because the client's address must stay
    // the same when a server comes back later.
    port = server.port();
    auto world = ServerWorld("phone", server.url());
    uid = Auth(*world, true, "o@example.com").user.uid;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  {
    // No server is listening during this block. The user is known from the saved session alone.
    auto world = ServerWorld("phone", url);
    auto& client = world->Local<BackendClient>();
    ASSERT_TRUE(client.CurrentUser().has_value());
    std::vector<int> answered;
    // Three writes to one path, 10, 20 and 30, make the order visible: only if the last one made
    // is also the last one delivered does the server end with 30.
    for (int i = 1; i <= 3; ++i) {
      client.SetValue("users/" + uid + "/coins", i * 10, [&answered, i](const backend::BackendResult&) { answered.push_back(i); });
    }
    client.SetValue("users/" + uid + "/log/last", "third");
    // Reads are not queued: this one fails with a network error. Waiting for it also gives the
    // client frames in which to try the writes, so the checks below do not merely look too early.
    EXPECT_EQ(Read(*world, "users/" + uid + "/coins").code(), static_cast<int>(BackendError::NetworkRequestFailed));
    // Three writes of coins and one of the log entry.
    EXPECT_EQ(client.pendingWrites(), 4u);
    // Being offline is not an answer, so a waiting write's completion is not called with an error.
    EXPECT_TRUE(answered.empty());
  }  // the game quits while offline
  LocalServer server(database, port);
  ASSERT_EQ(server.port(), port);
  auto world = ServerWorld("phone", url);
  auto& client = world->Local<BackendClient>();
  // The completions belonged to the earlier run and are gone with it, so the empty queue is the
  // sign that everything was delivered.
  ASSERT_TRUE(StepUntil(*world, [&] { return client.pendingWrites() == 0; }));
  EXPECT_EQ(Read(*world, "users/" + uid + "/coins").value, 30) << "delivered in the order made";
  EXPECT_EQ(Read(*world, "users/" + uid + "/log/last").value, "third");
}

TEST_F(BackendClientTest, ASignOutWhileOfflineRevokesTheSessionOnlyAfterTheUsersWrites) {
  const std::string database = dir_.path() + "/server.sqlite";
  int port = 0;
  std::string uid, token;
  {
    LocalServer server(database);
    port = server.port();
    auto world = ServerWorld("phone", server.url());
    uid = Auth(*world, true, "so@example.com").user.uid;
  }
  // The token is copied from the session file while the user is still signed in, so the test can
  // present it after the sign-out.
  token = Json::parse(*ReadFileText(dir_.path() + "/phone/backend-session.json"))["token"];
  const std::string url = "http://127.0.0.1:" + std::to_string(port);
  {
    auto world = ServerWorld("phone", url);
    auto& client = world->Local<BackendClient>();
    client.SetValue("users/" + uid + "/coins", 99);
    client.SignOut();
    EXPECT_FALSE(client.CurrentUser().has_value());
    // The write of coins and the sign-out itself, which waits in the same queue. Locally the user
    // is gone at once, before the server has heard of it.
    EXPECT_EQ(client.pendingWrites(), 2u);
  }
  LocalServer server(database, port);
  auto world = ServerWorld("phone", url);
  auto& client = world->Local<BackendClient>();
  EXPECT_FALSE(client.CurrentUser().has_value());
  ASSERT_TRUE(StepUntil(*world, [&] { return client.pendingWrites() == 0; }));
  // The value 99 arrives only if the write goes out before the sign-out; in the other order its
  // token would already be revoked. Reading as operator needs no user's session.
  EXPECT_EQ(server.service().ReadAsOperator("users/" + uid + "/coins")->value, 99);
  EXPECT_EQ(server.service().Handle({"auth/user", Json::object(), token, "t"}).code(), BackendError::InvalidUserToken);
}

TEST_F(BackendClientTest, FilesThatDoNotDecodeAreSetAsideNotTrusted) {
  const std::string state = dir_.path() + "/broken";
  // The damaged files must be in place before the World is made, since its client loads them. One
  // is cut off in the middle of an array, the other is not JSON at all.
  std::filesystem::create_directories(state);
  std::ofstream(state + "/backend-writes.json") << "[{\"seq\": 1, \"op\": ";
  std::ofstream(state + "/backend-session.json") << "{not json";
  auto world = EmbeddedWorld("broken");
  EXPECT_FALSE(world->Local<BackendClient>().CurrentUser().has_value());
  EXPECT_EQ(world->Local<BackendClient>().pendingWrites(), 0u);
  // The unreadable queue is kept under another name and not deleted, while the client starts with
  // an empty one.
  EXPECT_TRUE(std::filesystem::exists(state + "/backend-writes.json.corrupt"));
  EXPECT_EQ(Auth(*world, true, "b@example.com").code(), 0) << "the client works on";
}

TEST_F(BackendClientTest, RemoteConfigurationDefaultsFetchAndActivate) {
  auto settings = CheapSettings();
  // The server holds every value as text; the typed getters convert on reading, so "1.5" becomes
  // 1.5 and, later, "2" becomes the integer 2.
  settings.remoteConfig = {{"coin_multiplier", "1.5"}, {"game_notifications", "[{\"id\":\"a\"}]"}};
  LocalServer server(dir_.path() + "/server.sqlite", 0, settings);
  auto world = ServerWorld("cfg", server.url());
  auto& client = world->Local<BackendClient>();
  // One default shares its name with a server value and the other has no counterpart there, so the
  // test sees both an override and a default that stays after activation.
  client.SetConfigDefaults({{"coin_multiplier", 1.0}, {"only_default", true}});
  EXPECT_DOUBLE_EQ(client.GetConfigValue("coin_multiplier").DoubleValue(), 1.0);
  EXPECT_EQ(client.GetConfigValue("coin_multiplier").source, backend::ConfigValue::Source::Default);
  std::optional<backend::BackendResult> fetched;
  client.FetchConfig(0, [&](const backend::BackendResult& r) { fetched = r; });
  ASSERT_TRUE(StepUntil(*world, [&] { return fetched.has_value(); }));
  ASSERT_TRUE(fetched->ok()) << fetched->message;
  EXPECT_DOUBLE_EQ(client.GetConfigValue("coin_multiplier").DoubleValue(), 1.0) << "fetched values wait for Activate";
  std::optional<bool> changed;
  client.ActivateConfig([&](bool c) { changed = c; });
  ASSERT_TRUE(StepUntil(*world, [&] { return changed.has_value(); }));
  EXPECT_TRUE(*changed);
  EXPECT_DOUBLE_EQ(client.GetConfigValue("coin_multiplier").DoubleValue(), 1.5);
  EXPECT_EQ(client.GetConfigValue("game_notifications").StringValue(), "[{\"id\":\"a\"}]");
  EXPECT_TRUE(client.GetConfigValue("only_default").BooleanValue());
  // A name with neither a fetched value nor a default gives empty text and no error.
  EXPECT_EQ(client.GetConfigValue("absent").StringValue(), "");

  // The operator's change reaches the next fetch with the server still running.
  ASSERT_EQ(server.service().SetConfig("coin_multiplier", "2"), std::nullopt);
  // Without the resets the waits below would end at once on the results of the first round.
  fetched.reset();
  client.FetchConfig(0, [&](const backend::BackendResult& r) { fetched = r; });
  ASSERT_TRUE(StepUntil(*world, [&] { return fetched.has_value(); }));
  changed.reset();
  client.ActivateConfig([&](bool c) { changed = c; });
  ASSERT_TRUE(StepUntil(*world, [&] { return changed.has_value(); }));
  EXPECT_EQ(client.GetConfigValue("coin_multiplier").LongValue(), 2);
}

TEST_F(BackendClientTest, PushReachesTheRunningClientAndRelayTokensNameItsUid) {
  auto settings = CheapSettings();
  settings.relayTokenSecret = "a-relay-secret-of-some-length";
  settings.longPollMillis = 120000;
  LocalServer server(dir_.path() + "/server.sqlite", 0, settings);
  // Polls wait 120 s, longer than StepUntil's patience (60 s): the message must wake the waiting poll.
  auto world = ServerWorld("push", server.url(), 120000);
  auto& client = world->Local<BackendClient>();
  const std::string uid = Auth(*world, true, "push@example.com").user.uid;
  std::string deviceToken;
  std::vector<backend::PushMessage> messages;
  // Both handlers are added before push starts, so neither the token nor a message can come
  // unheard.
  client.pushTokenReceived.Add([&](const std::string& t) { deviceToken = t; });
  client.pushMessageReceived.Add([&](const backend::PushMessage& m) { messages.push_back(m); });
  client.StartPush();
  // The device token is awaited first, so the client is registered before the message is sent.
  ASSERT_TRUE(StepUntil(*world, [&] { return !deviceToken.empty(); }));
  ASSERT_TRUE(server.service().Push(uid, "Ивент!", "x2").ok());
  ASSERT_TRUE(StepUntil(*world, [&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].title, "Ивент!");

  std::optional<backend::RelayTokenResult> relay;
  client.GetRelayToken([&](const backend::RelayTokenResult& r) { relay = r; });
  ASSERT_TRUE(StepUntil(*world, [&] { return relay.has_value(); }));
  ASSERT_TRUE(relay->ok()) << relay->message;
  EXPECT_EQ(relay->userId, uid);
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix.
  EXPECT_EQ(relay->token.rfind("v1.", 0), 0u);
}

TEST_F(BackendClientTest, TwoWorldsInOneProcessEachHaveTheirOwnUser) {
  // Both Worlds use the same database file, so the users are kept apart by their state folders and
  // sessions, not by separate backends.
  auto first = EmbeddedWorld("one");
  auto second = EmbeddedWorld("two");
  const auto a = Auth(*first, true, "one@example.com").user.uid;
  const auto b = Auth(*second, true, "two@example.com").user.uid;
  EXPECT_TRUE(Write(*first, "users/" + a + "/coins", 1).ok());
  EXPECT_TRUE(Write(*second, "users/" + b + "/coins", 2).ok());
  EXPECT_EQ(Read(*first, "users/" + a + "/coins").value, 1);
  EXPECT_EQ(Read(*second, "users/" + b + "/coins").value, 2);
  // The value exists, as the line above shows, but the first World is signed in as the other user
  // and is refused.
  EXPECT_FALSE(Read(*first, "users/" + b + "/coins").ok());
}

TEST(BackendClientSetupTest, RefusesAddressesThatAreNotHttp) {
  auto world = MakeWorld();
  BackendOptions options;
  options.serverUrl = "ftp://example.com";
  EXPECT_FALSE(world->Local<BackendClient>().Configure(options));
  std::optional<backend::DependencyStatus> status;
  // A client whose setup was refused still answers, and still in a later frame: the single Step is
  // what brings the status.
  world->Local<BackendClient>().CheckAndFixDependencies([&](backend::DependencyStatus s) { status = s; });
  world->Step(kFrame);
  EXPECT_EQ(status, backend::DependencyStatus::UnavailableOther);
}

}  // namespace
}  // namespace hw::test

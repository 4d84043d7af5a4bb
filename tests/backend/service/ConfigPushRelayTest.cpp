// Remote configuration, push and relay tokens through the service.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/protocol/RelayToken.h"
#include "tests/backend/ServiceFixture.h"

namespace hw::test {
namespace {

// The secret has to equal the literal that the relay test verifies with, and longPollMillis equals
// the 30 s that the waking poll asks for.
backend::ServiceSettings WithConfigAndSecret() {
  auto s = CheapSettings();
  s.remoteConfig = {{"coin_multiplier", "1"}, {"game_notifications", "[]"}};
  s.relayTokenSecret = "0123456789abcdef-relay-secret";
  s.longPollMillis = 30000;
  return s;
}

class ConfigPushRelayTest : public ServiceFixture {
 protected:
  ConfigPushRelayTest() : ServiceFixture(WithConfigAndSecret()) {}
};

TEST_F(ConfigPushRelayTest, OperatorChangesWinOverTheFileAndNeedNoRestart) {
  // No user token is passed, and before any change the answer holds just the values from the
  // settings.
  EXPECT_EQ(Call("config/fetch").body["values"], (Json{{"coin_multiplier", "1"}, {"game_notifications", "[]"}}));
  // SetConfig returns nullopt when it takes the value; an optional that holds something means it
  // refused.
  ASSERT_EQ(service_->SetConfig("coin_multiplier", "1.5"), std::nullopt);
  const std::string notices = R"([{"id":"n1","type":"news","title":"Hi","message":"M","show_link_button":false,"link_url":""}])";
  ASSERT_EQ(service_->SetConfig("game_notifications", notices), std::nullopt);
  auto values = Call("config/fetch").body["values"];
  EXPECT_EQ(values["coin_multiplier"], "1.5");
  // The notices are JSON, but they are kept as text: the client gets back the same string, not a
  // parsed array.
  EXPECT_EQ(values["game_notifications"], notices);
  // An empty key is refused, and so is a value of 100 * 1024 = 102400 bytes.
  EXPECT_TRUE(service_->SetConfig("", "x").has_value());
  EXPECT_TRUE(service_->SetConfig("k", std::string(100 * 1024, 'v')).has_value());
}

TEST_F(ConfigPushRelayTest, APollWakesWhenAMessageIsSentAndOnlyForItsUser) {
  User alice = Register("alice@example.com");
  User bob = Register("bob@example.com");
  EXPECT_TRUE(Call("push/register", {}, alice.token).body["deviceToken"].is_string());
  // With waitMillis 0 the poll returns at once, which shows the queue is empty before the push.
  EXPECT_EQ(Call("push/poll", {{"after", 0}, {"waitMillis", 0}}, alice.token).body["messages"], Json::array());

  // The pause gives the poll time to start waiting. If the push came first, the poll would still
  // find the message, because it asks for everything after 0.
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    service_->Push(alice.uid, "Событие", "x2 монеты");
  });
  // The poll may wait 30 s; coming back in half of that shows the message woke it (a bound, not a measure).
  const auto started = std::chrono::steady_clock::now();
  auto r = Call("push/poll", {{"after", 0}, {"waitMillis", 30000}}, alice.token);
  // Joined before the first ASSERT below: leaving the test with a joinable std::thread would end
  // the whole process.
  sender.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << "woken by the message, not the timeout";
  ASSERT_EQ(r.body["messages"].size(), 1u) << r.body.dump();
  EXPECT_EQ(r.body["messages"][0]["title"], "Событие");
  // The id of the last message read is the cursor for the next poll, and a message is not returned
  // for its own id.
  const std::int64_t id = r.body["messages"][0]["id"];
  EXPECT_EQ(Call("push/poll", {{"after", id}, {"waitMillis", 0}}, alice.token).body["messages"], Json::array());
  EXPECT_EQ(Call("push/poll", {{"after", 0}, {"waitMillis", 0}}, bob.token).body["messages"], Json::array());
  EXPECT_EQ(service_->Push("no-such-uid", "x", "").error().code, BackendError::UserNotFound);
  // A cursor that is not a number is an error, not read as 0.
  EXPECT_EQ(Call("push/poll", {{"after", "zero"}}, alice.token).code(), BackendError::BadRequest);
}

TEST(PushSlotsTest, PollsPastTheWaitingLimitAnswerAtOnce) {
  // Declared first so that it is destroyed last, after the service whose database file lies in it.
  TempDir dir;
  auto settings = CheapSettings();
  // With a single slot, the first waiting poll uses up the limit.
  settings.maxLongPolls = 1;
  settings.longPollMillis = 30000;
  auto store = backend::OpenStore({dir.path() + "/b.sqlite", true, 4});
  ASSERT_TRUE(store.ok());
  backend::BackendService service(std::move(*store), settings);
  const std::string token = service.Handle({"auth/register", {{"email", "a@b.co"}, {"password", "secret1"}}, "", "x"}).body["token"];
  std::thread waiting([&] { service.Handle({"push/poll", {{"after", 0}, {"waitMillis", 30000}}, token, "x"}); });
  // A fixed pause let a descheduled thread start its poll after the second one, which then took the slot.
  const auto slotTaken = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for the service itself to report the poll. The 60 s deadline turns a poll that never
  // starts into a failed check instead of a hang.
  while (service.waitingPushPolls() < 1 && std::chrono::steady_clock::now() < slotTaken) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(service.waitingPushPolls(), 1) << "the first poll waits";
  const auto started = std::chrono::steady_clock::now();
  auto r = service.Handle({"push/poll", {{"after", 0}, {"waitMillis", 30000}}, token, "x"});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << "no slot: answered without its 30 s wait";
  // Being over the limit is no error for the client: it gets an ordinary empty answer and can poll
  // again.
  EXPECT_EQ(r.body["messages"], Json::array());
  service.Stop();  // ends the waiting poll too
  // Nothing is pushed in this test, so without the Stop before it this join would last until the
  // 30 s wait ran out.
  waiting.join();
}

TEST_F(ConfigPushRelayTest, RelayTokensNameTheSignedInUidAndVerifyWithTheRelaysCode) {
  User alice = Register("alice@example.com");
  // The body asks for another user's id; the answer must still name the owner of the session
  // token.
  auto r = Call("relay/token", {{"userId", "somebody-else"}}, alice.token);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["userId"], alice.uid);
  const std::string token = r.body["token"];
  // The fixture's clock counts milliseconds, while the relay's check takes seconds.
  const std::int64_t nowSeconds = now_ / 1000;
  const std::string secret = "0123456789abcdef-relay-secret";
  EXPECT_EQ(net::VerifyRelayToken(secret, alice.uid, token, nowSeconds), net::ErrorCode::Ok);
  EXPECT_EQ(net::VerifyRelayToken(secret, "somebody-else", token, nowSeconds), net::ErrorCode::InvalidAuthentication);
  // 3601 s is one second past an hour, and by then the token must have run out.
  EXPECT_EQ(net::VerifyRelayToken(secret, alice.uid, token, nowSeconds + 3601), net::ErrorCode::AuthenticationExpired);
  EXPECT_EQ(Call("relay/token").code(), BackendError::InvalidUserToken);
}

TEST(RelayTokenSettingTest, NoSecretNoTokens) {
  TempDir dir;
  auto store = backend::OpenStore({dir.path() + "/b.sqlite", true, 2});
  ASSERT_TRUE(store.ok());
  backend::BackendService service(std::move(*store), CheapSettings());
  auto reg = service.Handle({"auth/register", {{"email", "a@b.co"}, {"password", "secret1"}}, "", "x"});
  // The session token is a real one, so the refusal comes from the missing relay secret and not
  // from the sign-in check.
  auto r = service.Handle({"relay/token", Json::object(), reg.body["token"], "x"});
  EXPECT_EQ(r.code(), BackendError::Unavailable);
}

}  // namespace
}  // namespace hw::test

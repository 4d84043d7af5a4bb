// Accounts: the error codes the sign-in screen shows, sessions and the throttle.
#include <gtest/gtest.h>

#include "backend/service/Accounts.h"
#include "tests/backend/ServiceFixture.h"

namespace hw::test {
namespace {

// Sends account requests through the fixture's Call, which takes an operation, a JSON body, a
// session token and a client address, and compares the reply's status or error code. Time is the
// fixture's now_ in milliseconds, which the tests push forward to let sessions and throttle
// windows run out. Session storage is looked at directly through the service's store. The last
// test needs no service and calls the plain email and character-count functions.
class AccountsTest : public ServiceFixture {};

TEST_F(AccountsTest, RegistrationAndSignInGiveTheCodesOfTheSignInScreen) {
  // The rows for an address in use and for a wrong password depend on this account.
  Register("taken@example.com");
  struct Case {
    const char* op;
    Json body;
    BackendError code;
  };
  const Case cases[] = {
      {"auth/register", {{"email", "taken@example.com"}, {"password", "secret1"}}, BackendError::EmailAlreadyInUse},
      {"auth/register", {{"email", "  TAKEN@Example.com "}, {"password", "secret1"}}, BackendError::EmailAlreadyInUse},
      {"auth/register", {{"email", "not-an-email"}, {"password", "secret1"}}, BackendError::InvalidEmail},
      {"auth/register", {{"email", "a@b"}, {"password", "secret1"}}, BackendError::InvalidEmail},
      {"auth/register", {{"email", "a b@c.com"}, {"password", "secret1"}}, BackendError::InvalidEmail},
      {"auth/register", {{"email", "new@example.com"}, {"password", "12345"}}, BackendError::WeakPassword},
      {"auth/register", {{"email", "new@example.com"}, {"password", ""}}, BackendError::MissingPassword},
      {"auth/register", {{"email", "new@example.com"}}, BackendError::MissingPassword},
      {"auth/register", {{"email", ""}, {"password", "secret1"}}, BackendError::MissingEmail},
      {"auth/signin", {{"email", "taken@example.com"}, {"password", "wrong-one"}}, BackendError::WrongPassword},
      {"auth/signin", {{"email", "nobody@example.com"}, {"password", "secret1"}}, BackendError::UserNotFound},
      {"auth/signin", {{"email", "taken@example.com"}, {"password", ""}}, BackendError::MissingPassword},
      {"auth/signin", {{"email", "bad"}, {"password", "secret1"}}, BackendError::InvalidEmail},
  };
  for (const auto& c : cases) {
    // The body goes into the client address, giving each row its own, so the limit on attempts per
    // address cannot replace the expected code.
    auto r = Call(c.op, c.body, "", std::string("case-") + c.body.dump());
    EXPECT_EQ(r.code(), c.code) << c.op << " " << c.body.dump() << " → " << r.body.dump();
  }
}

TEST_F(AccountsTest, EmailIsTrimmedAndThePasswordTakenAsTyped) {
  auto r = Call("auth/register", {{"email", "  Mixed@Example.COM\t"}, {"password", "      "}});
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["email"], "mixed@example.com");
  // Six blanks are a password like any other, and a 5-character one still signs in where it exists.
  EXPECT_EQ(Call("auth/signin", {{"email", "mixed@example.com"}, {"password", "      "}}).status, 200);
  // Five blanks must differ from the six registered; trimming would make both empty. At sign-in a
  // short password is compared like any other and gives WrongPassword, not WeakPassword.
  EXPECT_EQ(Call("auth/signin", {{"email", "mixed@example.com"}, {"password", "     "}}).code(), BackendError::WrongPassword);
  EXPECT_EQ(Call("auth/signin", {{"email", "mixed@example.com"}, {"password", "12345"}}).code(), BackendError::WrongPassword);
}

TEST_F(AccountsTest, SessionsAreStoredHashedExpireAndEndWithSignOut) {
  User u = Register("s@example.com");
  ASSERT_EQ(u.token.size(), 64u);
  auto stored = service_->store().FindSession(u.token);
  ASSERT_TRUE(stored.ok());
  EXPECT_FALSE(stored->has_value()) << "the token itself must not be a key in the store";
  // The store is keyed by the token's hash, so a lookup has to hash first.
  EXPECT_TRUE(service_->store().FindSession(backend::Accounts::HashToken(u.token))->has_value());

  EXPECT_EQ(Call("auth/user", {}, u.token).body["uid"], u.uid);
  // 31 days are 2,678,400,000 ms, more than a 32-bit int holds, hence the LL.
  now_ += 31LL * 24 * 3600 * 1000;
  EXPECT_EQ(Call("auth/user", {}, u.token).code(), BackendError::UserTokenExpired);

  // The first token has run out, so signing out needs a new session.
  auto again = Call("auth/signin", {{"email", "s@example.com"}, {"password", "secret1"}});
  const std::string token = again.body["token"];
  EXPECT_EQ(Call("auth/signout", {}, token).status, 200);
  // A signed-out token is reported as invalid, an outdated one as expired.
  EXPECT_EQ(Call("auth/user", {}, token).code(), BackendError::InvalidUserToken);
}

TEST_F(AccountsTest, WrongPasswordsHoldTheAccountOffAndFloodsHoldTheAddressOff) {
  Register("victim@example.com");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Call("auth/signin", {{"email", "victim@example.com"}, {"password", "guess" + std::to_string(i)}}, "",
                   "10.9.0." + std::to_string(i))
                  .code(),
              BackendError::WrongPassword);
  }
  // Even the right password waits now, from any address, until the window has passed.
  EXPECT_EQ(Call("auth/signin", {{"email", "victim@example.com"}, {"password", "secret1"}}, "", "10.9.1.1").code(),
            BackendError::TooManyRequests);
  // Moves just past five minutes, after which the right password works again.
  now_ += 301 * 1000;
  EXPECT_EQ(Call("auth/signin", {{"email", "victim@example.com"}, {"password", "secret1"}}, "", "10.9.1.1").status, 200);

  int refused = 0;
  for (int i = 0; i < 40; ++i) {
    // Each attempt names another account, so no account's count builds up. The address is shared
    // and the test leaves the clock alone: 40 attempts less the 30 allowed leave 10 refused.
    auto r = Call("auth/signin", {{"email", "user" + std::to_string(i) + "@example.com"}, {"password", "secret1"}}, "", "10.7.7.7");
    if (r.code() == BackendError::TooManyRequests) ++refused;
  }
  EXPECT_EQ(refused, 10) << "30 attempts a minute from one address";
  // A neighbouring address is not held off with it.
  EXPECT_EQ(Call("auth/signin", {{"email", "victim@example.com"}, {"password", "secret1"}}, "", "10.7.7.8").status, 200);
}

TEST(AccountRulesTest, EmailShapes) {
  struct Case {
    const char* email;
    bool ok;
  };
  // The domain needs a dot and no empty part between, before or after its dots; quotes and the DEL
  // character are refused.
  const Case cases[] = {{"a@b.co", true},       {"first.last+tag@sub.example.org", true},
                        {"@b.co", false},       {"a@", false},
                        {"a@@b.co", false},     {"a@b..co", false},
                        {"a@.b.co", false},     {"a@b.co.", false},
                        {"a\"b@c.co", false},   {"a\x7f@b.co", false}};
  for (const auto& c : cases) EXPECT_EQ(backend::IsValidEmail(c.email), c.ok) << c.email;
  // Counts characters, not bytes: these six Cyrillic letters take 12 bytes in UTF-8.
  EXPECT_EQ(backend::CharacterCount("пароль"), 6u);
}

}  // namespace
}  // namespace hw::test

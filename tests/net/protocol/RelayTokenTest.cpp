/*
 * Checks that a relay token is accepted just for the user and secret it was issued with and until
 * its expiry, using times passed in by the test instead of a clock. A token reads "v1.", the
 * expiry, a dot and the MAC.
 */
#include <gtest/gtest.h>

#include "net/protocol/RelayToken.h"

namespace hw::net {
namespace {

// The expiry is exclusive: 999 still passes and 1000 is already expired.
TEST(RelayToken, ValidUntilItsExpiry) {
  const std::string token = IssueRelayToken("secret", "Ромашка", 1000);
  EXPECT_EQ(VerifyRelayToken("secret", "Ромашка", token, 999), ErrorCode::Ok);
  EXPECT_EQ(VerifyRelayToken("secret", "Ромашка", token, 1000), ErrorCode::AuthenticationExpired);
}

TEST(RelayToken, RefusesWhatWasNotIssuedForThisUserAndSecret) {
  const std::string token = IssueRelayToken("secret", "alice", 1000);
  std::string tampered = token;
  // Picks a digit that differs from the current one, so the token really changes.
  tampered.back() = tampered.back() == '0' ? '1' : '0';
  std::string longerExpiry = token;
  // Positions 3 to 6 hold "1000", right after "v1."; the MAC still covers the old expiry.
  longerExpiry.replace(3, 4, "9999");
  struct Case {
    const char* name;
    std::string secret, user, token;
  };
  const std::vector<Case> cases = {
      {"other user", "secret", "bob", token},
      {"other secret", "other", "alice", token},
      {"no secret configured", "", "alice", token},
      {"tampered MAC", "secret", "alice", tampered},
      {"expiry changed", "secret", "alice", longerExpiry},
      {"empty", "secret", "alice", ""},
      {"no prefix", "secret", "alice", token.substr(3)},
      {"no MAC", "secret", "alice", "v1.1000."},
      {"expiry not a number", "secret", "alice", "v1.abc." + token.substr(token.rfind('.') + 1)},
      {"short MAC", "secret", "alice", token.substr(0, token.size() - 2)},
  };
  // Time 0 lies before the expiry, so expiry cannot be what refuses these.
  for (const Case& c : cases) {
    EXPECT_EQ(VerifyRelayToken(c.secret, c.user, c.token, 0), ErrorCode::InvalidAuthentication) << c.name;
  }
}

}  // namespace
}  // namespace hw::net

// The data tree through the service: the branches of the game, the rules and
// the table of refused writes, each leaving the stored data as it was.
#include <gtest/gtest.h>

#include "tests/backend/ServiceFixture.h"

namespace hw::test {
namespace {

// Plays two signed-in users against the data tree and compares replies with what is stored
// afterwards. Requests go through Call or the shorter Set and Read, each carrying a user's token,
// so they meet the same path, value and ownership rules. Where a test needs a state that a client
// may not produce, such as a ban or a damaged document, it goes to service_ or its store directly.
// CreateRecord comes before steps that rely on isBanned or createdAt being there.
class CloudTreeTest : public ServiceFixture {
 protected:
  // Registers both accounts anew for each test, so uids and tokens are there before any request.
  void SetUp() override {
    alice_ = Register("alice@example.com");
    bob_ = Register("bob@example.com");
  }
  /// The record the sign-in creates for a new account.
  backend::Reply CreateRecord(const User& u) {
    // The keys under values are paths relative to path, and all three are written in one request.
    // Being an update, it leaves other children of the branch in place, which a set on the branch
    // would not.
    return Call("db/update",
                {{"path", "users/" + u.uid},
                 {"values",
                  {{"mainPlayerSettings/isBanned", false},
                   {"mainPlayerSettings/createdAt", backend::ServerTimestampPlaceholder()},
                   {"mainPlayerSettings/lastLoginAt", backend::ServerTimestampPlaceholder()}}}},
                u.token);
  }
  User alice_, bob_;
};

TEST_F(CloudTreeTest, TheGameBranchesReadBackAsWritten) {
  ASSERT_EQ(CreateRecord(alice_).status, 200);
  const std::string home = "users/" + alice_.uid;
  // The placeholders come back as numbers. Both equal now_ because the clock stands still until a
  // test moves it.
  EXPECT_EQ(Read(alice_, home + "/mainPlayerSettings"),
            (Json{{"isBanned", false}, {"createdAt", now_.load()}, {"lastLoginAt", now_.load()}}));
  EXPECT_EQ(Set(alice_, home + "/email", "alice@example.com").status, 200);
  EXPECT_EQ(Set(alice_, home + "/coins", 120).status, 200);
  // db/setRaw carries the value as JSON text inside the request, so the server has to parse and
  // check it a second time.
  EXPECT_EQ(Call("db/setRaw", {{"path", home + "/seeds/plants"}, {"json", "{\"values\":[15,0,7,0,0,7]}"}}, alice_.token).status, 200);
  const std::string profile = R"({"username":"Al","customId":"x","avatarIndex":2,"authUid":"x","avatarUrl":""})";
  EXPECT_EQ(Call("db/setRaw", {{"path", "PlayerStats/" + alice_.uid}, {"json", profile}}, alice_.token).status, 200);

  EXPECT_EQ(Read(alice_, home + "/coins"), 120);
  EXPECT_EQ(Read(alice_, home + "/seeds/plants"), Json::parse("{\"values\":[15,0,7,0,0,7]}"));
  // Reading a parent returns its whole subtree; index 2 of [15,0,7,0,0,7] is 7.
  EXPECT_EQ(Read(alice_, home + "/seeds")["plants"]["values"][2], 7);
  EXPECT_EQ(Read(alice_, "PlayerStats/" + alice_.uid)["avatarIndex"], 2);
  // A path with nothing stored reads as null, not as an error.
  EXPECT_TRUE(Read(alice_, home + "/nothing/here").is_null());
  // The update left the other children alone.
  EXPECT_EQ(CreateRecord(alice_).code(), BackendError::None);
  // The repeated record update passes because the clock has not moved: createdAt resolves to the
  // value already stored, and so counts as unchanged.
  EXPECT_EQ(Read(alice_, home + "/coins"), 120);
  // A null removes, and parents left empty go with it.
  EXPECT_EQ(Set(alice_, home + "/seeds/plants", nullptr).status, 200);
  // plants was the one child of seeds, so removing it removes seeds too.
  EXPECT_TRUE(Read(alice_, home + "/seeds").is_null());
}

TEST_F(CloudTreeTest, RefusedRequestsLeaveEverythingAsItWas) {
  ASSERT_EQ(CreateRecord(alice_).status, 200);
  ASSERT_EQ(CreateRecord(bob_).status, 200);
  ASSERT_EQ(Set(bob_, "users/" + bob_.uid + "/coins", 50).status, 200);
  ASSERT_EQ(Set(alice_, "users/" + alice_.uid + "/coins", 10).status, 200);
  // Alice has to be banned here. Writing false over a stored false is allowed, so without the ban
  // the row that clears it would succeed. The call returns an error or nullopt on success.
  ASSERT_EQ(service_->SetBanned("alice@example.com", true), std::nullopt);
  const std::string a = "users/" + alice_.uid;
  const std::string b = "users/" + bob_.uid;
  // Reads both branches as the operator, so the picture does not depend on tokens or on the rules
  // under test.
  auto snapshot = [&] { return Json{service_->ReadAsOperator(a)->value, service_->ReadAsOperator(b)->value}; };
  const Json before = snapshot();
  now_ += 60000;  // so that a server timestamp now differs from the stored one

  std::string deepPath = a;
  for (int i = 0; i < 10000; ++i) deepPath += "/x";
  Json deepValue = 1;
  for (int i = 0; i < 200; ++i) deepValue = Json{{"k", deepValue}};
  struct Case {
    const char* what;
    std::string op;
    Json body;
    std::string token;
    BackendError code;
  };
  const std::string at = alice_.token;
  // Several rows fix which check wins. Writing {"coins":-5} over the branch gives InvalidValue,
  // while {"coins":5} gives PermissionDenied because it would drop the ban. The two large numbers
  // are 2^64 and 2^63, the latter one past the int64 maximum of 9223372036854775807; they travel
  // as text so that the server's own parsing is tested. In the update with one refused path, coins
  // 99 must not be stored either. Overlapping paths x and x/y are refused because the result would
  // depend on their order.
  const Case cases[] = {
      {"read another user's branch", "db/get", {{"path", b + "/coins"}}, at, BackendError::PermissionDenied},
      {"write another user's branch", "db/set", {{"path", b + "/coins"}, {"value", 0}}, at, BackendError::PermissionDenied},
      {"write another user's profile", "db/set", {{"path", "PlayerStats/" + bob_.uid}, {"value", 1}}, at, BackendError::PermissionDenied},
      {"write outside every branch", "db/set", {{"path", "config/x"}, {"value", 1}}, at, BackendError::PermissionDenied},
      {"write the whole users node", "db/set", {{"path", "users"}, {"value", Json::object()}}, at, BackendError::PermissionDenied},
      {"update reaching into another branch", "db/update", {{"path", "users"}, {"values", {{alice_.uid + "/coins", 1}, {bob_.uid + "/coins", 1}}}}, at, BackendError::PermissionDenied},
      {"clear one's own ban", "db/set", {{"path", a + "/mainPlayerSettings/isBanned"}, {"value", false}}, at, BackendError::PermissionDenied},
      {"remove one's own ban", "db/set", {{"path", a + "/mainPlayerSettings/isBanned"}, {"value", nullptr}}, at, BackendError::PermissionDenied},
      {"replace the settings whole", "db/set", {{"path", a + "/mainPlayerSettings"}, {"value", {{"isBanned", false}}}}, at, BackendError::PermissionDenied},
      {"replace the branch whole", "db/setRaw", {{"path", a}, {"json", "{\"coins\":5}"}}, at, BackendError::PermissionDenied},
      {"move createdAt", "db/set", {{"path", a + "/mainPlayerSettings/createdAt"}, {"value", 1}}, at, BackendError::PermissionDenied},
      {"set createdAt to the server time again", "db/update", {{"path", a + "/mainPlayerSettings"}, {"values", {{"createdAt", backend::ServerTimestampPlaceholder()}}}}, at, BackendError::PermissionDenied},
      {"negative coins", "db/set", {{"path", a + "/coins"}, {"value", -1}}, at, BackendError::InvalidValue},
      {"fractional coins", "db/set", {{"path", a + "/coins"}, {"value", 1.5}}, at, BackendError::InvalidValue},
      {"coins past 64 bits", "db/setRaw", {{"path", a + "/coins"}, {"json", "18446744073709551616"}}, at, BackendError::InvalidValue},
      {"coins past int64", "db/setRaw", {{"path", a + "/coins"}, {"json", "9223372036854775808"}}, at, BackendError::InvalidValue},
      {"coins as text", "db/set", {{"path", a + "/coins"}, {"value", "100"}}, at, BackendError::InvalidValue},
      {"coins inside a parent write", "db/set", {{"path", a}, {"value", {{"coins", -5}}}}, at, BackendError::InvalidValue},
      {"path with ..", "db/set", {{"path", a + "/../" + bob_.uid + "/coins"}, {"value", 1}}, at, BackendError::InvalidPath},
      {"empty segment", "db/set", {{"path", a + "//coins"}, {"value", 1}}, at, BackendError::InvalidPath},
      {"10,000 levels", "db/set", {{"path", deepPath}, {"value", 1}}, at, BackendError::InvalidPath},
      {"a megabyte key", "db/set", {{"path", a + "/" + std::string(1 << 20, 'k')}, {"value", 1}}, at, BackendError::InvalidPath},
      {"a bad key inside the value", "db/set", {{"path", a + "/x"}, {"value", {{"a/b", 1}}}}, at, BackendError::InvalidValue},
      {"a value nested too deep", "db/set", {{"path", a + "/x"}, {"value", deepValue}}, at, BackendError::InvalidValue},
      {"raw JSON that is not JSON", "db/setRaw", {{"path", a + "/x"}, {"json", "{\"values\": [1, 2"}}, at, BackendError::InvalidValue},
      {"raw JSON nested too deep", "db/setRaw", {{"path", a + "/x"}, {"json", std::string(5000, '[') + std::string(5000, ']')}}, at, BackendError::InvalidValue},
      {"overlapping update paths", "db/update", {{"path", a}, {"values", {{"x", 1}, {"x/y", 2}}}}, at, BackendError::InvalidPath},
      {"an update with one refused path", "db/update", {{"path", a}, {"values", {{"coins", 99}, {"mainPlayerSettings/isBanned", false}}}}, at, BackendError::PermissionDenied},
      {"a path that is not text", "db/set", {{"path", 5}, {"value", 1}}, at, BackendError::BadRequest},
      {"no token", "db/get", {{"path", a + "/coins"}}, "", BackendError::InvalidUserToken},
      {"a forged token", "db/set", {{"path", a + "/coins"}, {"value", 1}}, std::string(64, 'a'), BackendError::InvalidUserToken},
      {"a huge token", "db/get", {{"path", a + "/coins"}}, std::string(100000, 'a'), BackendError::InvalidUserToken},
      {"another user's token for this branch", "db/set", {{"path", a + "/coins"}, {"value", 1}}, bob_.token, BackendError::PermissionDenied},
      {"SQL in a key", "db/set", {{"path", b + "'; DROP TABLE documents; --/coins"}, {"value", 1}}, at, BackendError::PermissionDenied},
      {"an unknown operation", "db/drop", {{"path", a}}, at, BackendError::UnknownOperation},
  };
  for (const auto& c : cases) {
    auto r = Call(c.op, c.body, c.token);
    // The reply is cut to 200 bytes to keep a failure readable.
    EXPECT_EQ(r.code(), c.code) << c.what << " → " << r.body.dump().substr(0, 200);
    EXPECT_NE(r.status, 200) << c.what;
  }
  // Compared once after all rows, so a difference shows that some row wrote, not which one. To
  // find it, move the comparison into the loop.
  EXPECT_EQ(snapshot(), before);

  // SQL-looking keys and values inside one's own branch are plain data.
  const std::string sql = "'); DELETE FROM accounts; --";
  // The text holds none of the characters barred from keys, so it is accepted as a key and as a
  // value.
  ASSERT_EQ(Set(alice_, a + "/notes", {{sql, sql}}).status, 200);
  EXPECT_EQ(Read(alice_, a + "/notes")[sql], sql);
  // Alice and Bob are both still there, so the DELETE in the text was not run.
  EXPECT_EQ(service_->Users()->size(), 2u);
}

TEST_F(CloudTreeTest, TheRecordIsCreatedOnceAndOnlyTheOperatorChangesTheBan) {
  const std::string flag = "users/" + alice_.uid + "/mainPlayerSettings/isBanned";
  // A client may not create the record banned, nor with a createdAt of its own choosing.
  EXPECT_EQ(Set(alice_, flag, true).code(), BackendError::PermissionDenied);
  // A plain number is refused even before the record exists; CreateRecord below gets through with
  // the server timestamp placeholder.
  EXPECT_EQ(Set(alice_, "users/" + alice_.uid + "/mainPlayerSettings/createdAt", 5).code(), BackendError::PermissionDenied);
  ASSERT_EQ(CreateRecord(alice_).status, 200);
  EXPECT_EQ(Read(alice_, flag), false);
  // Writing the same false again changes nothing and is allowed (the menu's unban does it).
  EXPECT_EQ(Set(alice_, flag, false).status, 200);
  ASSERT_EQ(service_->SetBanned("alice@example.com", true), std::nullopt);
  EXPECT_EQ(Read(alice_, flag), true);
  // The same write passed a moment ago. Now it would change the stored value, and that is what
  // makes it forbidden.
  EXPECT_EQ(Set(alice_, flag, false).code(), BackendError::PermissionDenied);
  // The operator's call finds the account whatever the case of the email.
  ASSERT_EQ(service_->SetBanned("ALICE@example.com", false), std::nullopt);
  EXPECT_EQ(Read(alice_, flag), false);
  EXPECT_EQ(service_->SetBanned("nobody@example.com", true)->code, BackendError::UserNotFound);
}

TEST_F(CloudTreeTest, BodiesAndBranchesPastTheirLimitsAreRefused) {
  const std::string a = "users/" + alice_.uid;
  const std::string big(300 * 1024, 'x');
  // 307,200 characters in a single value are refused as InvalidValue; the branch limit below
  // answers with TooLarge.
  EXPECT_EQ(Call("db/setRaw", {{"path", a + "/x"}, {"json", "\"" + big + "\""}}, alice_.token).code(), BackendError::InvalidValue);
  // Many writes each within the limit cannot grow a branch past its own.
  const std::string chunk(200 * 1024, 'y');
  int stored = 0;
  for (int i = 0; i < 8; ++i) {
    // Each chunk of 204,800 bytes is acceptable alone and goes to its own key, so the sizes add up
    // instead of replacing one another.
    auto r = Set(alice_, a + "/blob" + std::to_string(i), chunk);
    if (r.status == 200) ++stored;
    else EXPECT_EQ(r.code(), BackendError::TooLarge);
  }
  // Five chunks make 1,024,000 bytes and a sixth would make 1,228,800, so the branch limit lies
  // between. Changing that limit or the chunk size changes this count.
  EXPECT_EQ(stored, 5);
  // The count does not say which writes got in; these two reads show that it was the first five,
  // blob0 to blob4.
  EXPECT_FALSE(Read(alice_, a + "/blob4").is_null());
  EXPECT_TRUE(Read(alice_, a + "/blob5").is_null());
}

TEST_F(CloudTreeTest, ABranchThatNoLongerDecodesIsReportedAndNeverOverwritten) {
  const std::string key = "users/" + alice_.uid;
  // Writes through the store, past the service's checks, since a client cannot send broken JSON
  // into a branch. The callback edits the named documents, and its empty Status lets the change be
  // kept.
  ASSERT_TRUE(service_->store()
                  .UpdateDocuments({key}, [&](backend::Documents& d) {
                    d[key] = "{\"coins\": 5, \"broken";
                    return net::Status{};
                  })
                  .ok());
  // Damage must show as a failure. A null here would look like an account with no coins.
  EXPECT_EQ(Call("db/get", {{"path", key + "/coins"}}, alice_.token).code(), BackendError::Failure);
  // A write to one child needs the rest of the document. Taking the unreadable text for an empty
  // branch would replace it with coins 6 alone and lose whatever could still be recovered.
  EXPECT_EQ(Set(alice_, key + "/coins", 6).code(), BackendError::Failure);
  // The first star unwraps the result and the second the optional document; the text must match to
  // the byte.
  EXPECT_EQ(**service_->store().ReadDocument(key), "{\"coins\": 5, \"broken");
}

}  // namespace
}  // namespace hw::test

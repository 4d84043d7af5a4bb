// The server's config file and flags: what they set and what they refuse.
#include <gtest/gtest.h>

#include "backend/server/ServerSettings.h"

namespace hw::backend {
namespace {

// Feeds config text through the two stages of settings handling. ApplyServerConfig decodes JSON
// into a ServerSettings and reports unknown names, wrong types and unknown choices.
// ValidateServerSettings then looks at the filled settings and lists values that decode well but
// cannot be used. ApplyRemoteConfigFlag adds single name=value pairs to the same remote config
// map.
TEST(ServerSettingsTest, AFullConfigFileSetsEverything) {
  ServerSettings s;
  const auto status = ApplyServerConfig(R"({
    "bind": "0.0.0.0", "port": 9000, "database": "postgresql://hw@db/hw", "sqliteSync": "normal",
    "relayTokenSeconds": 600, "passwordHashing": "moderate", "hashThreads": 4, "sessionDays": 7, "threads": 32, "connections": 4,
    "remoteConfig": {"coin_multiplier": 1.5, "game_notifications": [{"id": "a"}], "flag": true, "text": "plain"},
    "limits": {"maxBodyBytes": 65536, "maxDepth": 16, "signInFailuresPerAccount": 3, "longPollSeconds": 10, "maxLongPolls": 8}
  })", s);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(s.bindAddress, "0.0.0.0");
  EXPECT_EQ(s.port, 9000);
  EXPECT_FALSE(s.sqliteFullSync);
  EXPECT_EQ(s.service.passwordCost, PasswordCost::Moderate);
  // The file counts in days and the service in seconds: 7 days are 604,800.
  EXPECT_EQ(s.service.sessionSeconds, 7 * 86400);
  EXPECT_EQ(s.service.hashThreads, 4);
  // Remote config values are kept as text: a number or flag as its JSON form, an array as compact
  // JSON without blanks, and a string without its quotes.
  EXPECT_EQ(s.service.remoteConfig["coin_multiplier"], "1.5");
  EXPECT_EQ(s.service.remoteConfig["game_notifications"], "[{\"id\":\"a\"}]");
  EXPECT_EQ(s.service.remoteConfig["flag"], "true");
  EXPECT_EQ(s.service.remoteConfig["text"], "plain");
  EXPECT_EQ(s.service.data.maxBodyBytes, 65536u);
  EXPECT_EQ(s.service.signIn.failuresPerAccount, 3);
  EXPECT_EQ(s.service.longPollMillis, 10000);
  EXPECT_TRUE(ValidateServerSettings(s).empty());
  // Applied after the file, the flag replaces the file's 1.5.
  EXPECT_TRUE(ApplyRemoteConfigFlag("coin_multiplier=2", s).ok());
  EXPECT_EQ(s.service.remoteConfig["coin_multiplier"], "2");
}

TEST(ServerSettingsTest, RefusesWhatCannotBeServed) {
  struct Case {
    const char* json;
    // A fragment looked for in the message, so the wording around it may change.
    const char* says;
  };
  const Case parseCases[] = {
      {"{\"bnd\": 1}", "unknown setting \"bnd\""},
      {"{\"limits\": {\"maxBody\": 1}}", "unknown setting \"limits.maxBody\""},
      {"{\"port\": \"80\"}", "\"port\" has the wrong type"},
      {"{\"sqliteSync\": \"off\"}", "sqliteSync"},
      {"{\"passwordHashing\": \"none\"}", "passwordHashing"},
      {"{\"remoteConfig\": []}", "remoteConfig"},
      {"[1]", "JSON object"},
      {"{", "not valid JSON"},
  };
  for (const auto& c : parseCases) {
    // Fresh settings for each row, so nothing carries over from the one before.
    ServerSettings s;
    auto status = ApplyServerConfig(c.json, s);
    EXPECT_FALSE(status.ok()) << c.json;
    EXPECT_NE(status.error().find(c.says), std::string::npos) << status.error();
  }
  // These rows must pass the apply step first. Port 70000, for example, has to reach validation
  // whole: cut to 16 bits it would be 4464, a legal port.
  const Case validateCases[] = {
      {"{\"port\": 70000}", "port"},
      {"{\"tlsCertificate\": \"c.pem\"}", "TLS"},
      {"{\"threads\": 2}", "threads"},
      {"{\"limits\": {\"maxLongPolls\": 64}}", "maxLongPolls"},
      {"{\"limits\": {\"maxDepth\": 1000}}", "maxDepth"},
      {"{\"limits\": {\"maxBodyBytes\": 10}}", "maxBodyBytes"},
      {"{\"sessionDays\": 0}", "sessionDays"},
      {"{\"hashThreads\": -1}", "hashThreads"},
  };
  for (const auto& c : validateCases) {
    ServerSettings s;
    ASSERT_TRUE(ApplyServerConfig(c.json, s).ok()) << c.json;
    const auto problems = ValidateServerSettings(s);
    // Stops the test here, since problems[0] below needs an entry. The defaults must raise no
    // problem ahead of the row's own.
    ASSERT_FALSE(problems.empty()) << c.json;
    EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
  }
  ServerSettings s;
  // A pair needs a name before the equals sign, and the sign itself.
  EXPECT_FALSE(ApplyRemoteConfigFlag("=1", s).ok());
  EXPECT_FALSE(ApplyRemoteConfigFlag("novalue", s).ok());
}

}  // namespace
}  // namespace hw::backend

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "net/server/RelaySettings.h"
#include "tests/support/WorldFixture.h"

namespace hw::net {
namespace {

TEST(RelaySettings, ConfigFileFillsEverySection) {
  RelaySettings s;
  const char* json = R"({"bind": "0.0.0.0", "port": 6000, "region": "ru",
    "applications": [{"id": "hw-ru", "versions": ["0.1.0"], "templates": ["ShambletZombie"]}],
    "limits": {"maxRooms": 5, "maxPlayersPerRoom": 4, "messagesPerSecond": 50},
    "metricsIntervalSeconds": 2})";
  ASSERT_TRUE(ApplyRelayConfig(json, s).ok());
  EXPECT_EQ(s.bindAddress, "0.0.0.0");
  EXPECT_EQ(s.port, 6000);
  ASSERT_EQ(s.room.applications.size(), 1u);
  EXPECT_EQ(s.room.applications[0].templates, std::vector<std::string>{"ShambletZombie"});
  EXPECT_EQ(s.room.limits.maxPlayersPerRoom, 4);
  EXPECT_TRUE(ValidateRelaySettings(s).empty());
  EXPECT_EQ(RoomConfigFor(s, {}).regions, std::vector<std::string>{"ru"});
}

TEST(RelaySettings, BadConfigsAreExplained) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"{", "not valid JSON"},
      {"[1]", "JSON object"},
      {R"({"prot": 1})", "unknown setting \"prot\""},
      {R"({"port": "high"})", "\"port\" has the wrong type"},
      {R"({"port": 70000})", "0 to 65535"},
      {R"({"limits": {"maxRoom": 1}})", "unknown setting \"limits.maxRoom\""},
      {R"({"applications": {"id": "x"}})", "must be a list"},
      {R"({"applications": [{"id": 5}]})", "applications[].id"},
      {R"({"tokenSecret": "inline"})", "unknown setting \"tokenSecret\""},
  };
  for (const Case& c : cases) {
    RelaySettings s;
    const Status status = ApplyRelayConfig(c.json, s);
    ASSERT_FALSE(status.ok()) << c.json;
    EXPECT_NE(status.error().find(c.reason), std::string::npos) << c.json << ": " << status.error();
  }
  RelaySettings none;
  EXPECT_FALSE(ValidateRelaySettings(none).empty()) << "no application";
}

TEST(RelaySettings, TokenSecretMustBeAPrivateFile) {
  test::TempDir dir;
  const std::string path = dir.path() + "/secret";
  std::ofstream(path) << "0123456789abcdef0123\n";
  chmod(path.c_str(), 0644);
  auto open = ReadTokenSecret(path);
  ASSERT_FALSE(open.ok());
  EXPECT_NE(open.error().find("chmod 600"), std::string::npos);
  EXPECT_EQ(open.error().find("0123456789abcdef"), std::string::npos);
  chmod(path.c_str(), 0600);
  auto secret = ReadTokenSecret(path);
  ASSERT_TRUE(secret.ok()) << secret.error();
  EXPECT_EQ(*secret, "0123456789abcdef0123");
  std::ofstream(path) << "short";
  EXPECT_FALSE(ReadTokenSecret(path).ok());
  EXPECT_FALSE(ReadTokenSecret(dir.path() + "/missing").ok());
}

}  // namespace
}  // namespace hw::net

/*
 * Checks relay settings in the two stages they pass through. ApplyRelayConfig reads JSON into a
 * RelaySettings and refuses malformed text, unknown names, wrong types and numbers a field cannot
 * take; ValidateRelaySettings then lists what is wrong with the values in the filled struct. The
 * case tables look for a fragment of each message, so the wording is under test too. The token
 * secret has a reader of its own, which takes a file path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <limits>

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
  // The single region of the config becomes a one-element list in the room server's config.
  EXPECT_EQ(RoomConfigFor(s, {}).regions, std::vector<std::string>{"ru"});
}

TEST(RelaySettings, BadConfigsAreExplained) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // These fail while the JSON is being applied. Numbers are neither rounded nor wrapped: 5055.9
  // does not become port 5055, and 4294967296 is one past the largest unsigned 32-bit value. A
  // boolean does not pass for a number, and a nested setting is named with its section, as in
  // limits.maxRoom.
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
      {R"({"port": true})", "\"port\" has the wrong type"},
      {R"({"port": 5055.9})", "\"port\" must be a whole number"},
      {R"({"port": 99999999999})", "\"port\" is too large"},
      {R"({"peerTimeoutMs": -5})", "\"peerTimeoutMs\" must not be negative"},
      {R"({"peerTimeoutMs": 4294967296})", "\"peerTimeoutMs\" is too large (at most 4294967295)"},
      {R"({"limits": {"maxRooms": 99999999999}})", "\"limits.maxRooms\" is too large (at most 2147483647)"},
      {R"({"limits": {"maxRooms": 1e30}})", "\"limits.maxRooms\" is too large"},
      {R"({"limits": {"messagesPerSecond": "fast"}})", "\"limits.messagesPerSecond\" has the wrong type"},
      {R"({"limits": {"messagesPerSecond": true}})", "\"limits.messagesPerSecond\" has the wrong type"},
  };
  for (const Case& c : cases) {
    RelaySettings s;
    const Status status = ApplyRelayConfig(c.json, s);
    // Fatal, because the next line reads the error, which needs a failed status.
    ASSERT_FALSE(status.ok()) << c.json;
    EXPECT_NE(status.error().find(c.reason), std::string::npos) << c.json << ": " << status.error();
  }
  RelaySettings none;
  // Default settings come with applications, so the list is emptied to reach this case.
  none.room.applications.clear();
  EXPECT_FALSE(ValidateRelaySettings(none).empty()) << "no application";
}

TEST(RelaySettings, AcceptedValuesMeanWhatTheySay) {
  struct Case {
    const char* json;
    const char* problem;  ///< Empty: valid.
  };
  // Each of these gets through ApplyRelayConfig, and the verdict comes from validation. The
  // interval is tried on both sides of its limit: 0.05 is refused and 0.1 accepted. A peer timeout
  // of 700000 fits its field but exceeds the cap checked here.
  const std::vector<Case> cases = {
      {R"({"metricsIntervalSeconds": 0.05})", "the metrics interval must be at least 0.1 seconds"},
      {R"({"metricsIntervalSeconds": 0.1})", ""},
      {R"({"bind": "localhost"})", ""},
      {R"({"bind": "::1"})", "is IPv6: the relay listens on IPv4 only (for loopback use 127.0.0.1)"},
      {R"({"bind": "[::1]"})", "is IPv6"},
      {R"({"bind": "relay.example"})", "is not an IPv4 address (only \"localhost\" is looked up as a name)"},
      {R"({"peerTimeoutMs": 99})", "the peer timeout must be at least 100 ms"},
      {R"({"peerTimeoutMs": 700000})", "the peer timeout is too large"},
      {R"({"limits": {"maxConnections": 4095}})", "max connections is too large (at most 4031 UDP peers)"},
      {R"({"maxQueuedBytesPerPeer": 1000})", "queued bytes per peer must be at least"},
      {R"({"limits": {"maxPlayerTtlMs": -1}})", "the longest player time-to-live must not be negative"},
      {R"({"applications": []})", "no application is configured"},
  };
  for (const Case& c : cases) {
    RelaySettings s;
    ASSERT_TRUE(ApplyRelayConfig(c.json, s).ok()) << c.json;
    std::string all;
    // All problems are joined, so a case finds its text wherever it stands in the list, and a
    // valid case must produce none.
    for (const auto& p : ValidateRelaySettings(s)) all += p + "; ";
    if (std::string(c.problem).empty()) {
      EXPECT_EQ(all, "") << c.json;
    } else {
      EXPECT_NE(all.find(c.problem), std::string::npos) << c.json << ": " << all;
    }
  }
  RelaySettings infinite;
  // JSON has no literal for infinity, so the value is set on the struct directly.
  infinite.room.limits.messagesPerSecond = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(ValidateRelaySettings(infinite).empty());
  EXPECT_EQ(*ListenAddressFor("localhost"), "127.0.0.1");

  // Without applications of its own the relay serves the game's, at the game's version.
  const RelaySettings defaults;
  EXPECT_TRUE(ValidateRelaySettings(defaults).empty());
  ASSERT_EQ(defaults.room.applications.size(), std::size(kGameAppIds));
  for (const auto& app : defaults.room.applications) {
    EXPECT_EQ(app.gameVersions, std::vector<std::string>{HW_VERSION}) << app.appId;
  }
}

TEST(RelaySettings, TokenSecretMustBeAPrivateFile) {
  hw::test::TempDir dir;
  const std::string path = dir.path() + "/secret";
  // The temporary stream closes at the end of the statement, so the text is on file before it is
  // read.
  std::ofstream(path) << "0123456789abcdef0123\n";
  // Set explicitly because the mode of a new file depends on the umask. 0644 lets group and others
  // read it, which is enough for refusal.
  chmod(path.c_str(), 0644);
  auto open = ReadTokenSecret(path);
  ASSERT_FALSE(open.ok());
  EXPECT_NE(open.error().find("chmod 600"), std::string::npos);
  // The error must not give away the secret; the search uses its first 16 characters, so a message
  // cut short after those is caught as well.
  EXPECT_EQ(open.error().find("0123456789abcdef"), std::string::npos);
  chmod(path.c_str(), 0600);
  auto secret = ReadTokenSecret(path);
  ASSERT_TRUE(secret.ok()) << secret.error();
  // The newline that ends the file is not part of the secret.
  EXPECT_EQ(*secret, "0123456789abcdef0123");
  // Rewriting keeps the 0600 mode, so this refusal comes from the content and not from the
  // permissions.
  std::ofstream(path) << "short";
  EXPECT_FALSE(ReadTokenSecret(path).ok());
  EXPECT_FALSE(ReadTokenSecret(dir.path() + "/missing").ok());
}

}  // namespace
}  // namespace hw::net

// The client's config file: relays and backend from one file, and the clear
// refusals of a file that is missing, too large, not JSON, or holds a setting
// the client does not know or cannot use.
#include <gtest/gtest.h>

#include <fstream>

#include "game/common/ClientConfig.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Feeds JSON text to ParseClientConfig, and files to LoadClientConfig, and checks either the
// parsed settings or the words of the error. Both return a result that must be ok() before its
// fields are read, hence the ASSERT ahead of each access. The cases cover the long and short forms
// of the backend setting, refusals by reason, and the limits on reading a file.
TEST(ClientConfigTest, RelaysAndBackendComeFromOneFile) {
  auto config = ParseClientConfig(R"({"relays": {"EU": "10.0.0.1:5055", "default": "relay.example.org:5056"},
                                      "backend": {"url": "https://accounts.example.org:8443", "caCertificate": "/etc/ca.pem"}})");
  ASSERT_TRUE(config.ok()) << config.error();
  // The file says "EU" but the relay is found under "eu": region names are stored in lower case.
  EXPECT_EQ(config->relays.at("eu").ToString(), "10.0.0.1:5055");
  EXPECT_EQ(config->relays.at("default").ToString(), "relay.example.org:5056");
  EXPECT_EQ(config->backend.serverUrl, "https://accounts.example.org:8443");
  EXPECT_EQ(config->backend.caCertificate, "/etc/ca.pem");

  // A plain string is short for an object with only the url, and leaving out relays gives an empty
  // map, not an error.
  auto shortForm = ParseClientConfig(R"({"backend": "http://127.0.0.1:8080"})");
  ASSERT_TRUE(shortForm.ok()) << shortForm.error();
  EXPECT_EQ(shortForm->backend.serverUrl, "http://127.0.0.1:8080");
  EXPECT_TRUE(shortForm->relays.empty());

  auto embedded = ParseClientConfig(R"({"backend": ""})");
  ASSERT_TRUE(embedded.ok());
  EXPECT_EQ(embedded->backend.serverUrl, "") << "an empty address keeps the embedded backend";
}

TEST(ClientConfigTest, AnUnusableFileIsRefusedWithItsReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // The rows go from the outside in: broken syntax, wrong root type, unknown key, then bad values
  // and nested keys. Nested settings are named by their dotted path, as in backend.ca.
  const Case cases[] = {
      {"{\"backend\": ", "not valid JSON"},
      {"[1, 2]", "must be a JSON object"},
      {R"({"backnd": "http://x"})", "unknown setting \"backnd\""},
      {R"({"backend": "ftp://files.example.org"})", "\"backend\" must be an http:// or https:// address, got \"ftp://files.example.org\""},
      {R"({"backend": "http://"})", "must be an http:// or https:// address"},
      {R"({"backend": 8080})", "\"backend\" must be an address or an object"},
      {R"({"backend": {"url": "https://a.example.org", "ca": "x"}})", "unknown setting \"backend.ca\""},
      {R"({"backend": {"caCertificate": ""}})", "\"backend.caCertificate\" must be the path of a PEM file"},
      {R"({"relays": {"eu": "no-port"}})", "relays.eu"},
  };
  for (const Case& c : cases) {
    auto config = ParseClientConfig(c.text);
    ASSERT_FALSE(config.ok()) << c.text;
    // Looks for the reason anywhere in the message, so the text around it may change without
    // breaking the table.
    EXPECT_NE(config.error().find(c.reason), std::string::npos) << c.text << " -> " << config.error();
  }
}

TEST(ClientConfigTest, TheFileIsReadWholeOrNamedInTheError) {
  TempDir dir;
  const std::string path = dir.path() + "/client.json";
  // Nothing has been written to the new folder yet, so this is the missing-file case.
  EXPECT_NE(LoadClientConfig(path).error().find(path + ": cannot read the config file"), std::string::npos);
  {
    // The inner block closes the stream, which flushes the text to disk before the load below
    // reads it.
    std::ofstream out(path);
    out << R"({"backend": "http://127.0.0.1:9000"})";
  }
  auto config = LoadClientConfig(path);
  ASSERT_TRUE(config.ok()) << config.error();
  EXPECT_EQ(config->backend.serverUrl, "http://127.0.0.1:9000");
  {
    std::ofstream out(path);
    // The filler alone is as long as the limit, and the 15 characters around it push the file
    // over. The JSON is well formed, so the refusal has to come from the size.
    out << "{\"backend\": \"" << std::string(kClientConfigMaxBytes, 'x') << "\"}";
  }
  EXPECT_NE(LoadClientConfig(path).error().find("larger than"), std::string::npos);
}

}  // namespace
}  // namespace hw::test

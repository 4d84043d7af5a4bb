/*
 * Feeds good, bad and missing JSON to the data file readers and checks that a bad value costs only
 * itself: it is logged by name and the built-in setting stays. A plain struct holds the built-in
 * values, and one function reads a whole section into it with one call for each kind of value. The
 * tests run that function directly on a reader or hand it to ReadSection, then look at the struct
 * and the log. The wording of the messages is checked too, so changing it breaks these tests.
 */
#include "content/common/DataFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

using Json = nlohmann::json;

// The defaults are the built-in values. Each differs from its counterpart in the good-values test,
// so a value that was not read shows up there.
struct Fields {
  float speed = 2.0f;
  float share = 0.5f;
  int count = 3;
  bool flag = true;
  std::string name = "built-in";
  Color colour{0.1f, 0.2f, 0.3f};
  Vector3 point{1, 2, 3};
};

// The bounds of Count are inclusive: 10 is taken and 0 is refused. The text after the check of
// "share" ends up in its error message.
void ReadAll(DataSectionReader& r, Fields& f) {
  r.Number("speed", f.speed, kNonNegative);
  r.Number("share", f.share, [](float v) { return v >= 0.0f && v <= 1.0f; }, "from 0 to 1");
  r.Count("count", f.count, 1, 10);
  r.Flag("flag", f.flag);
  r.Text("name", f.name);
  r.Colour("colour", f.colour);
  r.Point("point", f.point);
}

TEST(DataSectionReader, EachBadValueIsNamedAndKeepsOnlyItsOwnBuiltInSetting) {
  struct Case {
    const char* json;
    const char* logged;  ///< Empty: nothing is logged.
  };
  // 1e39 is a valid JSON number but more than a float can hold (about 3.4e38), and 99999999999
  // does not fit a 32-bit int; both must be reported, not cut down.
  const Case cases[] = {
      {R"({})", ""},
      {R"({"speed": -1})", R"("speed" must be a number >= 0)"},
      {R"({"speed": "fast"})", R"("speed" must be)"},
      {R"({"speed": 1e39})", R"("speed" must be)"},
      {R"({"share": 1.5})", R"("share" must be from 0 to 1)"},
      {R"({"count": 2.5})", R"("count" must be a whole number from 1 to 10)"},
      {R"({"count": 99999999999})", R"("count" must be a whole number)"},
      {R"({"flag": 1})", R"("flag" must be true or false)"},
      {R"({"name": ""})", R"("name" must be a text that is not empty)"},
      {R"({"colour": [1, 0, 2]})", R"("colour" must be [r, g, b])"},
      {R"({"colour": [1, 0]})", R"("colour" must be [r, g, b])"},
      {R"({"point": [0, "up", 0]})", R"("point" must be [x, y, z])"},
  };
  for (const Case& c : cases) {
    Log log;
    Fields f;
    const Json object = Json::parse(c.json);
    DataSectionReader r(object, "test.json", log);
    ReadAll(r, f);
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.json;
      // Exactly one line: the keys missing from the object keep their defaults silently.
      EXPECT_EQ(log.lines().size(), 1u) << c.json;
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.json;
    }
    const Fields builtIn;
    EXPECT_EQ(f.speed, builtIn.speed) << c.json;
    EXPECT_EQ(f.count, builtIn.count) << c.json;
    EXPECT_EQ(f.name, builtIn.name) << c.json;
    EXPECT_EQ(f.colour, builtIn.colour) << c.json;
    EXPECT_EQ(f.point, builtIn.point) << c.json;
  }
}

TEST(DataSectionReader, GoodValuesAreTaken) {
  Log log;
  Fields f;
  // "share" 1 and "count" 10 sit on their upper limits, and "speed" is a whole number read into a
  // float.
  const Json object = Json::parse(R"({"speed": 4, "share": 1, "count": 10, "flag": false, "name": "Bob",
                                     "colour": [0, 0.5, 1], "point": [-1, 0, 7.5]})");
  DataSectionReader r(object, "test.json", log);
  ReadAll(r, f);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(f.speed, 4.0f);
  EXPECT_EQ(f.share, 1.0f);
  EXPECT_EQ(f.count, 10);
  EXPECT_FALSE(f.flag);
  EXPECT_EQ(f.name, "Bob");
  EXPECT_EQ(f.colour, Color(0, 0.5f, 1));
  EXPECT_EQ(f.point, Vector3(-1, 0, 7.5f));
}

TEST(DataFile, SectionsThatAreNotObjectsAndUnreadableFilesFallBack) {
  Log log;
  Fields f;
  ReadSection(Json::parse(R"({"hero": [1]})"), "hero", "test.json", f, ReadAll, log);
  EXPECT_TRUE(log.Contains(LogLevel::Error, R"(test.json: "hero" must be an object; the built-in values stay)"));
  // Inside a section, messages name the file and the section before the key.
  ReadSection(Json::parse(R"({"hero": {"count": 0}})"), "hero", "test.json", f, ReadAll, log);
  EXPECT_TRUE(log.Contains(LogLevel::Error, R"(test.json hero: "count" must be)"));

  EXPECT_FALSE(ReadDataFile("/nonexistent/x.json", "test", "the built-in tests are used", log));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/x.json: cannot read the test data file; the built-in tests are used"));

  TempDir dir;
  const std::string path = dir.path() + "/x.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read back.
  std::ofstream(path, std::ios::binary) << "{\"a\": 1}";
  EXPECT_EQ(ReadDataFile(path, "test", "", log), std::optional<std::string>("{\"a\": 1}"));
}

}  // namespace
}  // namespace hw::test

// Paths and JSON from outside: what is accepted and what is refused.
#include <gtest/gtest.h>

#include "backend/protocol/CheckedJson.h"
#include "backend/protocol/DataPath.h"

namespace hw::backend {
namespace {

// Runs the path and JSON checks directly on strings, with no server or account behind them.
// DataPath::Parse takes a slash-separated path apart, and DataPath::Join extends a parsed one.
// ParseLimitedJson and DecodeRequestBody handle incoming text, while CheckWrittenValue and
// ResolveServerTimestamps work on values already parsed. The check comes before the timestamps are
// filled in, so placeholders have to pass it.
TEST(DataPathTest, AcceptsTheGameBranchesAndRefusesOddPaths) {
  const DataLimits limits;
  struct Case {
    std::string path;
    bool ok;
  };
  std::string deep;
  for (int i = 0; i < 10000; ++i) deep += (i ? "/a" : "a");
  // The \x01 literal is split before "b" because a hex escape would swallow that letter and yield
  // the single byte 0x1b.
  const Case cases[] = {
      {"users/abc/coins", true},
      {"users/abc/mainPlayerSettings/isBanned", true},
      {"PlayerStats/abc", true},
      {"users/abc/seeds/plants", true},
      {"users/Ünïcode/x", true},
      {"", false},
      {"/users/abc", false},
      {"users/abc/", false},
      {"users//coins", false},
      {"users/../abc", false},
      {"users/./abc", false},
      {"users/a.b", false},
      {"users/a#b", false},
      {"users/a$b", false},
      {"users/a[0]", false},
      {std::string("users/a\x01" "b"), false},
      {std::string("users/\xff\xfe"), false},
      {"users/" + std::string(129, 'k'), false},
      {"users/" + std::string(1 << 20, 'k'), false},
      {deep, false},
      {"users/abc' OR '1'='1", true},  // an ordinary key: it never reaches SQL as text
  };
  for (const auto& c : cases) {
    auto parsed = DataPath::Parse(c.path, limits);
    // The path is cut to 60 bytes because one row is over a megabyte long.
    EXPECT_EQ(parsed.ok(), c.ok) << c.path.substr(0, 60) << ": " << parsed.error();
  }
}

TEST(DataPathTest, SplitsIntoBranchAndInnerPath) {
  auto p = DataPath::Parse("users/u1/mainPlayerSettings/isBanned", DataLimits{});
  ASSERT_TRUE(p.ok());
  // The first two segments name the stored document; the rest lead to a place inside it.
  EXPECT_EQ(p->DocumentKey(), "users/u1");
  EXPECT_EQ(p->InDocument(), (std::vector<std::string>{"mainPlayerSettings", "isBanned"}));
  auto joined = DataPath::Join(*p, "x/y", DataLimits{});
  ASSERT_TRUE(joined.ok());
  EXPECT_EQ(joined->ToString(), "users/u1/mainPlayerSettings/isBanned/x/y");
  EXPECT_FALSE(DataPath::Join(*p, "../x", DataLimits{}).ok());
}

TEST(CheckedJsonTest, BoundsSizeAndNestingBeforeParsing) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // At 200,000 bytes this fits the 1,048,576 allowed, so the nesting limit of 32 has to refuse it.
  EXPECT_FALSE(ParseLimitedJson(deep, 1 << 20, 32).ok());
  // Valid JSON of 2001 bytes, refused for its size alone.
  EXPECT_FALSE(ParseLimitedJson(std::string(2000, ' ') + "1", 1000, 32).ok());
  EXPECT_FALSE(ParseLimitedJson("{\"a\": ", 1000, 32).ok());
  EXPECT_FALSE(ParseLimitedJson("\"\xff\"", 1000, 32).ok());
  // Brackets inside strings are text, not nesting.
  auto s = ParseLimitedJson("\"[[[[[[[[[[[[\\\"[[[[\"", 1000, 2);
  // The string holds an escaped quote. A scan that ended the string there would count the four
  // brackets after it and pass the limit of 2.
  ASSERT_TRUE(s.ok()) << s.error();
  EXPECT_TRUE(DecodeRequestBody("{\"path\": \"a/b\"}", DataLimits{}).ok());
  EXPECT_FALSE(DecodeRequestBody("[1, 2]", DataLimits{}).ok());
}

TEST(CheckedJsonTest, WrittenValuesHaveCheckedKeysAndResolvedTimestamps) {
  const DataLimits limits;
  EXPECT_TRUE(CheckWrittenValue(Json{{"values", {1, 2, 3}}}, 4, limits).ok());
  EXPECT_FALSE(CheckWrittenValue(Json{{"a.b", 1}}, 2, limits).ok());
  EXPECT_FALSE(CheckWrittenValue(Json{{"", 1}}, 2, limits).ok());
  // The bad key sits one level down, so the check has to descend into nested objects.
  EXPECT_FALSE(CheckWrittenValue(Json{{"x", {{"../y", 1}}}}, 2, limits).ok());
  Json nested = 1;
  for (int i = 0; i < 31; ++i) nested = Json{{"k", nested}};
  EXPECT_FALSE(CheckWrittenValue(nested, 3, limits).ok());

  Json v = {{"createdAt", ServerTimestampPlaceholder()}, {"list", {ServerTimestampPlaceholder()}}};
  EXPECT_TRUE(CheckWrittenValue(v, 3, limits).ok());
  // Changes v in place; both placeholders, the nested one too, get the same number.
  ResolveServerTimestamps(v, 1234);
  EXPECT_EQ(v, (Json{{"createdAt", 1234}, {"list", {1234}}}));
}

}  // namespace
}  // namespace hw::backend

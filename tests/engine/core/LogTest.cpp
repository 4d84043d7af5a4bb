/*
 * Runs a table of strings through the log and checks that control characters are stored as visible
 * escapes, so outside text cannot break a line in two or recolour a terminal.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

TEST(Log, ControlCharactersFromOutsideAreWrittenAsEscapes) {
  struct Case {
    std::string text, logged;
  };
  // U+0080 to U+009F are controls that take two bytes in UTF-8; U+00A0, just past them, is kept.
  const std::vector<Case> cases = {
      {"plain text, Ромашка and <b>tags</b>", "plain text, Ромашка and <b>tags</b>"},
      {"bob\n[info] connected x as admin", "bob\\n[info] connected x as admin"},
      {"cr\rover", "cr\\rover"},
      {"tab\there", "tab\\there"},
      {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      {"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},  // CSI as one UTF-8 character
      {"\xc2\xa0no-break space stays", "\xc2\xa0no-break space stays"},
  };
  Log log;
  for (const Case& c : cases) {
    log.Info(c.text);
    EXPECT_EQ(log.lines().back().text, c.logged);
  }
}

}  // namespace
}  // namespace hw

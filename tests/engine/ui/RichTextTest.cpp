/*
 * Checks how marked-up text becomes styled runs: which tags are honoured, what stays literal, and
 * how player input is kept from acting as markup. Parsing starts from a base style and yields
 * pieces of text with their own colour, weight and size; stripping gives the visible text alone.
 * The last test goes through a label, whose own colour and font style serve as that base.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

struct Expected {
  std::string text;
  Color color;
  bool bold;
  float size;
};

// Parses with a base of white, size 30 and not bold, then compares run by run. Sizes in the tests
// follow from that 30.
void ExpectRuns(const std::string& markup, const std::vector<Expected>& want) {
  TextRun base;
  base.color = Color::white();
  base.size = 30.0f;
  const auto runs = RichText::Parse(markup, base);
  // Stops before the loop, which would otherwise index past the shorter list.
  ASSERT_EQ(runs.size(), want.size()) << markup;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(runs[i].text, want[i].text) << markup << " run " << i;
    // Compared as 8-bit channels, so small float differences do not count.
    EXPECT_EQ(Color32::From(runs[i].color), Color32::From(want[i].color)) << markup << " run " << i;
    EXPECT_EQ(runs[i].bold, want[i].bold) << markup << " run " << i;
    EXPECT_FLOAT_EQ(runs[i].size, want[i].size) << markup << " run " << i;
  }
}

const Color kWhite = Color::white();
const Color kGreen = Color::green();
const Color kCyanish = Color32(0x12, 0xAB, 0xEF).ToColor();

TEST(RichTextTest, ColoursBoldAndSizesNest) {
  ExpectRuns("<color=green>Успех</color> done", {{"Успех", kGreen, false, 30}, {" done", kWhite, false, 30}});
  ExpectRuns("<color=#12ABEF>hex</color>", {{"hex", kCyanish, false, 30}});
  ExpectRuns("<COLOR=\"red\">quoted</color>", {{"quoted", Color::red(), false, 30}});
  ExpectRuns("<b>Nick:</b> hi", {{"Nick:", kWhite, true, 30}, {" hi", kWhite, false, 30}});
  // The inner bold changes nothing, so "b", "c" and "d" come out as one run: neighbouring text of
  // equal style is joined. Its closing tag ends the inner bold only, and "d" and "e" stay bold.
  ExpectRuns("<b>a<color=red>b<b>c</b>d</color>e</b>f",
             {{"a", kWhite, true, 30}, {"bcd", Color::red(), true, 30}, {"e", kWhite, true, 30}, {"f", kWhite, false, 30}});
  ExpectRuns("<color=red>r<color=#12ABEF>x</color>r</color>",
             {{"r", Color::red(), false, 30}, {"x", kCyanish, false, 30}, {"r", Color::red(), false, 30}});
  // Absolute, relative and added sizes: 60, 50% of 30 = 15, and 30 + 5 = 35.
  ExpectRuns("<size=60>big</size><size=50%>half</size><size=+5>more</size>",
             {{"big", kWhite, false, 60}, {"half", kWhite, false, 15}, {"more", kWhite, false, 35}});
  // An unclosed tag holds to the end of the text, and the last two of eight hex digits are the
  // alpha.
  ExpectRuns("<color=#80FF0080>see-through", {{"see-through", Color32(0x80, 0xFF, 0x00, 0x80).ToColor(), false, 30}});
}

// An opening tag with an unknown name or a bad value is shown as typed, but a closing tag of a
// known name is dropped even when nothing is open. That is why the first case loses its
// "</color>".
TEST(RichTextTest, WhatIsNotAWellFormedTagStaysText) {
  struct Case {
    const char* markup;
    const char* shows;
  };
  const Case cases[] = {
      {"<color=nocolour>x</color>", "<color=nocolour>x"},
      {"a < b and c > d", "a < b and c > d"},
      {"<unknown>tag", "<unknown>tag"},
      {"<size=big>x", "<size=big>x"},
      {"unclosed <b", "unclosed <b"},
      {"stray </b>close", "stray close"},
      {"line<br>break", "line\nbreak"},
      {"<noparse><b>shown</b></noparse>", "<b>shown</b>"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RichText::Strip(c.markup), c.shows) << c.markup;
}

// Two runs are expected: the bold name, then the space joined with everything typed. The last
// input tries to close a "noparse" block itself and must still show literally.
TEST(RichTextTest, EscapedPlayerTextShowsExactly) {
  for (const std::string typed : {"<color=red>fake system</color>", "<size=9999>", "a<b", "</noparse><b>x"}) {
    const auto runs = RichText::Parse("<b>Nick:</b> " + RichText::Escape(typed));
    ASSERT_EQ(runs.size(), 2u) << typed;
    EXPECT_EQ(runs[1].text, " " + typed);
    EXPECT_FALSE(runs[1].bold);
  }
}

TEST(RichTextTest, LabelKeepsTheTextAsWritten) {
  auto world = MakeWorld();
  auto* label = world->CreateGameObject("Status")->AddComponent<Text>();
  label->text = "<color=green>Готов</color>";
  label->fontSize = 40;
  label->color = Color::black();
  EXPECT_EQ(label->text, "<color=green>Готов</color>");
  EXPECT_EQ(label->GetParsedText(), "Готов");
  ASSERT_EQ(label->runs().size(), 1u);
  // The tag's colour wins over the label's black.
  EXPECT_EQ(label->runs()[0].color, Color::green());
  label->text = "plain <b>";
  label->fontStyle = FontStyle::Bold;
  // "plain " stands before the tag, so its weight comes from the font style.
  EXPECT_TRUE(label->runs()[0].bold);
  label->richText = false;
  label->text = "<b>raw</b>";
  EXPECT_EQ(label->GetParsedText(), "<b>raw</b>");
}

}  // namespace
}  // namespace hw::test

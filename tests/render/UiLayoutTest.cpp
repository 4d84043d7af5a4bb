// Interface geometry without a window: how labels flow and how filled images fill.
#include <gtest/gtest.h>

#include "render/ImageFill.h"
#include "render/TextLayout.h"

namespace hw::render {
namespace {

/// Every character is half its size wide; bold adds one pixel.
TextMeasure FixedMeasure() {
  // Gives widths that can be worked out by hand: "one " at size 10 is 4 x 10 x 0.5 = 20 pixels.
  // The length is in bytes, so the rule of half a size per character holds for ASCII text. The
  // bold pixel is added once per measured string, not per letter.
  return {[](const std::string& text, float size, bool bold) {
            return static_cast<float>(text.size()) * size * 0.5f + (bold ? 1.0f : 0.0f);
          },
          1.0f};
}

TextRun Styled(const std::string& text, float size = 10.0f, bool bold = false) {
  TextRun r;
  r.text = text;
  r.size = size;
  r.bold = bold;
  return r;
}

std::vector<std::string> Lines(const TextBlock& b) {
  // Sized by the line count and not by the pieces, so a line without any piece still shows up as
  // an empty string. Pieces of different runs on one line are joined in their stored order.
  std::vector<std::string> out(b.lineWidths.size());
  for (const PlacedPiece& p : b.pieces) out[p.line] += p.text;
  return out;
}

TEST(TextLayoutTest, WrapsAtWordsAndBreaks) {
  const TextLayout layout(FixedMeasure());
  struct Case {
    const char* name;
    std::vector<TextRun> runs;
    // Width in pixels at which lines break; zero turns wrapping off.
    float wrap;
    std::vector<std::string> lines;
  };
  // At size 10 a letter or space is 5 wide. "one two" needs 35 and breaks at 30, while the space
  // stays at the end of its line. The twelve-letter word needs 60, yet it is kept whole and just
  // pushes "x" down. Across runs, "red " takes 20 and bold "bold" 21, which fits in 50; another
  // bold word of 21 does not.
  const Case cases[] = {
      {"fits", {Styled("one two")}, 100.0f, {"one two"}},
      {"wraps between words", {Styled("one two three")}, 30.0f, {"one ", "two ", "three"}},
      {"no wrapping", {Styled("one two three")}, 0.0f, {"one two three"}},
      {"explicit break keeps its spaces", {Styled("a\n  b")}, 0.0f, {"a", "  b"}},
      {"a word longer than the line", {Styled("abcdefghijkl x")}, 30.0f, {"abcdefghijkl ", "x"}},
      {"wraps across runs", {Styled("red "), Styled("bold word", 10.0f, true)}, 50.0f, {"red bold ", "word"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lines(layout.Flow(c.runs, c.wrap)), c.lines);
  }
}

TEST(TextLayoutTest, LinesAlignWithoutTheirTrailingSpaces) {
  const TextLayout layout(FixedMeasure());
  hw::Text label;
  label.text = "ab cd";
  label.fontSize = 10.0f;
  label.enableWordWrapping = true;
  const TextBox box{20.0f, 40.0f, 1.0f};  // "ab " then "cd", each 10 wide
  struct Case {
    TextAlignment alignment;
    float firstX, firstY;
  };
  // Two lines of height 10 leave 20 of the box's 40 free, so centring starts at y = 10 and bottom
  // alignment at 20. Across, 20 - 10 leaves 10, giving x = 5 or 10. If the trailing space of "ab "
  // counted, the line would be 15 wide and start at 2.5 or 5.
  const Case cases[] = {{TextAlignment::TopLeft, 0, 0}, {TextAlignment::Center, 5, 10}, {TextAlignment::BottomRight, 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    label.alignment = c.alignment;
    const TextBlock b = layout.Layout(label, box);
    ASSERT_EQ(b.lineWidths.size(), 2u);
    EXPECT_FLOAT_EQ(b.pieces.front().x, c.firstX);
    EXPECT_FLOAT_EQ(b.pieces.front().y, c.firstY);
  }
}

TEST(TextLayoutTest, RichTextSizesScaleAndAutoSizeFits) {
  const TextLayout layout(FixedMeasure());
  hw::Text label;
  label.text = "<color=red>RED</color> <size=20>big</size>";
  label.fontSize = 10.0f;
  label.enableWordWrapping = false;
  TextBlock b = layout.Layout(label, {1000.0f, 1000.0f, 2.0f});
  // The coloured word, the plain space between the tags and the sized word.
  ASSERT_EQ(b.runs.size(), 3u);
  EXPECT_EQ(b.runs[0].color, Color::red());
  EXPECT_FLOAT_EQ(b.runs[0].size, 20.0f);  // 10 canvas units at 2 pixels each
  // A size given in a tag is scaled like the label's own: 20 units at 2 pixels each.
  EXPECT_FLOAT_EQ(b.runs[2].size, 40.0f);

  label.text = "abcdefghij";  // 5 x size wide
  label.enableAutoSizing = true;
  label.fontSizeMin = 4.0f;
  label.fontSizeMax = 30.0f;
  b = layout.Layout(label, {100.0f, 100.0f, 1.0f});
  EXPECT_FLOAT_EQ(b.runs[0].size, 20.0f);  // the largest whole size whose 10 letters fit 100 px
  // Fitting ten letters into 10 pixels would need size 2, below the minimum of 4.
  b = layout.Layout(label, {10.0f, 100.0f, 1.0f});
  EXPECT_FLOAT_EQ(b.runs[0].size, 4.0f);  // never below the smallest size, even when it does not fit

  // With rich text off, the tags must come out as ordinary characters.
  label.richText = false;
  label.enableAutoSizing = false;
  label.text = "<b>x</b>";
  b = layout.Layout(label, {100.0f, 100.0f, 1.0f});
  EXPECT_EQ(Lines(b), std::vector<std::string>{"<b>x</b>"});
}

float PolygonArea(const FillPolygon& f) {
  // Shoelace over the outline; a fan's outline is its points in order.
  float a = 0.0f;
  for (size_t i = 0; i < f.points.size(); ++i) {
    // The remainder leads from the last point back to the first and so closes the outline.
    const Vector2 p = f.points[i], q = f.points[(i + 1) % f.points.size()];
    a += p.x * q.y - q.x * p.y;
  }
  // The sum is negative for a clockwise outline, so the sign is dropped. A 30 by 50 rectangle sums
  // to 3000 either way, and half of that is 1500.
  return std::fabs(a) * 0.5f;
}

TEST(ImageFillTest, ShowsTheFilledShare) {
  using M = hw::Image::FillMethod;
  // Spans x from 10 to 110 and y from 20 to 70, with y growing upwards; the full area is 5000. An
  // amount of 0.3 across is 30 x 50 = 1500.
  const Rect r{10, 20, 100, 50};
  struct Case {
    const char* name;
    M method;
    int origin;
    bool clockwise;
    float amount;
    float area;
    Vector2 inside;   ///< A point that shows.
  };
  const Case cases[] = {
      {"horizontal from the left", M::Horizontal, 0, true, 0.3f, 1500, {20, 45}},
      {"horizontal from the right", M::Horizontal, 1, true, 0.3f, 1500, {100, 45}},
      {"vertical from the bottom", M::Vertical, 0, true, 0.5f, 2500, {60, 25}},
      {"vertical from the top", M::Vertical, 1, true, 0.5f, 2500, {60, 65}},
      {"radial full", M::Radial360, 0, true, 1.0f, 5000, {15, 25}},
      {"radial half from the bottom clockwise", M::Radial360, 0, true, 0.5f, 2500, {20, 45}},
      {"radial half from the bottom counter-clockwise", M::Radial360, 0, false, 0.5f, 2500, {100, 45}},
      {"radial 90 from the bottom-left corner", M::Radial90, 0, true, 1.0f, 5000, {100, 65}},
      {"radial 180 half", M::Radial180, 0, true, 0.5f, 2500, {20, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FillPolygon f = ComputeFill(r, c.method, c.origin, c.clockwise, c.amount);
    ASSERT_FALSE(f.points.empty());
    EXPECT_NEAR(PolygonArea(f), c.area, c.area * 0.02f);
    // The point that should show lies in one of the triangles around the first point.
    bool inside = false;
    // Writing the bound as i + 1 < size avoids subtracting from an unsigned size, so an outline of
    // fewer than three points runs no round and leaves the point outside.
    for (size_t i = 1; i + 1 < f.points.size(); ++i) {
      const Vector2 a = f.points[0], b = f.points[i], d = f.points[i + 1];
      auto cross = [](Vector2 o, Vector2 p, Vector2 q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
      const float s1 = cross(a, b, c.inside), s2 = cross(b, d, c.inside), s3 = cross(d, a, c.inside);
      // The point is inside when it lies on the same side of the three edges. Both signs are
      // accepted because the winding may go either way, and zero lets a point on an edge count.
      if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) inside = true;
    }
    EXPECT_TRUE(inside);
  }
  EXPECT_TRUE(ComputeFill(r, M::Horizontal, 0, true, 0.0f).points.empty());
  // Comparisons with NaN are false, so a plain range check could let it through; the expected
  // result is the same empty shape as for zero.
  EXPECT_TRUE(ComputeFill(r, M::Radial360, 0, true, std::nanf("")).points.empty());
  // An amount above 1 is held at the full rectangle.
  EXPECT_NEAR(PolygonArea(ComputeFill(r, M::Horizontal, 0, true, 7.0f)), 5000.0f, 1.0f);
}

}  // namespace
}  // namespace hw::render

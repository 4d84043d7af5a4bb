#pragma once
// Lays a label's styled runs out in its rectangle: word wrapping across runs,
// explicit line breaks, alignment, and auto-sizing between a smallest and a
// largest size. Measuring is passed in, so layout is checked without a font.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace hw::render {

struct TextMeasure {
  /// Width in pixels of `text` at `size` pixels, bold or not.
  std::function<float(const std::string& text, float size, bool bold)> width;
  /// Distance between baselines at `size` pixels.
  float lineSpacing = 1.17f;
};

struct PlacedPiece {
  size_t run = 0;     ///< Index into the laid-out runs.
  size_t line = 0;
  std::string text;
  float x = 0.0f;     ///< From the rectangle's left edge.
  float y = 0.0f;     ///< Top of the line, from the rectangle's top edge.
  float width = 0.0f;
  float size = 0.0f;  ///< Pixel size it draws at.
};

struct TextBlock {
  std::vector<TextRun> runs;  ///< Sizes in pixels, after auto-sizing.
  std::vector<PlacedPiece> pieces;
  std::vector<float> lineWidths;  ///< Without the spaces that end a line.
  float width = 0.0f;   ///< Of the widest line.
  float height = 0.0f;  ///< Of all lines.
};

struct TextBox {
  float width = 0.0f;   ///< Pixels. [Limit: >= 0]
  float height = 0.0f;  ///< Pixels. [Limit: >= 0]
  float scale = 1.0f;   ///< Pixels per canvas unit, applied to the runs' sizes.
};

class TextLayout {
 public:
  explicit TextLayout(TextMeasure measure) : measure_(std::move(measure)) {}
  /// The label's runs placed in `box`, as its wrapping, alignment and auto-size settings say.
  TextBlock Layout(const Text& label, const TextBox& box) const;
  /// `runs` (sizes already in pixels) placed from the top left; `wrapWidth` <= 0: no wrapping.
  TextBlock Flow(std::vector<TextRun> runs, float wrapWidth) const;

 private:
  static void Align(TextBlock& block, TextAlignment alignment, const TextBox& box);
  std::vector<TextRun> Scaled(const std::vector<TextRun>& runs, float factor) const;

  TextMeasure measure_;
};

}  // namespace hw::render

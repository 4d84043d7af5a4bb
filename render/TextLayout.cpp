/*
 * Places styled text runs as pieces on lines. Layout turns a label into runs, Flow breaks them
 * into tokens and feeds them to a LineBuilder, and Align then shifts the finished pieces within
 * the box. Alignment has to come last, because it needs the final line widths and block height,
 * which auto-sizing may change by flowing the text several times.
 */
#include "render/TextLayout.h"

#include <algorithm>

namespace hw::render {

namespace {

enum class TokenKind { Word, Space, Break };

struct Token {
  TokenKind kind;
  std::string text;
};

// Splits text so that joining the tokens, with a newline for each Break, gives the input back. "a
// b\n" becomes Word "a", Space of two characters, Word "b", Break.
std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '\n') {
      out.push_back({TokenKind::Break, ""});
      ++i;
      continue;
    }
    const bool space = s[i] == ' ' || s[i] == '\t';
    size_t j = i;
    while (j < s.size() && s[j] != '\n' && ((s[j] == ' ' || s[j] == '\t') == space)) ++j;
    out.push_back({space ? TokenKind::Space : TokenKind::Word, s.substr(i, j - i)});
    i = j;
  }
  return out;
}

/// Builds lines piece by piece; neighbouring tokens of one run share a piece.
class LineBuilder {
 public:
  LineBuilder(TextBlock& block, float lineSpacing) : block_(block), spacing_(lineSpacing) {}

  float x() const { return x_; }
  bool lineEmpty() const { return lineStart_ == block_.pieces.size(); }

  void Add(size_t run, const std::string& text, float width, float size, bool isWord) {
    lineSize_ = std::max(lineSize_, size);
    // Pieces merge only within the current line; after NewLine the same run starts a new piece.
    PlacedPiece* last = lineEmpty() ? nullptr : &block_.pieces.back();
    if (last && last->run == run) {
      last->text += text;
      last->width += width;
    } else {
      block_.pieces.push_back({run, line_, text, x_, 0.0f, width, size});
    }
    x_ += width;
    // Only words move the content edge, so spaces that end a line do not count in its width and
    // cannot push centred or right-aligned text off.
    if (isWord) contentRight_ = x_;
  }

  // Closes the line, whose height follows its largest run: a size of 20 at spacing 1.17 advances
  // 23.4. A line without pieces takes the fallback size, so blank lines keep their height.
  void NewLine(float fallbackSize) {
    if (lineSize_ <= 0.0f) lineSize_ = fallbackSize;
    for (size_t i = lineStart_; i < block_.pieces.size(); ++i) block_.pieces[i].y = y_;
    block_.lineWidths.push_back(contentRight_);
    block_.width = std::max(block_.width, contentRight_);
    y_ += lineSize_ * spacing_;
    block_.height = y_;
    lineStart_ = block_.pieces.size();
    ++line_;
    lineSize_ = 0.0f;
    x_ = contentRight_ = 0.0f;
  }

 private:
  TextBlock& block_;
  float spacing_;
  size_t lineStart_ = 0;
  size_t line_ = 0;
  float x_ = 0.0f, y_ = 0.0f, lineSize_ = 0.0f, contentRight_ = 0.0f;
};

}  // namespace

TextBlock TextLayout::Flow(std::vector<TextRun> runs, float wrapWidth) const {
  TextBlock block;
  block.runs = std::move(runs);
  LineBuilder line(block, measure_.lineSpacing);
  float lastSize = block.runs.empty() ? 0.0f : block.runs.front().size;
  // The flag outlives a run, so spaces at the start of the next run are dropped too.
  bool wrapped = false;  // A wrapped line drops the spaces it would start with.
  for (size_t r = 0; r < block.runs.size(); ++r) {
    const TextRun& run = block.runs[r];
    lastSize = run.size;
    for (const Token& t : Tokenize(run.text)) {
      if (t.kind == TokenKind::Break) {
        line.NewLine(run.size);
        wrapped = false;
        continue;
      }
      if (t.kind == TokenKind::Space && wrapped) continue;
      const float w = measure_.width(t.text, run.size, run.bold);
      // A word wider than the wrap width stays whole and overflows, since an empty line never
      // wraps; breaking there would only add blank lines.
      if (t.kind == TokenKind::Word && wrapWidth > 0.0f && !line.lineEmpty() && line.x() + w > wrapWidth) {
        line.NewLine(run.size);
      }
      wrapped = false;
      line.Add(r, t.text, w, run.size, t.kind == TokenKind::Word);
      if (t.kind == TokenKind::Space && wrapWidth > 0.0f && line.x() > wrapWidth) {
        line.NewLine(run.size);
        wrapped = true;
      }
    }
  }
  // Closes the last line. Empty text in a run, or text after a final newline, thus still yields a
  // line of its own height.
  line.NewLine(lastSize);
  return block;
}

std::vector<TextRun> TextLayout::Scaled(const std::vector<TextRun>& runs, float factor) const {
  std::vector<TextRun> out = runs;
  for (TextRun& r : out) r.size *= factor;
  return out;
}

TextBlock TextLayout::Layout(const Text& label, const TextBox& box) const {
  TextRun base;
  base.color = label.color;
  base.size = label.fontSize;
  base.bold = label.fontStyle == FontStyle::Bold || label.fontStyle == FontStyle::BoldItalic;
  base.italic = label.fontStyle == FontStyle::Italic || label.fontStyle == FontStyle::BoldItalic;
  std::vector<TextRun> runs;
  if (label.richText) {
    runs = label.runs();
  } else {
    base.text = label.text;
    runs.push_back(base);
  }
  const float wrap = label.enableWordWrapping ? box.width : 0.0f;
  TextBlock block = Flow(Scaled(runs, box.scale), wrap);
  if (label.enableAutoSizing && label.fontSize > 0.0f) {
    // The largest size in [min, max] that fits the box, in whole canvas units.
    const float lo = std::min(label.fontSizeMin, label.fontSizeMax);
    for (float size = std::max(label.fontSizeMin, label.fontSizeMax); size >= lo; size -= 1.0f) {
      // Runs keep their proportions: a run of 30 in a label of 20, tried at size 10 with scale 1,
      // becomes 15. If no size fits, the block of the smallest size tried remains.
      block = Flow(Scaled(runs, box.scale * size / label.fontSize), wrap);
      const bool fits = block.width <= box.width + 0.5f && block.height <= box.height + 0.5f;
      if (fits) break;
    }
  }
  Align(block, label.alignment, box);
  return block;
}

void TextLayout::Align(TextBlock& block, TextAlignment alignment, const TextBox& box) {
  // The enum's values must run row by row: 5 gives column 2 and row 1, the right middle. Text
  // larger than the box gets a negative offset, so centred text overflows evenly on both sides.
  const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(alignment) / 3;     // 0 top, 1 middle, 2 bottom
  const float dy = row == 0 ? 0.0f : row == 1 ? (box.height - block.height) * 0.5f : box.height - block.height;
  for (PlacedPiece& p : block.pieces) {
    const float lineWidth = block.lineWidths[p.line];
    p.x += column == 0 ? 0.0f : column == 1 ? (box.width - lineWidth) * 0.5f : box.width - lineWidth;
    p.y += dy;
  }
}

}  // namespace hw::render

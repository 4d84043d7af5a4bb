#pragma once
// The rich-text markup that labels and log lines carry: <b>, <i>, <u>, <s>,
// <color=red> or <color=#RRGGBB[AA]>, <size=30>, <size=150%>, <size=+4>, <br>
// and <noparse>. Tags nest; a closing tag ends the innermost open one of its
// kind; anything that is not a known, well-formed tag stays as text.
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace hw {

struct TextRun {
  std::string text;
  Color color = Color::white();
  float size = 36.0f;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;

  bool SameStyle(const TextRun& o) const {
    return color == o.color && size == o.size && bold == o.bold && italic == o.italic && underline == o.underline &&
           strikethrough == o.strikethrough;
  }
};

namespace RichText {

/// Splits marked-up text into runs of one style each, starting from `base` (its text is ignored).
std::vector<TextRun> Parse(const std::string& text, const TextRun& base = {});
/// The text as it shows, markup removed.
std::string Strip(const std::string& text);
/// Text that shows exactly as given, markup characters and all (for what players type).
std::string Escape(const std::string& text);

}  // namespace RichText
}  // namespace hw

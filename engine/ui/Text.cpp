/*
 * Turns a label's fields into styled runs or plain text; with richText off, the whole text is one
 * run and its markup stays as written.
 */
#include "engine/ui/Text.h"

namespace hw {

std::string Text::GetParsedText() const { return richText ? RichText::Strip(text) : text; }

std::vector<TextRun> Text::runs() const {
  TextRun base;
  base.color = color;
  base.size = fontSize;
  base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldItalic;
  base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldItalic;
  if (richText) return RichText::Parse(text, base);
  base.text = text;
  return {base};
}

}  // namespace hw

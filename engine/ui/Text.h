#pragma once
// A label. The text is kept as written, markup included; the renderer draws
// its runs, and tests read either the raw text or what shows.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

namespace hw {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
enum class FontStyle { Normal, Bold, Italic, BoldItalic };

class Text : public Graphic {
 public:
  std::string text;
  std::string font;  ///< Font asset name; empty: the default font.
  float fontSize = 36.0f;
  FontStyle fontStyle = FontStyle::Normal;
  TextAlignment alignment = TextAlignment::TopLeft;
  bool richText = true;  ///< Off: markup shows as typed.
  bool enableWordWrapping = true;
  bool enableAutoSizing = false;
  float fontSizeMin = 18.0f;
  float fontSizeMax = 72.0f;
  Color outlineColor = Color::black();
  float outlineWidth = 0.0f;  ///< [Limit: 0..1] of the glyph size.

  void SetText(std::string t) { text = std::move(t); }
  /// What shows: the text without its markup.
  std::string GetParsedText() const;
  /// Runs of one style each, from the label's colour, size and style.
  std::vector<TextRun> runs() const;
  /// The mesh is built by the window from the current state, so there is nothing to rebuild here.
  void ForceMeshUpdate() {}
};

}  // namespace hw

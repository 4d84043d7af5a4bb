/*
 * Splits marked-up text into runs of one style each, in a single pass from left to right. Plain
 * characters gather in a buffer, and a tag that changes the style flushes them first, so they keep
 * the style they were read under. A tag that is not understood stays in the text as written. Strip
 * joins the parsed runs, and Escape relies on the noparse tag.
 */
#include "engine/ui/RichText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace hw::RichText {

namespace {

std::string Lower(const std::string& s) {
  std::string out;
  // tolower is undefined for negative values, which UTF-8 bytes can be as plain char.
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Unquote(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

// A whole string as a finite number, or false.
bool ParseNumber(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  // Trailing characters, as in "12px", fail the first test; "inf", "nan" and overflow fail the
  // second.
  return end == s.c_str() + s.size() && std::isfinite(out);
}

class Parser {
 public:
  explicit Parser(const TextRun& base) : style_(base) { style_.text.clear(); }

  std::vector<TextRun> Run(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
      if (text[pos] != '<') {
        buffer_ += text[pos++];
        continue;
      }
      const size_t close = text.find('>', pos + 1);
      if (close == std::string::npos) {
        buffer_ += text.substr(pos);
        break;
      }
      // On failure only the '<' becomes text and the scan goes on right after it, so in "a < b
      // <b>c" the later tag still applies.
      if (ApplyTag(text.substr(pos + 1, close - pos - 1))) {
        pos = close + 1;
      } else {
        buffer_ += text[pos++];
      }
    }
    Flush();
    return std::move(runs_);
  }

 private:
  bool ApplyTag(const std::string& raw) {
    const size_t eq = raw.find('=');
    const std::string name = Lower(raw.substr(0, eq));
    const std::string value = eq == std::string::npos ? "" : Unquote(raw.substr(eq + 1));
    // Until the closing tag everything else is refused here, which makes Run keep it as text.
    if (noparse_) {
      if (name != "/noparse") return false;
      noparse_ = false;
      return true;
    }
    if (eq == std::string::npos) return ApplyFlag(name);
    if (name == "color") return PushColor(value);
    if (name == "size") return PushSize(value);
    return false;
  }

  bool ApplyFlag(const std::string& name) {
    if (name == "noparse") {
      noparse_ = true;
      return true;
    }
    if (name == "br") {
      buffer_ += '\n';
      return true;
    }
    if (name == "/color") return Pop(colors_, [this](const Color& c) { style_.color = c; });
    if (name == "/size") return Pop(sizes_, [this](const float& s) { style_.size = s; });
    struct Flag {
      const char* name;
      int* depth;
    };
    const Flag flags[] = {{"b", &bold_}, {"i", &italic_}, {"u", &underline_}, {"s", &strike_}};
    for (const Flag& f : flags) {
      // Depths are counted, so in nested bold tags the text stays bold until the outer one closes.
      // A stray closing tag stops at 0.
      const bool closing = name.size() > 1 && name[0] == '/' && name.substr(1) == f.name;
      if (name != f.name && !closing) continue;
      Flush();
      *f.depth = closing ? std::max(0, *f.depth - 1) : *f.depth + 1;
      // A closing tag cannot remove bold or italic that the base style brought in.
      style_.bold = bold_ > 0 || baseBold_;
      style_.italic = italic_ > 0 || baseItalic_;
      style_.underline = underline_ > 0;
      style_.strikethrough = strike_ > 0;
      return true;
    }
    return false;
  }

  bool PushColor(const std::string& value) {
    Color c;
    // Checked before anything changes, so a bad colour leaves the style alone and the tag shows as
    // text.
    if (!Color::TryParseHtmlString(value, c)) return false;
    Flush();
    colors_.push_back(style_.color);
    style_.color = c;
    return true;
  }

  bool PushSize(const std::string& value) {
    float size = 0.0f;
    // Percent and em both scale the current size, so nested tags compound: at 20, "150%" and
    // "1.5em" give 30. A signed number is added, so "-5" gives 15; an unsigned one replaces the
    // size.
    if (!value.empty() && value.back() == '%') {
      float pct = 0.0f;
      if (!ParseNumber(value.substr(0, value.size() - 1), pct)) return false;
      size = style_.size * pct / 100.0f;
    } else if (value.size() > 2 && value.substr(value.size() - 2) == "em") {
      float em = 0.0f;
      if (!ParseNumber(value.substr(0, value.size() - 2), em)) return false;
      size = style_.size * em;
    } else {
      float n = 0.0f;
      if (!ParseNumber(value, n)) return false;
      size = (value[0] == '+' || value[0] == '-') ? style_.size + n : n;
    }
    // Written as a negation so that NaN is refused along with negative sizes.
    if (!(size >= 0.0f)) return false;
    Flush();
    sizes_.push_back(style_.size);
    style_.size = size;
    return true;
  }

  template <class T, class F>
  bool Pop(std::vector<T>& stack, F restore) {
    Flush();
    // With nothing to restore, the closing tag is still consumed and the style stays.
    if (!stack.empty()) {
      restore(stack.back());
      stack.pop_back();
    }
    return true;
  }

  void Flush() {
    if (buffer_.empty()) return;
    // Joins text whose style came out unchanged, as around an empty pair of tags, into one run.
    if (!runs_.empty() && runs_.back().SameStyle(style_)) {
      runs_.back().text += buffer_;
    } else {
      TextRun run = style_;
      run.text = buffer_;
      runs_.push_back(std::move(run));
    }
    buffer_.clear();
  }

  TextRun style_;
  // Copied from style_, so these must stay declared after it: members initialize in declaration
  // order.
  const bool baseBold_ = style_.bold;
  const bool baseItalic_ = style_.italic;
  std::string buffer_;
  std::vector<TextRun> runs_;
  std::vector<Color> colors_;
  std::vector<float> sizes_;
  int bold_ = 0, italic_ = 0, underline_ = 0, strike_ = 0;
  bool noparse_ = false;
};

}  // namespace

std::vector<TextRun> Parse(const std::string& text, const TextRun& base) { return Parser(base).Run(text); }

std::string Strip(const std::string& text) {
  std::string out;
  // Parsing drops only understood tags; a br tag leaves a newline and unknown tags remain.
  for (const auto& run : Parse(text)) out += run.text;
  return out;
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Each '<' gets its own noparse pair, so Parse gives back the original character; '>' means
    // nothing without one before it.
    if (c == '<') out += "<noparse><</noparse>";
    else out += c;
  }
  return out;
}

}  // namespace hw::RichText

/*
 * Edits UTF-8 text, letting in only characters that the field's content type, line type and limit
 * allow. Typed text and SetText both go through Filtered, which decodes to code points, asks
 * Accept about each and encodes the result. Assign then stores the text, refreshes the labels and
 * tells listeners. Typing, Backspace and Submit need the focus that ActivateInputField gives;
 * after a submit the field keeps it until FinishPendingRelease runs.
 */
#include "engine/ui/InputField.h"

#include <cstring>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace hw {

namespace {

// Code points of valid UTF-8; malformed or overlong sequences and surrogates are skipped.
std::vector<char32_t> Decode(const std::string& s) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b < 0x80) { cp = b; }
    else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; extra = 3; }
    else { ++i; continue; }
    bool ok = true;
    for (int k = 1; ok && k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= s.size()) { ok = false; break; }
      const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) { ok = false; break; }
      // Each continuation byte adds six bits: 0xD0 0x96 starts as 0x10 and becomes 0x416.
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point for each count of extra bytes, so 0xC0 0x80, which decodes to 0, is
    // refused as overlong.
    static constexpr char32_t kMinFor[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMinFor[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // Steps one byte, not the whole claimed length, so a good character after a broken lead byte
      // survives: 0xD0 followed by 'A' still yields 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// Does no checking of its own; it relies on Decode having dropped surrogates and values past
// 0x10FFFF.
void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Every character past ASCII counts as a letter for names (Cyrillic ones above all).
bool IsNameLetter(char32_t c) { return IsAsciiLetter(c) || c >= 0x80; }
bool Contains(const std::vector<char32_t>& s, char32_t c) {
  for (char32_t x : s) if (x == c) return true;
  return false;
}

// Whether `c` may follow `before` in a field of this type; Name may change the character's case.
bool Accept(InputField::ContentType type, InputField::LineType line, const std::vector<char32_t>& before,
            char32_t& c) {
  using CT = InputField::ContentType;
  const char32_t last = before.empty() ? 0 : before.back();
  // Must come before the control character test, which would refuse the newline too.
  if (c == '\n' || c == '\r') return line == InputField::LineType::MultiLineNewline && type == CT::Standard && c == '\n';
  if (c < 0x20 || c == 0x7F) return false;
  switch (type) {
    case CT::Standard:
    case CT::Autocorrected:
    case CT::Password:
      return true;
    case CT::Pin:
      return IsDigit(c);
    case CT::IntegerNumber:
      return IsDigit(c) || (c == '-' && before.empty());
    case CT::DecimalNumber:
      return IsDigit(c) || (c == '-' && before.empty()) || (c == '.' && !Contains(before, '.'));
    case CT::Alphanumeric:
      return IsDigit(c) || IsAsciiLetter(c);
    case CT::Name:
      if (c == ' ') return !before.empty() && last != ' ';
      if (c == '\'') return !before.empty() && last != '\'' && last != ' ';
      if (!IsNameLetter(c)) return false;
      // Changes the caller's character, so Filtered stores the capital: "anna o" becomes "Anna O".
      // Letters past ASCII keep their case.
      if ((before.empty() || last == ' ') && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
      return true;
    case CT::EmailAddress:
      if (IsDigit(c) || IsAsciiLetter(c)) return true;
      if (c == '@') return !Contains(before, '@');
      if (c == '.') return !before.empty() && last != '.' && last != '@';
      // The range test keeps the cast to char from folding a larger code point onto a listed sign.
      // Zero, which strchr would match at the terminator, was refused above.
      return c < 0x80 && std::strchr("!#$%&'*+-/=?^_`{|}~", static_cast<char>(c)) != nullptr;
  }
  return false;
}

}  // namespace

// Text already in `into` is kept unjudged; only the new characters are tested, each against all
// accepted before it. In an integer field "1-2" gives "12", as the minus is no longer first.
std::string InputField::Filtered(const std::string& into, const std::string& utf8) const {
  std::vector<char32_t> chars = Decode(into);
  for (char32_t c : Decode(utf8)) {
    if (characterLimit_ > 0 && static_cast<int>(chars.size()) >= characterLimit_) break;
    if (Accept(contentType, lineType, chars, c)) chars.push_back(c);
  }
  std::string out;
  for (char32_t c : chars) Encode(c, out);
  return out;
}

void InputField::Assign(std::string t, bool notify) {
  // Unchanged text stops here, so a keystroke that was refused raises no onValueChanged.
  if (t == text_) return;
  text_ = std::move(t);
  RefreshLabels();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& t) { Assign(Filtered("", t), true); }
void InputField::SetTextWithoutNotify(const std::string& t) { Assign(Filtered("", t), false); }

// Zero or less means no limit. The present text is filtered again from empty, so a limit of 3 cuts
// "12345" to "123" and reports the change.
void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit < 0 ? 0 : limit;
  Assign(Filtered("", text_), true);
}

std::string InputField::displayText() const {
  if (contentType != ContentType::Password && contentType != ContentType::Pin) return text_;
  // One mask character for each code point, not each byte: two Cyrillic letters take four bytes
  // but show two.
  return std::string(Decode(text_).size(), asteriskChar);
}

void InputField::RefreshLabels() {
  if (textComponent) textComponent->text = displayText();
  if (placeholder && placeholder->gameObject()) placeholder->gameObject()->SetActive(text_.empty());
}

void InputField::ActivateInputField() {
  releasePending_ = false;
  if (focused_ || !isActiveAndEnabled() || !IsInteractable()) return;
  // Set before Select, so that if selecting leads back here through OnSelect, the test above ends
  // the loop.
  focused_ = true;
  Select();
}

void InputField::DeactivateInputField() {
  releasePending_ = false;
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::TypeText(const std::string& utf8) {
  if (!focused_ || readOnly) return;
  Assign(Filtered(text_, utf8), true);
}

void InputField::Backspace() {
  if (!focused_ || readOnly || text_.empty()) return;
  std::vector<char32_t> chars = Decode(text_);
  // Removes a whole code point, so a character of several bytes is never left cut in half.
  chars.pop_back();
  std::string out;
  for (char32_t c : chars) Encode(c, out);
  Assign(std::move(out), true);
}

void InputField::Submit() {
  if (!focused_) return;
  // Here Return is input rather than a submit: the field keeps its focus and no end of edit is
  // reported.
  if (lineType == LineType::MultiLineNewline) {
    TypeText("\n");
    return;
  }
  onSubmit.Invoke(text_);
  onEndEdit.Invoke(text_);
  // onEndEdit has already run, so FinishPendingRelease drops the focus without calling it again.
  // Activating the field before then cancels the release.
  releasePending_ = true;
}

void InputField::FinishPendingRelease() {
  if (!releasePending_) return;
  releasePending_ = false;
  focused_ = false;
}

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  ActivateInputField();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // A field disabled while focused still reports onEndEdit with its current text.
  DeactivateInputField();
}

}  // namespace hw

#pragma once
// A text field. Text set by code or typed is checked character by character
// against the content type and cut at the character limit (characters, not
// bytes); invalid UTF-8 is dropped. Typing reaches the field only while it is
// focused; the EventSystem hands it the window's typed text and its Backspace
// and Return keys. The caret stays at the end.
#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace hw {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
 public:
  enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress,
                           Password, Pin };
  enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  bool readOnly = false;
  char asteriskChar = '*';
  Text* textComponent = nullptr;  ///< Shows displayText() when set.
  Text* placeholder = nullptr;    ///< Shown while the text is empty.

  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;  ///< When the field stops taking input.
  UIEvent<const std::string&> onSubmit;   ///< Return in a single-line field.

  const std::string& text() const { return text_; }
  /// Checked and cut as typed text is; raises onValueChanged when the text changes.
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  /// 0: no limit. [Limit: >= 0] Lowering it cuts the text.
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  /// What shows: asterisks for passwords and pins.
  std::string displayText() const;

  bool isFocused() const { return focused_; }
  /// Starts taking input (when it can take input) and becomes the selected object.
  void ActivateInputField();
  /// Stops taking input and raises onEndEdit.
  void DeactivateInputField();

  /// As typed by the player at the end of the text; ignored unless focused and editable.
  void TypeText(const std::string& utf8);
  void Backspace();
  /// The Return key: a new line in a multi-line field, else onSubmit and onEndEdit, and the field lets go of
  /// the input at the end of the frame unless something activates it again before then.
  void Submit();
  /// Lets go of the input if Submit asked for it and nothing activated the field since (the EventSystem calls this).
  void FinishPendingRelease();

  void OnPointerClick(PointerEventData& eventData) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnDisable() override;

 private:
  /// Appends what `utf8` may add to `into` under the content type and limit.
  std::string Filtered(const std::string& into, const std::string& utf8) const;
  void Assign(std::string t, bool notify);
  void RefreshLabels();

  std::string text_;
  int characterLimit_ = 0;
  bool focused_ = false;
  bool releasePending_ = false;
};

}  // namespace hw

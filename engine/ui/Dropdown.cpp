/*
 * Keeps a chosen index into options, mirrors it into an optional caption text and image, and
 * tracks whether the list is open. Value changes through SetValue and SetValueWithoutNotify meet
 * in Set, which clamps first and then compares.
 */
#include "engine/ui/Dropdown.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hw {

void Dropdown::Set(int v, bool notify) {
  const int last = static_cast<int>(options.size()) - 1;
  v = last < 0 ? 0 : Mathf::Clamp(v, 0, last);
  // An unchanged index neither raises the event nor rewrites the caption, so code that edits the
  // options directly must call RefreshShownValue itself.
  if (v == value_) return;
  value_ = v;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // The index is reset without raising onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  const bool has = value_ >= 0 && value_ < static_cast<int>(options.size());
  if (captionText) captionText->text = has ? options[static_cast<size_t>(value_)].text : std::string();
  if (captionImage) captionImage->sprite = has ? options[static_cast<size_t>(value_)].image : nullptr;
}

void Dropdown::Show() {
  if (isActiveAndEnabled() && IsInteractable()) expanded_ = true;
}

void Dropdown::SelectOption(int index) {
  // Listeners run while the list is still expanded; it closes afterwards, even when the same
  // option is picked again.
  SetValue(index);
  Hide();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  if (expanded_) Hide();
  else Show();
}

void Dropdown::OnDeselect() {
  Selectable::OnDeselect();
  expanded_ = false;
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // Without this the list would still be open when the dropdown is enabled again.
  expanded_ = false;
}

}  // namespace hw

#pragma once
// A choice from a list of options. The window draws the list while it is
// expanded and picks with SelectOption.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIEvent.h"

namespace hw {

class Image;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    std::shared_ptr<const Sprite> image;
  };

  std::vector<OptionData> options;
  Text* captionText = nullptr;   ///< Shows the chosen option's text.
  Image* captionImage = nullptr; ///< Shows the chosen option's picture.
  UIEvent<int> onValueChanged;

  int value() const { return value_; }
  /// [Limit: 0..options-1] clamped (0 with no options); raises onValueChanged when it changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& texts);
  /// Removes every option and goes back to the first.
  void ClearOptions();
  /// Writes the chosen option into the caption.
  void RefreshShownValue();

  bool isExpanded() const { return expanded_; }
  void Show();
  void Hide() { expanded_ = false; }
  /// Picks option `index` from the open list and closes it.
  void SelectOption(int index);

  void OnPointerClick(PointerEventData& eventData) override;
  /// Pressing anywhere else closes the list.
  void OnDeselect() override;
  void OnDisable() override;

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace hw

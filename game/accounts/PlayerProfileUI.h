#pragma once
// The menu's profile editor: the name field, the built-in avatar buttons, an
// optional picture-address field, the ID line, the current picture and a
// status line, over PlayerProfileManager. Without a network route, or with
// nobody signed in, everything that edits is locked.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace hw {

class Button;
class Image;
class InputField;
class Text;

class PlayerProfileUI : public Component {
 public:
  static constexpr const char* kIdPrefix = "ID: ";

  Ref<InputField> usernameInputField;
  Ref<InputField> avatarUrlInputField;  ///< Optional.
  Ref<Text> customIdDisplay;
  Ref<Text> playerNameDisplay;
  Ref<Image> currentAvatarDisplay;
  Ref<Text> statusText;
  Ref<Button> saveButton;
  std::vector<std::shared_ptr<const Sprite>> availableAvatars;  ///< Editor: the built-in pictures.
  std::vector<Ref<Button>> avatarButtons;                       ///< One per built-in avatar.
  int selectedAvatarIndex = 0;
  std::string selectedAvatarUrl;

  void Start() override;
  /// Chooses built-in avatar `index` (online, signed in, a valid index): the picture address is cleared.
  void SelectAvatar(int index);
  /// Checks the fields, validates a new picture address, and saves through the manager.
  void SaveProfile();
  /// Shows the picture at `selectedAvatarUrl`, or the built-in one when there is none or it fails.
  void RefreshAvatarDisplay();

 private:
  bool CanEdit() const;
  void SetStatus(const std::string& text);
  void SetEditable(bool editable);
  void ShowBuiltInAvatar();
  void ShowFromManager();
  void SaveValidated(const std::string& name);

  int refreshSeq_ = 0;  ///< A picture that arrives after a newer choice is not shown.
};

}  // namespace hw

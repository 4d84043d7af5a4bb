#pragma once
// The menu's profile editor and notice panel, put into "MenuScene" through
// ScenePanels, and the built-in avatar pictures (made in code).
#include <memory>
#include <vector>

#include "engine/ui/Sprite.h"

namespace hw {

class GameObject;
class World;

/// The built-in avatars, in index order (the profile's "AvatarIndex" and the scoreboard use the same order).
std::vector<std::shared_ptr<const Sprite>> BuiltInAvatars();
/// The profile editor (PlayerProfileUI) under `canvas`.
void BuildProfileEditor(World& world, GameObject& canvas);
/// The notice panel (NotificationManager) under `canvas`, hidden until a notice comes.
void BuildNoticePanel(World& world, GameObject& canvas);
/// Adds both to every later load of "MenuScene".
void RegisterProfilePanels(World& world);

}  // namespace hw

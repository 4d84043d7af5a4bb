#pragma once
// The garden mode's death screen: a DieManager with a panel, hidden until the
// player's own hero dies, that says so and leads back to a new hero. Until the
// hero picker exists, what "back" means is the caller's: `leadBack` runs when
// the player closes the panel.
#include <functional>

namespace hw {

class DieManager;
class World;

inline constexpr const char* kDeathPanelName = "DeathPanel";
inline constexpr const char* kDeathScreenText = "Вы погибли";

/// Makes the screen in the loaded scene.
DieManager& AddDeathScreen(World& world, std::function<void()> leadBack = {});

}  // namespace hw

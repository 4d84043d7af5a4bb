#pragma once
// The heroes' animator controller. The base layer blends locomotion from the
// floats "X" and "Y", leaves the ground on "IsGround" and turns the body on
// "Turn"; the upper-body layer plays the shot on "Shoot", whose clip raises
// CanShoot at its fire moment, and the reload on "Recharge".
#include <memory>
#include <string>
#include <vector>

#include "content/heroes/HeroData.h"

namespace hw {

class AnimatorController;

namespace HeroAnim {
inline constexpr const char* kFireEvent = "CanShoot";
inline constexpr const char* kFootstepEvent = "RandomSound";
inline constexpr int kUpperBodyLayer = 1;
}  // namespace HeroAnim

std::shared_ptr<AnimatorController> MakeHeroController(const std::string& name, const HeroAnimationData& timing);

/// The parameters a hero's copies follow through the animator stream.
std::vector<std::string> HeroAnimatorParameters();

}  // namespace hw

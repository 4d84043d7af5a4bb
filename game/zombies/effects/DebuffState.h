#pragma once
// What a fire, frost or goop effect sits on: a computer-driven zombie or a hero.

namespace hw {

enum class DebuffState { Shamblet = 0, Player = 1 };

/// How far a summed tick timer may fall short of its second and still tick.
inline constexpr float kTickSlack = 1e-3f;

/// Remote values of the effects must be finite and not negative; anything else is refused.
bool IsUsableEffectAmount(float value);

}  // namespace hw

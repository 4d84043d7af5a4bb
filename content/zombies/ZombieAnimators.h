#pragma once
// The zombies' animator controllers: locomotion blend, spawn, attacks whose
// clips raise the hit frame (DealDamageEvent) and the end (EndAttack), pain,
// taunt, death poses, being eaten, and the small zombie's blast wind-up.
#include <memory>
#include <string>
#include <vector>

namespace hw {

class AnimatorController;

namespace ZombieAnim {
inline const std::vector<std::string> kAttackTriggers = {"Attack1", "Attack2"};
inline const std::vector<std::string> kPainTriggers = {"Hit1", "Hit2"};
inline const std::vector<std::string> kDeathBools = {"Death1", "Death2"};
inline const std::vector<std::string> kSpawnTriggers = {"Spawn1"};
inline const std::vector<std::string> kBlastInts = {"Explode"};
/// Fraction of the wind-up at which each attack clip's hit frame falls.
inline constexpr float kHitFrames[] = {0.45f, 0.6f};
}  // namespace ZombieAnim

/// A zombie controller named `name` whose attack clips last `windUp` seconds.
std::shared_ptr<AnimatorController> MakeZombieController(const std::string& name, float windUp, bool gremlet);

/// Every parameter the controllers have, for the animator stream.
std::vector<std::string> ZombieAnimatorParameters();

}  // namespace hw

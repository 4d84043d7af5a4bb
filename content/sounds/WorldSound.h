#pragma once
// Sources that are heard from where they stand in the garden: shots, hits,
// voices and blasts of heroes, plants and their projectiles. The wave music,
// horn and countdown stay flat (they belong to no place).
namespace hw {

class AudioSource;
class GameObject;

/// Full volume within kNear metres of the listener, falling off like sound does (logarithmic)
/// to a whisper across the map; panned to the side it comes from.
inline constexpr float kWorldSoundNear = 4.0f;
inline constexpr float kWorldSoundFar = 80.0f;

/// A new source on `g` that does not play on enable, placed in the world as above, in the
/// game mixer's Effects group.
AudioSource* AddWorldSound(GameObject& g);

}  // namespace hw

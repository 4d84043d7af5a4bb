#pragma once
// How fire, frost and goop show on whoever they hold: tints of the drawn
// colours through the target's LookEffect (nothing without one). Looks only:
// nothing of a match reads them.
namespace hw {

class LookEffect;

/// Orange embers that flicker while it burns.
void ShowBurning(LookEffect* look, bool burning);
/// Icy blue by the chill's share of the freezing point (0..1), full while frozen solid.
void ShowChill(LookEffect* look, float chillShare, bool frozen);
/// Slime green while any goop holds.
void ShowGooped(LookEffect* look, bool gooped);

}  // namespace hw

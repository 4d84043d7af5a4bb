#pragma once
// Whether a deed credited to `dealerId` is this client's: alone every deed
// is; in a room only one whose dealer is a network view this client owns
// (its hero, or a unit it placed, which carries the placer's id), so -1 is
// nobody's.
namespace hw {

class World;

bool DeedIsMine(World& world, int dealerId);

}  // namespace hw

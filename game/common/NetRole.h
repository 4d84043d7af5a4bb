#pragma once
// The three roles a garden-mode client plays, decided afresh at every step
// from the relay client's state: alone (not in a room), the room's master
// client, or one of the other clients.

namespace hw {

class World;

enum class NetRole { Alone, Master, Other };

NetRole RoleOf(World& world);
inline bool IsAlone(World& w) { return RoleOf(w) == NetRole::Alone; }
inline bool IsMaster(World& w) { return RoleOf(w) == NetRole::Master; }
inline bool IsOtherClient(World& w) { return RoleOf(w) == NetRole::Other; }

}  // namespace hw

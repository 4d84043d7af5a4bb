#pragma once
// The three roles a garden-mode client plays, decided afresh at every step
// from the relay client's state: alone (not in a room), the room's master
// client, or one of the other clients.

namespace hw {

class World;
struct NetworkMessageInfo;

enum class NetRole { Alone, Master, Other };

NetRole RoleOf(World& world);
inline bool IsAlone(World& w) { return RoleOf(w) == NetRole::Alone; }
inline bool IsMaster(World& w) { return RoleOf(w) == NetRole::Master; }
inline bool IsOtherClient(World& w) { return RoleOf(w) == NetRole::Other; }

/// True for a remote call that the room's master client sent (or that the room
/// replays from its cache with no sender left). Calls that only the master may
/// make are refused from anybody else, so one client cannot drive the match.
bool SentByMaster(const NetworkMessageInfo& info);
/// The same check with a warning naming `method` on refusal.
bool AcceptOnlyFromMaster(World& world, const NetworkMessageInfo& info, const char* method);

}  // namespace hw

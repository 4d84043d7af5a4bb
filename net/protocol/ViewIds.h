#pragma once
// View ids. Scene views (authored into a scene, the same on every client) use
// fixed ids 1 .. kViewIdsPerActor-1. Views of instantiated objects use the
// block of the creating actor: actor * kViewIdsPerActor + n, n in
// 1 .. kViewIdsPerActor-1. Actor numbers are never reused in a room, so these
// stay unique for the room's life even after the creator left. The client
// allocates from its own block; the server refuses ids outside the sender's
// block or already in use.
#include <cstdint>
#include <limits>

namespace hw::net {

/// Large enough that a master spawning every zombie of a long match never runs dry.
inline constexpr std::int32_t kViewIdsPerActor = 100000;
inline constexpr std::int32_t kMaxSceneViewId = kViewIdsPerActor - 1;
/// Highest actor number whose whole block fits in an int32.
inline constexpr std::int32_t kMaxActorNumber = std::numeric_limits<std::int32_t>::max() / kViewIdsPerActor - 1;

constexpr bool IsSceneViewId(std::int32_t viewId) { return viewId > 0 && viewId <= kMaxSceneViewId; }
constexpr std::int32_t ActorOfViewId(std::int32_t viewId) { return viewId / kViewIdsPerActor; }
constexpr bool IsInActorBlock(std::int32_t viewId, std::int32_t actor) {
  return actor > 0 && viewId % kViewIdsPerActor != 0 && ActorOfViewId(viewId) == actor;
}
constexpr std::int32_t MakeViewId(std::int32_t actor, std::int32_t n) { return actor * kViewIdsPerActor + n; }

}  // namespace hw::net

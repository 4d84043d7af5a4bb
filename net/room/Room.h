#pragma once
// The state of one room: its options and properties, players and master,
// networked objects and their owners, scene-view state and the event cache.
// Room answers questions and applies changes; deciding who may do what and
// telling the clients is RoomServer's job.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/protocol/Messages.h"
#include "net/room/EventCache.h"
#include "net/transport/ServerTransport.h"

namespace hw::net {

struct RoomPlayer {
  std::int32_t actor = 0;
  ConnectionId connection = 0;  ///< 0 while inactive.
  std::string userId;
  std::string nickname;
  Hashtable properties;
  std::set<std::string> masterOnlyKeys;  ///< Of `properties`: written by the master alone.
  bool inactive = false;
  double inactiveSince = 0.0;
};

/// One instantiated object: its views, owner and how it was made. The
/// instantiation is kept encoded (what a later joiner is sent), not decoded:
/// a decoded message costs many times its bytes.
struct NetworkedObject {
  std::vector<std::int32_t> viewIds;  ///< Root view first.
  std::int32_t creator = 0;
  std::int32_t ownerActor = 0;
  std::vector<std::uint8_t> instantiation;  ///< Encoded Instantiate, sender stamped; owner stamped on replay.
  std::int32_t rootViewId() const { return viewIds.front(); }
  std::int32_t owner() const { return ownerActor; }
  std::size_t bytes() const { return BytesFor(instantiation.size(), viewIds.size()); }
  static std::size_t BytesFor(std::size_t encodedBytes, std::size_t views) {
    return encodedBytes + views * sizeof(std::int32_t) + sizeof(NetworkedObject);
  }
};

class Room {
 public:
  /// `serverCacheBytes`: the server's count of cached bytes over all rooms, kept by this room's cache.
  Room(std::string name, RoomOptions options, std::uint64_t creationOrder, double now,
       std::size_t* serverCacheBytes = nullptr);

  const std::string& name() const { return name_; }
  RoomOptions& options() { return options_; }
  const RoomOptions& options() const { return options_; }
  std::uint64_t creationOrder() const { return creationOrder_; }

  // ---- Players ----
  /// Seats a player under the next actor number. Once every number has been
  /// handed out, a number whose seat is gone and which owns no object, view
  /// id or cached call is given again; null when there is none.
  RoomPlayer* AddPlayer(ConnectionId connection, std::string userId, std::string nickname, Hashtable properties);
  void RemovePlayer(std::int32_t actor);
  /// For tests: as if this many actor numbers had been handed out already.
  void SkipActorNumbersForTest(std::int32_t next) { nextActor_ = next; }
  RoomPlayer* FindPlayer(std::int32_t actor);
  const RoomPlayer* FindPlayer(std::int32_t actor) const;
  RoomPlayer* FindByUser(std::string_view userId);
  RoomPlayer* FindByConnection(ConnectionId connection);
  std::vector<RoomPlayer*> InactivePlayers();
  int activeCount() const;
  /// Active and inactive: an inactive player keeps its seat.
  int seatedCount() const { return static_cast<int>(players_.size()); }
  bool isFull() const { return seatedCount() >= options_.maxPlayers; }
  /// Connections of the active players, in actor order, without `exceptActor`'s.
  std::vector<ConnectionId> ActiveConnections(std::int32_t exceptActor = -1) const;

  std::int32_t masterActor() const { return master_; }
  void SetMaster(std::int32_t actor) { master_ = actor; }
  /// The lowest active actor, 0 when nobody is active.
  std::int32_t LowestActiveActor() const;

  // ---- Views ----
  NetworkedObject* FindObject(std::int32_t anyViewId);
  bool IsViewIdInUse(std::int32_t viewId) const { return viewToRoot_.count(viewId) != 0; }
  /// A live instantiated view, or a scene view of the level that was not destroyed.
  bool IsKnownView(std::int32_t viewId) const;
  /// Owner actor; 0 for the room.
  std::int32_t OwnerOf(std::int32_t viewId) const;
  /// Who acts for the view: its owner, or the master for room-owned views.
  std::int32_t ControllerOf(std::int32_t viewId) const;
  /// `encoded` is the stamped message as forwarded.
  void AddObject(const InstantiateMsg& instantiation, std::vector<std::uint8_t> encoded);
  /// Removes the object and every cached entry about its views; returns its view ids.
  std::vector<std::int32_t> RemoveObject(std::int32_t rootViewId);
  void SetOwner(std::int32_t viewId, std::int32_t owner);
  /// Root view ids of objects owned by `actor`, in view id order.
  std::vector<std::int32_t> ObjectsOwnedBy(std::int32_t actor) const;
  /// Scene views owned by `actor`.
  std::vector<std::int32_t> SceneViewsOwnedBy(std::int32_t actor) const;
  int objectCount() const { return static_cast<int>(objects_.size()); }
  std::size_t sceneViewOwnerCount() const { return sceneViewOwners_.size(); }
  void DestroySceneView(std::int32_t viewId, std::int32_t sender, std::vector<std::uint8_t> destroyedBytes);

  // ---- Level ----
  const std::string& levelName() const { return levelName_; }
  /// A different level drops what belonged to the old one's scene views.
  void SetLevel(const std::string& levelName);

  EventCache& cache() { return cache_; }
  const EventCache& cache() const { return cache_; }

  /// Custom property keys that only the master may write, once the master marked them so.
  std::set<std::string>& masterOnlyKeys() { return masterOnlyKeys_; }

  /// Since when no player is active; empty while someone is.
  std::optional<double> emptySince() const { return emptySince_; }
  void UpdateEmptySince(double now);

  /// What is inconsistent inside the room (master, owners, view index, cache); empty when all holds.
  std::vector<std::string> CheckConsistency() const;

  RoomSnapshot Snapshot() const;
  RoomListEntry ListEntry() const;
  /// The custom properties that the lobby shows.
  Hashtable LobbyProperties() const;

 private:
  std::string name_;
  RoomOptions options_;
  std::uint64_t creationOrder_;
  std::map<std::int32_t, RoomPlayer> players_;
  std::int32_t nextActor_ = 1;
  std::set<std::int32_t> releasedActors_;  ///< Numbers of seats that are gone, for reuse once all are used.
  std::int32_t master_ = 0;
  std::map<std::int32_t, NetworkedObject> objects_;  ///< By root view id.
  std::unordered_map<std::int32_t, std::int32_t> viewToRoot_;
  std::map<std::int32_t, std::int32_t> sceneViewOwners_;  ///< Scene views owned by an actor.
  std::set<std::int32_t> destroyedSceneViews_;
  std::string levelName_;
  std::int32_t ReusableActor() const;
  EventCache cache_;
  std::set<std::string> masterOnlyKeys_;
  std::optional<double> emptySince_;
};

}  // namespace hw::net

/*
 * Holds a room's seats, objects, scene-view owners and replay cache, and keeps them in step when
 * one changes. Objects are stored by root view id, with an index from each view id to its root;
 * scene views have no object, only an owner entry and a destroyed mark. Adding or removing an
 * object also updates the index and the cache. Removing a player touches the seat alone, so the
 * caller first settles what that actor owned.
 */
#include "net/room/Room.h"

#include <algorithm>

#include "net/protocol/ViewIds.h"

namespace hw::net {

// A new room has no players, so it counts as empty from `now` until UpdateEmptySince sees an
// active one.
Room::Room(std::string name, RoomOptions options, std::uint64_t creationOrder, double now,
           std::size_t* serverCacheBytes)
    : name_(std::move(name)),
      options_(std::move(options)),
      creationOrder_(creationOrder),
      cache_(serverCacheBytes),
      emptySince_(now) {}

// Players sit in a std::map, so the returned pointer stays valid until that seat is removed. On
// null nothing in the room has changed.
RoomPlayer* Room::AddPlayer(ConnectionId connection, std::string userId, std::string nickname,
                            Hashtable properties) {
  std::int32_t actor = 0;
  if (nextActor_ <= kMaxActorNumber) {
    actor = nextActor_++;
  } else {
    actor = ReusableActor();
    if (actor == 0) return nullptr;
    releasedActors_.erase(actor);
  }
  RoomPlayer& p = players_[actor];
  p.actor = actor;
  p.connection = connection;
  p.userId = std::move(userId);
  p.nickname = std::move(nickname);
  p.properties = std::move(properties);
  return &p;
}

void Room::RemovePlayer(std::int32_t actor) {
  // Released only if there was a seat, so a number that was never given out cannot enter the reuse
  // set.
  if (players_.erase(actor)) releasedActors_.insert(actor);
}

// Tries the lowest number first. With 2 and 5 released and an object left in the block of 2, it
// goes on to 5 and returns that if its block is empty and no cached call names it. Reusing 2 would
// let new view ids collide with the old ones.
std::int32_t Room::ReusableActor() const {
  for (std::int32_t actor : releasedActors_) {
    // Room objects made by a leaver keep view ids of its block; its buffered calls name it as sender.
    auto inBlock = objects_.lower_bound(MakeViewId(actor, 0));
    const bool blockInUse = inBlock != objects_.end() && ActorOfViewId(inBlock->first) == actor;
    if (!blockInUse && !cache_.HasCallsFrom(actor)) return actor;
  }
  return 0;
}

RoomPlayer* Room::FindPlayer(std::int32_t actor) {
  auto it = players_.find(actor);
  return it == players_.end() ? nullptr : &it->second;
}

const RoomPlayer* Room::FindPlayer(std::int32_t actor) const {
  auto it = players_.find(actor);
  return it == players_.end() ? nullptr : &it->second;
}

// Finds inactive seats too, which is how a rejoining user gets its seat back.
RoomPlayer* Room::FindByUser(std::string_view userId) {
  for (auto& [actor, p] : players_) {
    if (p.userId == userId) return &p;
  }
  return nullptr;
}

RoomPlayer* Room::FindByConnection(ConnectionId connection) {
  for (auto& [actor, p] : players_) {
    if (!p.inactive && p.connection == connection) return &p;
  }
  return nullptr;
}

std::vector<RoomPlayer*> Room::InactivePlayers() {
  std::vector<RoomPlayer*> out;
  for (auto& [actor, p] : players_) {
    if (p.inactive) out.push_back(&p);
  }
  return out;
}

int Room::activeCount() const {
  return static_cast<int>(std::count_if(players_.begin(), players_.end(), [](const auto& e) { return !e.second.inactive; }));
}

std::vector<ConnectionId> Room::ActiveConnections(std::int32_t exceptActor) const {
  std::vector<ConnectionId> out;
  out.reserve(players_.size());
  for (const auto& [actor, p] : players_) {
    if (!p.inactive && actor != exceptActor) out.push_back(p.connection);
  }
  return out;
}

// The map is ordered by actor, so the first active seat is the lowest.
std::int32_t Room::LowestActiveActor() const {
  for (const auto& [actor, p] : players_) {
    if (!p.inactive) return actor;
  }
  return 0;
}

NetworkedObject* Room::FindObject(std::int32_t anyViewId) {
  auto root = viewToRoot_.find(anyViewId);
  if (root == viewToRoot_.end()) return nullptr;
  auto it = objects_.find(root->second);
  return it == objects_.end() ? nullptr : &it->second;
}

bool Room::IsKnownView(std::int32_t viewId) const {
  // The room keeps no list of scene view ids; one counts as known until it is destroyed.
  if (IsSceneViewId(viewId)) return destroyedSceneViews_.count(viewId) == 0;
  return viewToRoot_.count(viewId) != 0;
}

// A view that is not indexed counts as room-owned, so ControllerOf answers with the master for it.
std::int32_t Room::OwnerOf(std::int32_t viewId) const {
  if (IsSceneViewId(viewId)) {
    auto it = sceneViewOwners_.find(viewId);
    return it == sceneViewOwners_.end() ? kRoomActor : it->second;
  }
  auto root = viewToRoot_.find(viewId);
  if (root == viewToRoot_.end()) return kRoomActor;
  return objects_.at(root->second).owner();
}

// With master 3, a view owned by 5 gives 5 and a room-owned one gives 3. A room-owned view gives 0
// while there is no master.
std::int32_t Room::ControllerOf(std::int32_t viewId) const {
  const std::int32_t owner = OwnerOf(viewId);
  return owner == kRoomActor ? master_ : owner;
}

// `instantiation.viewIds` must not be empty; its first id becomes the root.
void Room::AddObject(const InstantiateMsg& instantiation, std::vector<std::uint8_t> encoded) {
  const std::int32_t root = instantiation.viewIds.front();
  for (std::int32_t id : instantiation.viewIds) viewToRoot_[id] = root;
  NetworkedObject object{instantiation.viewIds, instantiation.sender, instantiation.owner, std::move(encoded)};
  // The entry holds no bytes of its own, so the object's size is passed as extra. It is measured
  // here because the next line moves the object away.
  cache_.Add({CachedEvent::Kind::Instantiate, root, instantiation.sender, {}}, object.bytes());
  objects_[root] = std::move(object);
}

// Takes a root id only; a child view's id finds nothing and returns an empty list.
std::vector<std::int32_t> Room::RemoveObject(std::int32_t rootViewId) {
  auto it = objects_.find(rootViewId);
  if (it == objects_.end()) return {};
  std::vector<std::int32_t> ids = std::move(it->second.viewIds);
  for (std::int32_t id : ids) viewToRoot_.erase(id);
  objects_.erase(it);
  // Every id is passed, not just the root, because buffered calls may be filed under a child view.
  cache_.RemoveViews(ids);
  return ids;
}

void Room::SetOwner(std::int32_t viewId, std::int32_t owner) {
  if (IsSceneViewId(viewId)) {
    // Room ownership of a scene view is the absence of an entry. A stored 0 would be reported by
    // CheckConsistency as an owner without a seat.
    if (owner == kRoomActor) {
      sceneViewOwners_.erase(viewId);
    } else {
      sceneViewOwners_[viewId] = owner;
    }
    return;
  }
  if (NetworkedObject* o = FindObject(viewId)) o->ownerActor = owner;
}

std::vector<std::int32_t> Room::ObjectsOwnedBy(std::int32_t actor) const {
  std::vector<std::int32_t> out;
  for (const auto& [root, o] : objects_) {
    if (o.owner() == actor) out.push_back(root);
  }
  return out;
}

std::vector<std::int32_t> Room::SceneViewsOwnedBy(std::int32_t actor) const {
  std::vector<std::int32_t> out;
  for (const auto& [viewId, owner] : sceneViewOwners_) {
    if (owner == actor) out.push_back(viewId);
  }
  return out;
}

void Room::DestroySceneView(std::int32_t viewId, std::int32_t sender, std::vector<std::uint8_t> destroyedBytes) {
  const std::int32_t ids[] = {viewId};
  // Old entries go first; done after the Add, this would erase the destruction record as well.
  cache_.RemoveViews(ids);
  sceneViewOwners_.erase(viewId);
  destroyedSceneViews_.insert(viewId);
  cache_.Add({CachedEvent::Kind::SceneViewDestroyed, viewId, sender, std::move(destroyedBytes)});
}

void Room::SetLevel(const std::string& levelName) {
  // Setting the same level again keeps its destroyed scene views destroyed.
  if (levelName == levelName_) return;
  levelName_ = levelName;
  cache_.RemoveSceneViews();
  sceneViewOwners_.clear();
  destroyedSceneViews_.clear();
}

void Room::UpdateEmptySince(double now) {
  // The first empty time is kept: empty since 100 and called again at 130, it stays 100.
  if (activeCount() > 0) {
    emptySince_.reset();
  } else if (!emptySince_) {
    emptySince_ = now;
  }
}

std::vector<std::string> Room::CheckConsistency() const {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& what) { problems.push_back("room " + name_ + ": " + what); };
  const std::int32_t lowestActive = LowestActiveActor();
  // There must be no master exactly when nobody is active.
  if ((master_ == 0) != (lowestActive == 0)) problem("master " + std::to_string(master_) + " while lowest active is " + std::to_string(lowestActive));
  if (master_ != 0) {
    const RoomPlayer* m = FindPlayer(master_);
    if (!m || m->inactive) problem("master " + std::to_string(master_) + " is not an active player");
  }
  if (seatedCount() > options_.maxPlayers) problem("more seats than max players");
  std::size_t views = 0;
  for (const auto& [root, o] : objects_) {
    if (o.viewIds.empty() || o.viewIds.front() != root) problem("object " + std::to_string(root) + " has another root");
    if (o.ownerActor != 0 && !FindPlayer(o.ownerActor)) problem("object " + std::to_string(root) + " owned by a gone actor");
    for (std::int32_t id : o.viewIds) {
      auto it = viewToRoot_.find(id);
      if (it == viewToRoot_.end() || it->second != root) problem("view " + std::to_string(id) + " not indexed to its object");
      if (!IsInActorBlock(id, o.creator)) problem("view " + std::to_string(id) + " outside its creator's block");
    }
    views += o.viewIds.size();
  }
  // The loop looked up each object's views in the index, so a different total points to index
  // entries without an object.
  if (views != viewToRoot_.size()) problem("the view index holds views of no object");
  for (const auto& [viewId, owner] : sceneViewOwners_) {
    if (!FindPlayer(owner)) problem("scene view " + std::to_string(viewId) + " owned by a gone actor");
  }
  std::size_t instantiations = 0;
  cache_.ForEach([&](const CachedEvent& e) {
    if (e.kind == CachedEvent::Kind::Instantiate) {
      ++instantiations;
      if (!objects_.count(e.viewId)) problem("cached instantiation of a gone object");
    }
  });
  if (instantiations != objects_.size()) problem("objects and cached instantiations differ");
  for (const auto& [actor, p] : players_) {
    if (p.actor != actor) problem("seat " + std::to_string(actor) + " holds actor " + std::to_string(p.actor));
    if (p.inactive != (p.connection == 0)) problem("actor " + std::to_string(actor) + " inactive but connected, or the reverse");
  }
  return problems;
}

// Inactive players are included, since they still hold seats.
RoomSnapshot Room::Snapshot() const {
  RoomSnapshot s;
  s.name = name_;
  s.options = options_;
  s.masterActor = master_;
  s.levelName = levelName_;
  for (const auto& [actor, p] : players_) {
    s.players.push_back(PlayerInfo{actor, p.nickname, p.userId, p.properties, p.inactive});
  }
  s.sceneViewOwners.assign(sceneViewOwners_.begin(), sceneViewOwners_.end());
  return s;
}

Hashtable Room::LobbyProperties() const {
  Hashtable out;
  // A listed key with no custom property is left out rather than sent as null.
  for (const std::string& key : options_.lobbyProperties) {
    auto it = options_.customProperties.find(key);
    if (it != options_.customProperties.end()) out.emplace(key, it->second);
  }
  return out;
}

RoomListEntry Room::ListEntry() const {
  // Shows active players, while isFull counts seats: with 3 active and 1 inactive of 4, the list
  // says 3 although the room is full.
  return RoomListEntry{name_, static_cast<std::uint8_t>(activeCount()), options_.maxPlayers, options_.isOpen,
                       LobbyProperties()};
}

}  // namespace hw::net

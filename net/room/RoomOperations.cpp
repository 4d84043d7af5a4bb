// What players do inside a room: properties, objects, ownership, calls, streams, levels.
#include <algorithm>
#include <set>

#include "net/protocol/ViewIds.h"
#include "net/room/RoomServerImpl.h"

namespace hw::net {
namespace {

std::string ViewText(std::int32_t viewId) { return "view " + std::to_string(viewId); }

bool IsBuffered(RpcTarget t) { return t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered; }

/// The first key of `written` that `masterOnly` holds, or null.
const std::string* MasterOnlyKeyIn(const Hashtable& written, const std::set<std::string>& masterOnly) {
  for (const auto& [key, value] : written) {
    if (masterOnly.count(key)) return &key;
  }
  return nullptr;
}

bool TemplateAllowed(const ApplicationSettings* app, const std::string& name) {
  if (!app || app->templates.empty()) return true;
  return std::find(app->templates.begin(), app->templates.end(), name) != app->templates.end();
}

}  // namespace

// Refuse may end in a kick that forgets the connection, so on false a caller must return at once
// and not touch `c` again.
bool RoomServer::Impl::InRoom(ClientConnection& c, MessageKind request) {
  if (c.room) return true;
  Refuse(c, request, ErrorCode::NotInRoom, "not in a room");
  return false;
}

// On null the refusal has already been sent, so the caller just returns; otherwise the view is
// known to exist in the room.
Room* RoomServer::Impl::RoomWithView(ClientConnection& c, MessageKind request, std::int32_t viewId) {
  if (!InRoom(c, request)) return nullptr;
  if (c.room->IsKnownView(viewId)) return c.room;
  Refuse(c, request, ErrorCode::UnknownView, ViewText(viewId) + " does not exist");
  return nullptr;
}

// ------------------------------------------------------------------ properties

void RoomServer::Impl::OnSetRoomProperties(ClientConnection& c, SetRoomPropertiesMsg& m) {
  const MessageKind request = MessageKind::SetRoomProperties;
  if (!InRoom(c, request)) return;
  Room& room = *c.room;
  // The relay alone knows who wrote a property and holds the copy that later
  // joiners and a new master start from, so the master's own keys are kept
  // here rather than checked by every client against a sender it may not know.
  const bool fromMaster = c.actor == room.masterActor();
  if (m.masterOnly && !fromMaster) {
    return Refuse(c, request, ErrorCode::NotAllowed, "only the master makes room properties its own");
  }
  // The whole write is refused if it touches even one key the master has claimed; the master
  // itself skips this test.
  if (const std::string* key = fromMaster ? nullptr : MasterOnlyKeyIn(m.properties, room.masterOnlyKeys())) {
    return Refuse(c, request, ErrorCode::NotAllowed, "room property \"" + *key + "\" is the master's to write");
  }
  Hashtable& props = room.options().customProperties;
  // Compare and set: the write goes ahead only while the current values match what the sender
  // expected. Of two players acting on the same old value, the second is refused once the first
  // has changed it.
  if (!MatchesProperties(props, m.expected)) {
    return Refuse(c, request, ErrorCode::PropertyCheckFailed, "room properties differ from the expected values");
  }
  // The merge runs on a copy, so a result over the size limit leaves the room as it was.
  Hashtable updated = props;
  MergeProperties(updated, m.properties);
  if (EncodedSize(updated) > kMaxPropertiesBytes) return Refuse(c, request, ErrorCode::PropertiesTooLarge, "room properties are too large");
  const Hashtable lobbyBefore = room.LobbyProperties();
  // LobbyProperties reads the room's own options, so the new set has to be in place before its
  // lobby part can be measured. `updated` holds the old set meanwhile, and a second swap puts it
  // back on refusal.
  std::swap(props, updated);
  if (EncodedSize(room.LobbyProperties()) > kMaxLobbyPropertiesBytes) {
    std::swap(props, updated);
    return Refuse(c, request, ErrorCode::PropertiesTooLarge, "lobby-visible properties are too large");
  }
  // A change to properties the lobby does not show causes no new room list.
  if (!(room.LobbyProperties() == lobbyBefore)) MarkLobbyDirty(c.partition);
  // The index files rooms by property value, so it is updated once the new values are in place.
  c.partition->joinable.Update(room);
  // Keys are claimed only after every check has passed, and before the broadcast below moves the
  // properties out of the message.
  if (m.masterOnly) {
    for (const auto& [key, value] : m.properties) room.masterOnlyKeys().insert(key);
  }
  Broadcast(room, RoomPropertiesChangedMsg{c.actor, std::move(m.properties)});
}

void RoomServer::Impl::OnSetPlayerProperties(ClientConnection& c, SetPlayerPropertiesMsg& m) {
  const MessageKind request = MessageKind::SetPlayerProperties;
  if (!InRoom(c, request)) return;
  Room& room = *c.room;
  RoomPlayer* target = room.FindPlayer(m.actorNumber);
  if (!target) return Refuse(c, request, ErrorCode::UnknownPlayer, "no actor " + std::to_string(m.actorNumber));
  const bool fromMaster = c.actor == room.masterActor();
  if (m.actorNumber != c.actor && !fromMaster) {
    return Refuse(c, request, ErrorCode::NotAllowed, "only the master sets another player's properties");
  }
  if (m.masterOnly && !fromMaster) {
    return Refuse(c, request, ErrorCode::NotAllowed, "only the master makes player properties its own");
  }
  if (const std::string* key = fromMaster ? nullptr : MasterOnlyKeyIn(m.properties, target->masterOnlyKeys)) {
    return Refuse(c, request, ErrorCode::NotAllowed, "player property \"" + *key + "\" is the master's to write");
  }
  if (!MatchesProperties(target->properties, m.expected)) {
    return Refuse(c, request, ErrorCode::PropertyCheckFailed, "player properties differ from the expected values");
  }
  Hashtable updated = target->properties;
  MergeProperties(updated, m.properties);
  if (EncodedSize(updated) > kMaxPropertiesBytes) return Refuse(c, request, ErrorCode::PropertiesTooLarge, "player properties are too large");
  // Player properties feed neither the lobby nor the random-join index, so a plain replacement is
  // enough here.
  target->properties = std::move(updated);
  if (m.masterOnly) {
    for (const auto& [key, value] : m.properties) target->masterOnlyKeys.insert(key);
  }
  Broadcast(room, PlayerPropertiesChangedMsg{c.actor, m.actorNumber, std::move(m.properties)});
}

void RoomServer::Impl::OnSetNickname(ClientConnection& c, SetNicknameMsg& m) {
  // The name is kept on the connection even outside a room. Inside one, the seat gets its copy
  // before the last line moves the text out of the message.
  c.nickname = m.nickname;
  if (!c.room) return;
  if (RoomPlayer* p = c.room->FindPlayer(c.actor)) p->nickname = m.nickname;
  Broadcast(*c.room, NicknameChangedMsg{c.actor, std::move(m.nickname)});
}

void RoomServer::Impl::OnSetRoomFlags(ClientConnection& c, const SetRoomFlagsMsg& m) {
  const MessageKind request = MessageKind::SetRoomFlags;
  if (!InRoom(c, request)) return;
  Room& room = *c.room;
  if (c.actor != room.masterActor()) return Refuse(c, request, ErrorCode::NotAllowed, "only the master opens or hides the room");
  // A flag the message leaves unset keeps its value. The broadcast carries both flags as they now
  // stand.
  if (m.isOpen) room.options().isOpen = *m.isOpen;
  if (m.isVisible) room.options().isVisible = *m.isVisible;
  RoomChanged(c.partition, room);
  Broadcast(room, RoomFlagsChangedMsg{room.options().isOpen, room.options().isVisible});
}

// ------------------------------------------------------------------ objects

void RoomServer::Impl::OnInstantiate(ClientConnection& c, InstantiateMsg& m) {
  const MessageKind request = MessageKind::Instantiate;
  if (!InRoom(c, request)) return;
  Room& room = *c.room;
  if (!TemplateAllowed(c.partition->application, m.templateName)) {
    return Refuse(c, request, ErrorCode::TemplateNotAllowed, "template \"" + m.templateName + "\" is not registered");
  }
  if (m.roomObject && c.actor != room.masterActor()) {
    return Refuse(c, request, ErrorCode::NotAllowed, "only the master creates room objects");
  }
  if (m.viewIds.empty()) return Refuse(c, request, ErrorCode::ViewIdRefused, "an object needs at least one view id");
  std::set<std::int32_t> seen;
  // Each id must lie in the sender's own block, be unused in the room and appear once in the
  // message: if an id is listed twice, its second insert into `seen` fails and the object is
  // refused.
  for (std::int32_t id : m.viewIds) {
    if (!IsInActorBlock(id, c.actor) || room.IsViewIdInUse(id) || !seen.insert(id).second) {
      return Refuse(c, request, ErrorCode::ViewIdRefused, ViewText(id) + " is not free in actor " + std::to_string(c.actor) + "'s block");
    }
  }
  if (room.objectCount() >= config.limits.maxObjectsPerRoom) {
    return Refuse(c, request, ErrorCode::NotAllowed,
                  "the room holds its most objects (" + std::to_string(config.limits.maxObjectsPerRoom) + ")");
  }
  // Sender and owner come from the connection, replacing whatever the client wrote. They are set
  // before encoding so that the stored and the relayed bytes carry them.
  m.sender = c.actor;
  m.owner = m.roomObject ? kRoomActor : c.actor;
  EncodeInto(m, scratch);
  // The cost covers the encoded message and its view ids, and is checked before AddObject so that
  // a refused object leaves nothing behind in the room.
  const std::size_t cost = EventCache::CostOf(NetworkedObject::BytesFor(scratch.size(), m.viewIds.size()));
  if (std::string full = CacheRoomFor(room, cost); !full.empty()) return Refuse(c, request, ErrorCode::NotAllowed, full);
  room.AddObject(m, scratch);
  // `scratch` still holds the encoded message; no other message may be sent in between, since Send
  // encodes into the same buffer. The creator gets no copy.
  SendToMany(room.ActiveConnections(c.actor), scratch);
}

// Returns an empty string when one more entry of `cost` bytes fits, otherwise the reason for
// refusing it. It reserves nothing; adding the entry is up to the caller. With a byte limit of
// 1000 and 900 held, a cost of 100 passes and 101 does not, while the entry count refuses as soon
// as its limit is reached.
std::string RoomServer::Impl::CacheRoomFor(const Room& room, std::size_t cost) const {
  const auto& l = config.limits;
  if (static_cast<int>(room.cache().size()) >= l.maxCachedEventsPerRoom) {
    return "the room's cache holds its most entries (" + std::to_string(l.maxCachedEventsPerRoom) + ")";
  }
  if (room.cache().bytes() + cost > l.maxCachedBytesPerRoom) {
    return "the room's cache holds its most bytes (" + std::to_string(l.maxCachedBytesPerRoom) + ")";
  }
  if (cachedBytes + cost > l.maxCachedBytesTotal) {
    return "the server's cache holds its most bytes (" + std::to_string(l.maxCachedBytesTotal) + ")";
  }
  return {};
}

void RoomServer::Impl::DestroyObject(Room& room, std::int32_t rootViewId, std::int32_t sender, std::int32_t exceptActor) {
  room.RemoveObject(rootViewId);
  Broadcast(room, DestroyedMsg{rootViewId, sender}, exceptActor);
}

void RoomServer::Impl::OnDestroy(ClientConnection& c, const DestroyMsg& m) {
  const MessageKind request = MessageKind::Destroy;
  Room* found = RoomWithView(c, request, m.viewId);
  if (!found) return;
  Room& room = *found;
  const std::int32_t controller = room.ControllerOf(m.viewId);
  if (c.actor != controller && c.actor != room.masterActor()) {
    return Refuse(c, request, ErrorCode::NotAllowed,
                  ViewText(m.viewId) + " belongs to actor " + std::to_string(room.OwnerOf(m.viewId)));
  }
  if (IsSceneViewId(m.viewId)) {
    const DestroyedMsg destroyed{m.viewId, c.actor};
    // The encoded bytes give the cost and are then handed to the room. The check has to come
    // before DestroySceneView, so that a full cache leaves the view standing.
    auto bytes = Encode(destroyed);
    // Each destroyed scene view is remembered for later joiners, so it counts against the cache.
    if (std::string full = CacheRoomFor(room, EventCache::CostOf(bytes.size())); !full.empty()) {
      return Refuse(c, request, ErrorCode::NotAllowed, full);
    }
    room.DestroySceneView(m.viewId, c.actor, std::move(bytes));
    Broadcast(room, destroyed, c.actor);
    return;
  }
  // Any view of an object may be named, but the object goes as a whole, under its root id. This
  // relies on a known view that is not a scene view belonging to an object.
  DestroyObject(room, room.FindObject(m.viewId)->rootViewId(), c.actor, c.actor);
}

// ------------------------------------------------------------------ ownership

void RoomServer::Impl::OnRequestOwnership(ClientConnection& c, const RequestOwnershipMsg& m) {
  Room* found = RoomWithView(c, MessageKind::RequestOwnership, m.viewId);
  if (!found) return;
  Room& room = *found;
  const std::int32_t owner = room.OwnerOf(m.viewId);
  const RoomPlayer* ownerPlayer = room.FindPlayer(owner);
  // An owner that is away cannot answer; the master decides for it.
  const std::int32_t decider = ownerPlayer && !ownerPlayer->inactive ? owner : room.masterActor();
  const RoomPlayer* target = room.FindPlayer(decider);
  // With nobody present to decide, the request is dropped without an answer to the asker.
  if (!target || target->inactive) return;
  // If actor 3 owns the view but is away and actor 1 is master, actor 1 is asked and the message
  // still names 3 as owner.
  Send(target->connection, OwnershipRequestedMsg{m.viewId, c.actor, owner});
}

void RoomServer::Impl::OnTransferOwnership(ClientConnection& c, const TransferOwnershipMsg& m) {
  const MessageKind request = MessageKind::TransferOwnership;
  Room* found = RoomWithView(c, request, m.viewId);
  if (!found) return;
  Room& room = *found;
  const std::int32_t owner = room.OwnerOf(m.viewId);
  if (c.actor != room.ControllerOf(m.viewId) && c.actor != room.masterActor()) {
    return Refuse(c, request, ErrorCode::NotAllowed, ViewText(m.viewId) + " belongs to actor " + std::to_string(owner));
  }
  // Handing a view back to the room needs no seat to check; a player must be seated and present to
  // receive one.
  if (m.newOwner != kRoomActor) {
    const RoomPlayer* next = room.FindPlayer(m.newOwner);
    if (!next || next->inactive) return Refuse(c, request, ErrorCode::UnknownPlayer, "no active actor " + std::to_string(m.newOwner));
  }
  // Only a scene view passing from the room to a player adds to the count of owners. Moving it
  // from actor 2 to actor 3, or back to the room, is allowed even at the limit.
  if (IsSceneViewId(m.viewId) && m.newOwner != kRoomActor && owner == kRoomActor &&
      room.sceneViewOwnerCount() >= kMaxSceneViewOwners) {
    return Refuse(c, request, ErrorCode::NotAllowed, "too many scene views have owners");
  }
  // `owner` was read before this call, so the broadcast can name the previous owner beside the new
  // one.
  room.SetOwner(m.viewId, m.newOwner);
  Broadcast(room, OwnershipChangedMsg{m.viewId, m.newOwner, owner});
}

// ------------------------------------------------------------------ calls and streams

void RoomServer::Impl::OnRpc(ClientConnection& c, RpcMsg& m) {
  const MessageKind request = MessageKind::Rpc;
  if (!InRoom(c, request)) return;
  Room& room = *c.room;
  if (!room.IsKnownView(m.viewId)) {
    return Refuse(c, request, ErrorCode::UnknownView, m.method + " on " + ViewText(m.viewId) + ", which does not exist");
  }
  m.sender = c.actor;
  if (m.target == RpcTarget::Player) {
    const RoomPlayer* to = room.FindPlayer(m.targetActor);
    if (!to || to->inactive) return Refuse(c, request, ErrorCode::UnknownPlayer, "no active actor " + std::to_string(m.targetActor));
    // A call addressed to its own sender is dropped without a refusal.
    if (to->actor == c.actor) return;
    Send(to->connection, m);
    return;
  }
  if (m.target == RpcTarget::MasterClient) {
    // A client that is master already runs such a call itself and never sends
    // it: one that arrives from the master was sent before the sender learnt
    // of its own promotion, so it goes back to it, the master it was meant for.
    const RoomPlayer* master = room.FindPlayer(room.masterActor());
    if (master) Send(master->connection, m);
    return;
  }
  EncodeInto(m, scratch);
  // The cache is checked before anyone gets the call. A full one refuses it whole, so that players
  // in the room do not run a buffered call that later joiners would miss.
  if (IsBuffered(m.target)) {
    if (std::string full = CacheRoomFor(room, EventCache::CostOf(scratch.size())); !full.empty()) {
      return Refuse(c, request, ErrorCode::NotAllowed, full);
    }
  }
  // -1 leaves nobody out, so an AllViaServer call comes back to its sender too; for the other
  // targets the sender gets no copy.
  const std::int32_t except = m.target == RpcTarget::AllViaServer ? -1 : c.actor;
  SendToMany(room.ActiveConnections(except), scratch);
  // SendToMany does not encode anything, so `scratch` is still the encoded call.
  if (IsBuffered(m.target)) room.cache().Add({CachedEvent::Kind::Rpc, m.viewId, c.actor, scratch});
}

void RoomServer::Impl::OnViewStream(ClientConnection& c, ViewStreamMsg& m, Delivery delivery) {
  if (!c.room) return;  // streams race with leaving; nothing to tell
  Room& room = *c.room;
  // Ownership may just have moved: what the sender no longer controls is dropped quietly.
  std::erase_if(m.entries, [&](const ViewStreamEntry& e) {
    return !room.IsKnownView(e.viewId) || room.ControllerOf(e.viewId) != c.actor;
  });
  // Entries are judged one by one, so a stream keeps the views its sender still controls; nothing
  // is sent only when none is left.
  if (m.entries.empty()) return;
  m.sender = c.actor;
  Broadcast(room, m, c.actor, delivery);
}

void RoomServer::Impl::OnLoadLevel(ClientConnection& c, LoadLevelMsg& m) {
  const MessageKind request = MessageKind::LoadLevel;
  if (!InRoom(c, request)) return;
  Room& room = *c.room;
  if (c.actor != room.masterActor()) return Refuse(c, request, ErrorCode::NotAllowed, "only the master loads levels");
  room.SetLevel(m.levelName);
  m.sender = c.actor;
  log.Info("room " + room.name() + " loads level " + m.levelName);
  Broadcast(room, m, c.actor);
}

}  // namespace hw::net

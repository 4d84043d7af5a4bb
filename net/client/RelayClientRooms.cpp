// The relay client's lobby, rooms, players, properties and level loads.
#include <algorithm>

#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

// Stands in for an empty room name in EnterOfflineRoom.
constexpr const char* kOfflineRoomName = "OfflineRoom";
constexpr int kOfflineActor = 1;

// The player limit travels in one byte, so it is clamped before the cast: 300 goes out as 255 and
// -1 as 0, which means no limit. A bare cast would wrap, turning 256 into 0 and so a full room
// into an unlimited one.
net::RoomOptions ToWire(const RoomOptions& o) {
  net::RoomOptions w;
  w.maxPlayers = static_cast<std::uint8_t>(std::clamp(o.MaxPlayers, 0, 255));
  w.isVisible = o.IsVisible;
  w.isOpen = o.IsOpen;
  w.customProperties = o.CustomRoomProperties;
  w.lobbyProperties = o.CustomRoomPropertiesForLobby;
  w.playerTtlMs = o.PlayerTtl;
  w.emptyRoomTtlMs = o.EmptyRoomTtl;
  w.cleanupCacheOnLeave = o.CleanupCacheOnLeave;
  return w;
}

RoomOptions FromWire(const net::RoomOptions& w) {
  RoomOptions o;
  o.MaxPlayers = w.maxPlayers;
  o.IsVisible = w.isVisible;
  o.IsOpen = w.isOpen;
  o.CustomRoomProperties = w.customProperties;
  o.CustomRoomPropertiesForLobby = w.lobbyProperties;
  o.PlayerTtl = w.playerTtlMs;
  o.EmptyRoomTtl = w.emptyRoomTtlMs;
  o.CleanupCacheOnLeave = w.cleanupCacheOnLeave;
  return o;
}

}  // namespace

// ---------------------------------------------------------------- lobby

bool RelayClient::JoinLobby() {
  if (offline_) return false;
  if (!IsConnectedAndReady() || InRoom()) {
    world_.log().Warning("Relay: JoinLobby needs a connected client outside a room.");
    return false;
  }
  return Send(net::JoinLobbyMsg{});
}

// Unlike joining, leaving does not wait for the relay: the flag drops and the callback runs before
// this returns.
bool RelayClient::LeaveLobby() {
  if (!inLobby_) return false;
  Send(net::LeaveLobbyMsg{});
  inLobby_ = false;
  Notify([](RelayCallbacks& c) { c.OnLeftLobby(); });
  return true;
}

void RelayClient::On(const net::LobbyJoinedMsg&) {
  inLobby_ = true;
  Notify([](RelayCallbacks& c) { c.OnJoinedLobby(); });
}

void RelayClient::On(const net::LobbyStatsMsg& m) {
  countOfPlayers_ = m.playersOnline;
  countOfPlayersInRooms_ = m.playersInRooms;
  countOfRooms_ = m.rooms;
  // The lobby's player count is those online but in no room: 10 online with 7 in rooms gives 3.
  const std::vector<TypedLobbyInfo> stats{TypedLobbyInfo{"", m.playersOnline - m.playersInRooms, m.rooms}};
  Notify([&](RelayCallbacks& c) { c.OnLobbyStatisticsUpdate(stats); });
}

// The room list may span several messages. The first one empties the build buffer, each appends
// its rooms, and roomList_ changes only on the last, so readers keep the previous full list until
// then. A message that is both first and last carries the whole list.
void RelayClient::On(const net::RoomListMsg& m) {
  if (m.first) roomListBuilding_.clear();
  for (const net::RoomListEntry& e : m.rooms) {
    RoomInfo info;
    info.Name = e.name;
    info.PlayerCount = e.playerCount;
    info.MaxPlayers = e.maxPlayers;
    info.IsOpen = e.isOpen;
    info.CustomProperties = e.properties;
    roomListBuilding_.push_back(std::move(info));
  }
  if (!m.last) return;
  roomList_ = std::move(roomListBuilding_);
  // A moved-from vector has no promised content, so it is emptied explicitly.
  roomListBuilding_.clear();
  Notify([this](RelayCallbacks& c) { c.OnRoomListUpdate(roomList_); });
}

// ---------------------------------------------------------------- rooms

bool RelayClient::CanStartRoomOperation(const char* operation) {
  if (InRoom()) {
    world_.log().Warning(std::string("Relay: ") + operation + " refused: already in a room.");
    return false;
  }
  if (!IsConnectedAndReady()) {
    world_.log().Warning(std::string("Relay: ") + operation + " refused: not connected and ready.");
    return false;
  }
  return true;
}

// Shared path of the create, join and rejoin calls. Offline the room is entered here, so the join
// callbacks have already run when this returns true. Online, true only means that the request was
// sent; the outcome arrives later as a JoinRoomResultMsg.
bool RelayClient::StartRoomOperation(const char* operation, const net::Message& request,
                                     const std::string& offlineRoomName, const RoomOptions& offlineOptions) {
  if (!CanStartRoomOperation(operation)) return false;
  if (offline_) {
    EnterOfflineRoom(offlineRoomName, offlineOptions);
    return true;
  }
  if (!Send(request, net::Delivery::Reliable, operation)) return false;
  // Set only after a successful send, so a failed one leaves the state as it was. The result
  // handler drops replies that arrive in any state but Joining.
  state_ = ClientState::Joining;
  return true;
}

bool RelayClient::CreateRoom(const std::string& roomName, const RoomOptions& options) {
  // The local player's properties go with the request, which is how those set outside a room reach
  // the relay.
  return StartRoomOperation("CreateRoom", net::CreateRoomMsg{roomName, ToWire(options), localPlayer_->CustomProperties()},
                            roomName, options);
}

bool RelayClient::JoinRoom(const std::string& roomName) {
  return StartRoomOperation("JoinRoom", net::JoinRoomMsg{roomName, false, localPlayer_->CustomProperties()}, roomName, {});
}

bool RelayClient::JoinOrCreateRoom(const std::string& roomName, const RoomOptions& options) {
  return StartRoomOperation("JoinOrCreateRoom",
                            net::JoinOrCreateRoomMsg{roomName, ToWire(options), localPlayer_->CustomProperties()},
                            roomName, options);
}

bool RelayClient::JoinRandomRoom(const Properties& expectedCustomRoomProperties, int expectedMaxPlayers) {
  net::JoinRandomRoomMsg m;
  m.expectedProperties = expectedCustomRoomProperties;
  m.expectedMaxPlayers = static_cast<std::uint8_t>(std::clamp(expectedMaxPlayers, 0, 255));
  m.playerProperties = localPlayer_->CustomProperties();
  return StartRoomOperation("JoinRandomRoom", m, "", {});
}

// Sends the same message as JoinRoom with its second field true. Offline there is nothing to
// return to, since leaving destroys the room.
bool RelayClient::RejoinRoom(const std::string& roomName) {
  if (offline_ || roomName.empty()) return false;
  return StartRoomOperation("RejoinRoom", net::JoinRoomMsg{roomName, true, localPlayer_->CustomProperties()}, roomName, {});
}

// Offline the whole departure happens here and becomeInactive has no effect. Online this only
// asks: room_ and its players stay until LeftRoomMsg arrives, so code running in between can still
// meet them.
bool RelayClient::LeaveRoom(bool becomeInactive) {
  if (!InRoom()) {
    world_.log().Warning("Relay: LeaveRoom ignored: not in a room.");
    return false;
  }
  if (offline_) {
    LeaveRoomLocally();
    state_ = ClientState::ConnectedToMaster;
    Notify([](RelayCallbacks& c) { c.OnLeftRoom(); });
    Notify([](RelayCallbacks& c) { c.OnConnectedToMaster(); });
    return true;
  }
  Send(net::LeaveRoomMsg{becomeInactive});
  state_ = ClientState::Leaving;
  return true;
}

// Builds the Player of a remote actor, both from the snapshot on entering and for later newcomers.
// The local player never passes through here when entering; EnterRoom reuses localPlayer_.
std::shared_ptr<Player> RelayClient::MakePlayer(const net::PlayerInfo& info) {
  auto p = std::make_shared<Player>(this, info.actorNumber, info.nickname, info.userId, false);
  p->ReplaceProperties(info.properties);
  p->SetInactive(info.isInactive);
  return p;
}

// One reply type answers every room request, so m.request picks the failure callback. Plain joins,
// rejoins and join-or-create share OnJoinRoomFailed through the default case.
void RelayClient::On(const net::JoinRoomResultMsg& m) {
  if (state_ != ClientState::Joining) return;
  if (m.code != net::ErrorCode::Ok) {
    // Restored before the callbacks, so they already see the client out of Joining.
    state_ = ClientState::ConnectedToMaster;
    const short code = static_cast<short>(m.code);
    world_.log().Warning("Relay: " + std::string(net::MessageKindName(m.request)) + " failed (" +
                         std::string(net::ErrorCodeName(m.code)) + "): " + m.message);
    switch (m.request) {
      case net::MessageKind::CreateRoom:
        Notify([&](RelayCallbacks& c) { c.OnCreateRoomFailed(code, m.message); });
        break;
      case net::MessageKind::JoinRandomRoom:
        Notify([&](RelayCallbacks& c) { c.OnJoinRandomFailed(code, m.message); });
        break;
      default:
        Notify([&](RelayCallbacks& c) { c.OnJoinRoomFailed(code, m.message); });
        break;
    }
    return;
  }
  EnterRoom(m);
}

// Turns the relay's snapshot into local state. The callbacks come last, so they see the players,
// the master and the scene view owners in place.
void RelayClient::EnterRoom(const net::JoinRoomResultMsg& m) {
  const net::RoomSnapshot& s = m.room;
  room_ = std::make_unique<Room>(this, s.name, FromWire(s.options));
  // Must precede AddPlayer, which files a player under the actor number it has at that moment.
  localPlayer_->SetActorNumber(m.localActor);
  localPlayer_->SetInactive(false);
  for (const net::PlayerInfo& info : s.players) {
    // The local entry updates the existing object instead of making a second one, so pointers to
    // localPlayer_ stay good across rooms.
    if (info.actorNumber == m.localActor) {
      localPlayer_->ReplaceProperties(info.properties);
      room_->AddPlayer(localPlayer_);
    } else {
      room_->AddPlayer(MakePlayer(info));
    }
  }
  // Covers a snapshot that does not list this client among its players.
  if (!room_->GetPlayer(m.localActor)) room_->AddPlayer(localPlayer_);
  room_->SetMasterClientId(s.masterActor);
  state_ = ClientState::Joined;
  inLobby_ = false;
  lastRoomName_ = s.name;
  nextViewNumber_ = 1;
  sceneViewOwners_.clear();
  for (const auto& [viewId, owner] : s.sceneViewOwners) sceneViewOwners_[viewId] = owner;
  // Scene views registered before the join take their owner from the table just filled. A
  // registered reference may be null, hence the check.
  for (auto& [id, ref] : views_) {
    if (NetworkView* v = ref.get(); v && v->IsSceneView()) v->SetOwnerActorNr(SceneViewOwner(id));
  }
  world_.log().Info("Relay: joined room \"" + s.name + "\" as actor " + std::to_string(m.localActor));
  // Read and cleared at once, so the request counts for one join only, even if no level is loaded.
  const bool reload = reloadLevelOnNextJoin_;
  reloadLevelOnNextJoin_ = false;
  // A level that is already active is loaded again only when a reload was requested; a different
  // one is loaded in either case.
  if (AutomaticallySyncScene && !s.levelName.empty() && (s.levelName != world_.activeSceneName() || reload)) {
    world_.LoadScene(s.levelName);
    pausedForLevelLoad_ = true;
  }
  if (m.created) Notify([](RelayCallbacks& c) { c.OnCreatedRoom(); });
  Notify([](RelayCallbacks& c) { c.OnJoinedRoom(); });
}

// Mirrors EnterRoom without a relay: the local player is the only one and the master.
// OnCreatedRoom runs even when the caller asked to join, because the room is made on the spot.
void RelayClient::EnterOfflineRoom(const std::string& roomName, const RoomOptions& options) {
  room_ = std::make_unique<Room>(this, roomName.empty() ? kOfflineRoomName : roomName, options);
  localPlayer_->SetActorNumber(kOfflineActor);
  room_->AddPlayer(localPlayer_);
  room_->SetMasterClientId(kOfflineActor);
  state_ = ClientState::Joined;
  nextViewNumber_ = 1;
  Notify([](RelayCallbacks& c) { c.OnCreatedRoom(); });
  Notify([](RelayCallbacks& c) { c.OnJoinedRoom(); });
}

// Shared cleanup of both ways out. Objects are destroyed while room_ and the actor number still
// exist. Setting state_ and running the callbacks is left to the caller.
void RelayClient::LeaveRoomLocally() {
  DestroyAllNetworkedObjects();
  room_.reset();
  sceneViewOwners_.clear();
  localPlayer_->SetActorNumber(-1);
}

// Does not require the Leaving state, so it also handles a departure this client did not ask for.
void RelayClient::On(const net::LeftRoomMsg&) {
  if (!room_) return;
  LeaveRoomLocally();
  state_ = ClientState::ConnectedToMaster;
  Notify([](RelayCallbacks& c) { c.OnLeftRoom(); });
  Notify([](RelayCallbacks& c) { c.OnConnectedToMaster(); });
}

void RelayClient::On(const net::PlayerJoinedMsg& m) {
  if (!room_) return;
  std::shared_ptr<Player> p;
  // An actor still listed, such as an inactive one coming back, keeps its Player object, so
  // pointers to it stay valid.
  if (Player* existing = room_->GetPlayer(m.player.actorNumber)) {
    existing->SetInactive(false);
    existing->SetNickNameLocal(m.player.nickname);
    existing->ReplaceProperties(m.player.properties);
  } else {
    room_->AddPlayer(MakePlayer(m.player));
  }
  // A newcomer needs every view's state, changed or not.
  for (auto& [id, ref] : views_) {
    if (NetworkView* v = ref.get()) v->lastStreamed().clear();
  }
  Player* joined = room_->GetPlayer(m.player.actorNumber);
  Notify([joined](RelayCallbacks& c) { c.OnPlayerEnteredRoom(*joined); });
}

// A player who became inactive stays in the room's map, marked and no longer counted by
// PlayerCount; otherwise the entry is erased. OnPlayerLeftRoom runs in both cases.
void RelayClient::On(const net::PlayerLeftMsg& m) {
  if (!room_) return;
  std::shared_ptr<Player> keep;
  auto it = room_->Players().find(m.actorNumber);
  if (it == room_->Players().end()) return;
  // Shares ownership so that the Player outlives its removal from the map and the callbacks get a
  // live object.
  keep = it->second;
  if (m.becameInactive) keep->SetInactive(true);
  else room_->RemovePlayer(m.actorNumber);
  Notify([&keep](RelayCallbacks& c) { c.OnPlayerLeftRoom(*keep); });
}

void RelayClient::On(const net::MasterClientSwitchedMsg& m) {
  if (!room_) return;
  // Stored even if that actor is not listed here; in that case only the log line and the callback
  // are skipped.
  room_->SetMasterClientId(m.newMaster);
  Player* master = room_->GetPlayer(m.newMaster);
  if (!master) return;
  world_.log().Info("Relay: master client is now actor " + std::to_string(m.newMaster));
  Notify([master](RelayCallbacks& c) { c.OnMasterClientSwitched(*master); });
}

void RelayClient::On(const net::RoomPropertiesChangedMsg& m) {
  if (!room_) return;
  room_->MergeProperties(m.properties);
  // Callbacks get just the changed keys; the merged set is in the room.
  Notify([&](RelayCallbacks& c) { c.OnRoomPropertiesUpdate(m.properties); });
}

void RelayClient::On(const net::PlayerPropertiesChangedMsg& m) {
  Player* p = room_ ? room_->GetPlayer(m.actorNumber) : nullptr;
  if (!p) return;
  p->MergeProperties(m.properties);
  Notify([&](RelayCallbacks& c) { c.OnPlayerPropertiesUpdate(*p, m.properties); });
}

void RelayClient::On(const net::NicknameChangedMsg& m) {
  if (Player* p = room_ ? room_->GetPlayer(m.actorNumber) : nullptr) p->SetNickNameLocal(m.nickname);
}

void RelayClient::On(const net::RoomFlagsChangedMsg& m) {
  if (room_) room_->SetOpenVisible(m.isOpen, m.isVisible);
}

// Online nothing changes locally here: the merge and the callback happen when
// RoomPropertiesChangedMsg arrives, so a read right after this call still gives the old values.
// Offline both happen at once and masterOnly is not used.
bool RelayClient::SetRoomProperties(const Properties& changed, bool masterOnly) {
  if (!InRoom()) return false;
  if (offline_) {
    room_->MergeProperties(changed);
    Notify([&](RelayCallbacks& c) { c.OnRoomPropertiesUpdate(changed); });
    return true;
  }
  return Send(net::SetRoomPropertiesMsg{changed, {}, masterOnly}, net::Delivery::Reliable, "room properties");
}

// Outside a room only the local player can be changed, and no callback runs. Inside one it follows
// SetRoomProperties: immediate offline, applied on PlayerPropertiesChangedMsg online.
bool RelayClient::SetPlayerProperties(Player& player, const Properties& changed, bool masterOnly) {
  if (!InRoom()) {
    if (!player.IsLocal()) return false;
    player.MergeProperties(changed);  // Sent with the next room operation.
    return true;
  }
  if (offline_) {
    player.MergeProperties(changed);
    Notify([&](RelayCallbacks& c) { c.OnPlayerPropertiesUpdate(player, changed); });
    return true;
  }
  return Send(net::SetPlayerPropertiesMsg{player.ActorNumber(), changed, {}, masterOnly}, net::Delivery::Reliable,
              "player properties");
}

// ---------------------------------------------------------------- levels

void RelayClient::LoadLevel(const std::string& levelName) {
  // Only an online master with scene sync on takes the others along. For anyone else the load
  // stays local.
  if (InRoom() && !offline_ && IsMasterClient() && AutomaticallySyncScene) Send(net::LoadLevelMsg{0, levelName});
  world_.LoadScene(levelName);
  pausedForLevelLoad_ = true;
}

void RelayClient::On(const net::LoadLevelMsg& m) {
  if (!room_ || !AutomaticallySyncScene) return;
  // Checked against the current master id, so a level load from an actor who has since lost that
  // role is ignored.
  if (m.sender != room_->MasterClientId()) return;
  world_.LoadScene(m.levelName);
  pausedForLevelLoad_ = true;
}

}  // namespace hw

#include "net/client/RelayClient.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "net/protocol/MessageCodec.h"
#include "net/protocol/ProtocolLimits.h"
#include "net/protocol/ViewIds.h"
#include "net/views/AnimatorView.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

constexpr const char* kOfflineRoomName = "OfflineRoom";
constexpr int kOfflineActor = 1;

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

DisconnectCause CauseOf(net::ErrorCode code) {
  switch (code) {
    case net::ErrorCode::InvalidApplication:
    case net::ErrorCode::GameVersionRefused:
    case net::ErrorCode::InvalidAuthentication:
    case net::ErrorCode::AuthenticationExpired:
    case net::ErrorCode::ProtocolVersionMismatch: return DisconnectCause::InvalidAuthentication;
    case net::ErrorCode::UnknownRegion: return DisconnectCause::InvalidRegion;
    case net::ErrorCode::ServerFull: return DisconnectCause::MaxCcuReached;
    default: return DisconnectCause::DisconnectByServerLogic;
  }
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

const char* ToString(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::DisconnectByClientLogic: return "DisconnectByClientLogic";
    case DisconnectCause::DisconnectByServerLogic: return "DisconnectByServerLogic";
    case DisconnectCause::ServerTimeout: return "ServerTimeout";
    case DisconnectCause::ExceptionOnConnect: return "ExceptionOnConnect";
    case DisconnectCause::InvalidAuthentication: return "InvalidAuthentication";
    case DisconnectCause::InvalidRegion: return "InvalidRegion";
    case DisconnectCause::MaxCcuReached: return "MaxCcuReached";
  }
  return "Unknown";
}

RelayClient::RelayClient(World& world)
    : GameVersion(world.version()), world_(world),
      localPlayer_(std::make_shared<Player>(this, -1, "", "", true)) {}

RelayClient::~RelayClient() = default;

// ---------------------------------------------------------------- settings and state

const std::string& RelayClient::NickName() const { return localPlayer_->NickName(); }

void RelayClient::SetNickName(const std::string& nickName) {
  localPlayer_->SetNickNameLocal(nickName);
  if (InRoom() && !offline_) Send(net::SetNicknameMsg{nickName});
}

bool RelayClient::IsConnected() const { return offline_ || (transport_ && transport_->isConnected()); }

bool RelayClient::IsConnectedAndReady() const {
  if (offline_) return true;
  return handshakeDone_ && IsConnected() &&
         (state_ == ClientState::ConnectedToMaster || state_ == ClientState::Joined);
}

bool RelayClient::IsMasterClient() const {
  if (offline_) return true;
  return InRoom() && room_->MasterClientId() == localPlayer_->ActorNumber();
}

int RelayClient::GetPing() const { return static_cast<int>(std::lround(roundTripSeconds_ * 1000.0)); }

double RelayClient::ServerTime() const { return world_.clock().RealtimeSeconds() + serverTimeOffset_; }

std::int32_t RelayClient::ServerTimestamp() const {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(ServerTime() * 1000.0) & 0x7fffffff);
}

Player* RelayClient::MasterClient() const {
  if (!room_) return offline_ ? localPlayer_.get() : nullptr;
  return room_->GetPlayer(room_->MasterClientId());
}

std::vector<Player*> RelayClient::PlayerList() const {
  std::vector<Player*> out;
  if (!room_) return out;
  for (const auto& [actor, p] : room_->Players()) {
    if (!p->IsInactive()) out.push_back(p.get());
  }
  return out;
}

std::vector<Player*> RelayClient::PlayerListOthers() const {
  std::vector<Player*> out = PlayerList();
  std::erase(out, localPlayer_.get());
  return out;
}

Player* RelayClient::FindPlayer(int actorNumber) const {
  if (actorNumber == localPlayer_->ActorNumber()) return localPlayer_.get();
  return room_ ? room_->GetPlayer(actorNumber) : nullptr;
}

void RelayClient::SetOfflineMode(bool on) {
  if (on == offline_) return;
  if (on) {
    if (state_ != ClientState::Disconnected) {
      world_.log().Warning("Relay: offline mode cannot start while connected; disconnect first.");
      return;
    }
    offline_ = true;
    state_ = ClientState::ConnectedToMaster;
    Notify([](RelayCallbacks& c) { c.OnConnectedToMaster(); });
    return;
  }
  if (room_) LeaveRoomLocally();
  offline_ = false;
  state_ = ClientState::Disconnected;
  Notify([](RelayCallbacks& c) { c.OnDisconnected(DisconnectCause::DisconnectByClientLogic); });
}

// ---------------------------------------------------------------- connection

bool RelayClient::ConnectUsingSettings() {
  if (offline_) {
    world_.log().Warning("Relay: ConnectUsingSettings ignored in offline mode.");
    return false;
  }
  if (state_ != ClientState::Disconnected) {
    world_.log().Warning("Relay: ConnectUsingSettings ignored: already connected or connecting.");
    return false;
  }
  rejoinAfterConnect_ = false;
  return OpenConnection();
}

bool RelayClient::Reconnect() {
  if (offline_ || state_ != ClientState::Disconnected) return false;
  rejoinAfterConnect_ = false;
  return OpenConnection();
}

bool RelayClient::ReconnectAndRejoin() {
  if (offline_ || state_ != ClientState::Disconnected) {
    world_.log().Warning("Relay: ReconnectAndRejoin needs a disconnected client.");
    return false;
  }
  if (lastRoomName_.empty() || !AuthValues || AuthValues->UserId.empty()) {
    world_.log().Warning("Relay: ReconnectAndRejoin needs a last room and a user id.");
    return false;
  }
  rejoinAfterConnect_ = true;
  return OpenConnection();
}

bool RelayClient::OpenConnection() {
  if (!transportFactory_) {
    world_.log().Error("Relay: no transport to connect with.");
    return false;
  }
  transport_ = transportFactory_();
  if (!transport_) {
    world_.log().Error("Relay: the transport could not be created.");
    return false;
  }
  state_ = ClientState::Connecting;
  handshakeDone_ = false;
  disconnectRequested_ = false;
  transport_->Open();
  return true;
}

void RelayClient::Disconnect() {
  if (offline_ || !transport_ || state_ == ClientState::Disconnected) return;
  disconnectRequested_ = true;
  state_ = ClientState::Disconnecting;
  transport_->Close();
}

void RelayClient::DropConnection(DisconnectCause cause, const std::string& why) {
  const bool wasUp = state_ != ClientState::Disconnected;
  transport_.reset();
  inbox_.clear();
  pausedForLevelLoad_ = false;
  if (room_) LeaveRoomLocally();
  state_ = ClientState::Disconnected;
  handshakeDone_ = false;
  inLobby_ = false;
  region_.clear();
  if (!wasUp) return;
  world_.log().Info(std::string("Relay: disconnected (") + ToString(cause) + ")" + (why.empty() ? "" : ": " + why));
  Notify([cause](RelayCallbacks& c) { c.OnDisconnected(cause); });
}

void RelayClient::Send(const net::Message& m, net::Delivery delivery) {
  if (!transport_) return;
  auto bytes = net::EncodeChecked(m, net::kDefaultClientMessageBytes);
  if (!bytes) {
    world_.log().Error("Relay: " + std::string(net::MessageKindName(net::KindOf(m))) + " not sent: " + bytes.error());
    return;
  }
  transport_->Send(*bytes, delivery);
}

void RelayClient::OnFrameStart(float /*deltaTime*/) {
  // The scene asked for by a level load has loaded at the end of the last frame.
  pausedForLevelLoad_ = false;
  PollTransport();
  HandleMessages();
}

void RelayClient::PollTransport() {
  if (!transport_) return;
  transportEvents_.clear();
  transport_->Poll(transportEvents_);
  for (net::TransportEvent& e : transportEvents_) {
    HandleTransportEvent(e);
    if (!transport_) break;  // Dropped: the rest belongs to a closed link.
  }
}

void RelayClient::HandleTransportEvent(net::TransportEvent& e) {
  switch (e.type) {
    case net::TransportEvent::Type::Connected: {
      net::ConnectMsg m;
      m.appId = settings.AppIdRealtime;
      m.gameVersion = GameVersion;
      m.region = settings.FixedRegion;
      if (AuthValues) {
        m.userId = AuthValues->UserId;
        m.token = AuthValues->Token;
      }
      m.nickname = localPlayer_->NickName();
      Send(m);
      break;
    }
    case net::TransportEvent::Type::Received: {
      auto decoded = net::Decode(e.bytes);
      if (!decoded) {
        world_.log().Warning("Relay: dropped a message that could not be read: " + decoded.error());
        break;
      }
      inbox_.push_back(std::move(*decoded));
      break;
    }
    case net::TransportEvent::Type::Disconnected: {
      HandleMessages();
      DisconnectCause cause = DisconnectCause::ServerTimeout;
      if (disconnectRequested_) cause = DisconnectCause::DisconnectByClientLogic;
      else if (!handshakeDone_) cause = DisconnectCause::ExceptionOnConnect;
      DropConnection(cause, e.reason);
      break;
    }
  }
}

void RelayClient::HandleMessages() {
  while (!inbox_.empty() && !pausedForLevelLoad_) {
    net::Message m = std::move(inbox_.front());
    inbox_.pop_front();
    HandleMessage(m);
  }
}

void RelayClient::HandleMessage(const net::Message& message) {
  std::visit(Overloaded{
                 [this](const net::ConnectResultMsg& m) { On(m); },
                 [this](const net::PongMsg& m) { On(m); },
                 [this](const net::LobbyJoinedMsg& m) { On(m); },
                 [this](const net::LobbyStatsMsg& m) { On(m); },
                 [this](const net::RoomListMsg& m) { On(m); },
                 [this](const net::JoinRoomResultMsg& m) { On(m); },
                 [this](const net::LeftRoomMsg& m) { On(m); },
                 [this](const net::PlayerJoinedMsg& m) { On(m); },
                 [this](const net::PlayerLeftMsg& m) { On(m); },
                 [this](const net::MasterClientSwitchedMsg& m) { On(m); },
                 [this](const net::RoomPropertiesChangedMsg& m) { On(m); },
                 [this](const net::PlayerPropertiesChangedMsg& m) { On(m); },
                 [this](const net::NicknameChangedMsg& m) { On(m); },
                 [this](const net::RoomFlagsChangedMsg& m) { On(m); },
                 [this](const net::OwnershipRequestedMsg& m) { On(m); },
                 [this](const net::OwnershipChangedMsg& m) { On(m); },
                 [this](const net::DestroyedMsg& m) { On(m); },
                 [this](const net::OperationRefusedMsg& m) { On(m); },
                 [this](const net::KickedMsg& m) { On(m); },
                 [this](const net::InstantiateMsg& m) { On(m); },
                 [this](const net::RpcMsg& m) { On(m); },
                 [this](const net::ViewStreamMsg& m) { On(m); },
                 [this](const net::LoadLevelMsg& m) { On(m); },
                 [this](const auto& m) {
                   world_.log().Warning("Relay: ignored a " +
                                        std::string(net::MessageKindName(net::KindOf(net::Message(m)))) +
                                        " message from the relay.");
                 },
             },
             message);
}

void RelayClient::On(const net::ConnectResultMsg& m) {
  if (handshakeDone_) return;
  if (m.code != net::ErrorCode::Ok) {
    world_.log().Error("Relay: connection refused (" + std::string(net::ErrorCodeName(m.code)) + "): " + m.message);
    DropConnection(CauseOf(m.code), m.message);
    return;
  }
  handshakeDone_ = true;
  region_ = m.region;
  localPlayer_->SetUserIdLocal(m.userId);
  if (!AuthValues) AuthValues = AuthenticationValues{};
  if (AuthValues->UserId.empty()) AuthValues->UserId = m.userId;
  serverTimeOffset_ = m.serverTime - world_.clock().RealtimeSeconds();
  state_ = ClientState::ConnectedToMaster;
  Notify([](RelayCallbacks& c) { c.OnConnected(); });
  if (state_ != ClientState::ConnectedToMaster) return;  // A callback disconnected.
  if (rejoinAfterConnect_) {
    rejoinAfterConnect_ = false;
    RejoinRoom(lastRoomName_);
    return;
  }
  Notify([](RelayCallbacks& c) { c.OnConnectedToMaster(); });
}

void RelayClient::On(const net::PongMsg& m) {
  const double rtt = world_.clock().RealtimeSeconds() - m.clientTime;
  if (rtt < 0.0) return;
  roundTripSeconds_ = rtt;
  serverTimeOffset_ = m.serverTime + rtt * 0.5 - world_.clock().RealtimeSeconds();
}

void RelayClient::SendPingIfDue() {
  if (!handshakeDone_ || !transport_) return;
  const double now = world_.clock().RealtimeSeconds();
  if (now - lastPingSentAt_ < pingInterval) return;
  lastPingSentAt_ = now;
  // Unreliable: a lost ping is simply replaced by the next one, never retried late.
  Send(net::PingMsg{now}, net::Delivery::UnreliableSequenced);
}

void RelayClient::On(const net::KickedMsg& m) {
  world_.log().Warning("Relay: removed by the relay (" + std::string(net::ErrorCodeName(m.code)) + "): " + m.message);
  DropConnection(DisconnectCause::DisconnectByServerLogic, m.message);
}

void RelayClient::On(const net::OperationRefusedMsg& m) {
  world_.log().Warning("Relay: " + std::string(net::MessageKindName(m.request)) + " refused (" +
                       std::string(net::ErrorCodeName(m.code)) + "): " + m.message);
  if (m.request == net::MessageKind::LeaveRoom && state_ == ClientState::Leaving) state_ = ClientState::Joined;
}

// ---------------------------------------------------------------- lobby

bool RelayClient::JoinLobby() {
  if (offline_) return false;
  if (!IsConnectedAndReady() || InRoom()) {
    world_.log().Warning("Relay: JoinLobby needs a connected client outside a room.");
    return false;
  }
  Send(net::JoinLobbyMsg{});
  return true;
}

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
  const std::vector<TypedLobbyInfo> stats{TypedLobbyInfo{"", m.playersOnline - m.playersInRooms, m.rooms}};
  Notify([&](RelayCallbacks& c) { c.OnLobbyStatisticsUpdate(stats); });
}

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

bool RelayClient::StartRoomOperation(const char* operation, const net::Message& request,
                                     const std::string& offlineRoomName, const RoomOptions& offlineOptions) {
  if (!CanStartRoomOperation(operation)) return false;
  if (offline_) {
    EnterOfflineRoom(offlineRoomName, offlineOptions);
    return true;
  }
  Send(request);
  state_ = ClientState::Joining;
  return true;
}

bool RelayClient::CreateRoom(const std::string& roomName, const RoomOptions& options) {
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

bool RelayClient::RejoinRoom(const std::string& roomName) {
  if (offline_ || roomName.empty()) return false;
  return StartRoomOperation("RejoinRoom", net::JoinRoomMsg{roomName, true, localPlayer_->CustomProperties()}, roomName, {});
}

bool RelayClient::LeaveRoom(bool becomeInactive) {
  if (!InRoom()) {
    world_.log().Warning("Relay: LeaveRoom ignored: not in a room.");
    return false;
  }
  if (offline_) {
    LeaveRoomLocally();
    Notify([](RelayCallbacks& c) { c.OnLeftRoom(); });
    Notify([](RelayCallbacks& c) { c.OnConnectedToMaster(); });
    return true;
  }
  Send(net::LeaveRoomMsg{becomeInactive});
  state_ = ClientState::Leaving;
  return true;
}

std::shared_ptr<Player> RelayClient::MakePlayer(const net::PlayerInfo& info) {
  auto p = std::make_shared<Player>(this, info.actorNumber, info.nickname, info.userId, false);
  p->ReplaceProperties(info.properties);
  p->SetInactive(info.isInactive);
  return p;
}

void RelayClient::On(const net::JoinRoomResultMsg& m) {
  if (state_ != ClientState::Joining) return;
  if (m.code != net::ErrorCode::Ok) {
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

void RelayClient::EnterRoom(const net::JoinRoomResultMsg& m) {
  const net::RoomSnapshot& s = m.room;
  room_ = std::make_unique<Room>(this, s.name, FromWire(s.options));
  localPlayer_->SetActorNumber(m.localActor);
  localPlayer_->SetInactive(false);
  for (const net::PlayerInfo& info : s.players) {
    if (info.actorNumber == m.localActor) {
      localPlayer_->ReplaceProperties(info.properties);
      room_->AddPlayer(localPlayer_);
    } else {
      room_->AddPlayer(MakePlayer(info));
    }
  }
  if (!room_->GetPlayer(m.localActor)) room_->AddPlayer(localPlayer_);
  room_->SetMasterClientId(s.masterActor);
  state_ = ClientState::Joined;
  inLobby_ = false;
  lastRoomName_ = s.name;
  nextViewNumber_ = 1;
  sceneViewOwners_.clear();
  for (const auto& [viewId, owner] : s.sceneViewOwners) sceneViewOwners_[viewId] = owner;
  for (auto& [id, ref] : views_) {
    if (NetworkView* v = ref.get(); v && v->IsSceneView()) v->SetOwnerActorNr(SceneViewOwner(id));
  }
  world_.log().Info("Relay: joined room \"" + s.name + "\" as actor " + std::to_string(m.localActor));
  if (AutomaticallySyncScene && !s.levelName.empty() && s.levelName != world_.activeSceneName()) {
    world_.LoadScene(s.levelName);
    pausedForLevelLoad_ = true;
  }
  if (m.created) Notify([](RelayCallbacks& c) { c.OnCreatedRoom(); });
  Notify([](RelayCallbacks& c) { c.OnJoinedRoom(); });
}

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

void RelayClient::LeaveRoomLocally() {
  DestroyAllNetworkedObjects();
  room_.reset();
  sceneViewOwners_.clear();
  localPlayer_->SetActorNumber(-1);
  if (state_ == ClientState::Joined || state_ == ClientState::Leaving || state_ == ClientState::Joining)
    state_ = offline_ ? ClientState::ConnectedToMaster : (handshakeDone_ ? ClientState::ConnectedToMaster : state_);
}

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

void RelayClient::On(const net::PlayerLeftMsg& m) {
  if (!room_) return;
  std::shared_ptr<Player> keep;
  auto it = room_->Players().find(m.actorNumber);
  if (it == room_->Players().end()) return;
  keep = it->second;
  if (m.becameInactive) keep->SetInactive(true);
  else room_->RemovePlayer(m.actorNumber);
  Notify([&keep](RelayCallbacks& c) { c.OnPlayerLeftRoom(*keep); });
}

void RelayClient::On(const net::MasterClientSwitchedMsg& m) {
  if (!room_) return;
  room_->SetMasterClientId(m.newMaster);
  Player* master = room_->GetPlayer(m.newMaster);
  if (!master) return;
  world_.log().Info("Relay: master client is now actor " + std::to_string(m.newMaster));
  Notify([master](RelayCallbacks& c) { c.OnMasterClientSwitched(*master); });
}

void RelayClient::On(const net::RoomPropertiesChangedMsg& m) {
  if (!room_) return;
  room_->MergeProperties(m.properties);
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

bool RelayClient::SetRoomProperties(const Properties& changed) {
  if (!InRoom()) return false;
  if (offline_) {
    room_->MergeProperties(changed);
    Notify([&](RelayCallbacks& c) { c.OnRoomPropertiesUpdate(changed); });
    return true;
  }
  Send(net::SetRoomPropertiesMsg{changed, {}});
  return true;
}

bool RelayClient::SetPlayerProperties(Player& player, const Properties& changed) {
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
  Send(net::SetPlayerPropertiesMsg{player.ActorNumber(), changed, {}});
  return true;
}

// ---------------------------------------------------------------- networked objects

int RelayClient::AllocateViewNumber() {
  const int actor = localPlayer_->ActorNumber();
  while (nextViewNumber_ < net::kViewIdsPerActor) {
    const int id = net::MakeViewId(actor, nextViewNumber_++);
    if (!GetView(id)) return id;
  }
  return 0;
}

void RelayClient::RegisterView(NetworkView& view) {
  views_[view.ViewID()] = Ref<NetworkView>(&view);
  view.registeredWithClient() = true;
}

void RelayClient::RegisterSceneView(NetworkView& view) {
  const int id = view.sceneViewId;
  if (!net::IsSceneViewId(id)) {
    world_.log().Error("Relay: scene view id " + std::to_string(id) + " of \"" + view.name() + "\" is out of range.");
    return;
  }
  if (GetView(id)) {
    world_.log().Error("Relay: scene view id " + std::to_string(id) + " of \"" + view.name() + "\" is already used.");
    return;
  }
  NetworkView::Identity identity;
  identity.viewId = id;
  identity.ownerActorNr = SceneViewOwner(id);
  identity.isSceneView = true;
  view.AssignIdentity(std::move(identity));
  RegisterView(view);
}

int RelayClient::SceneViewOwner(int viewId) const {
  auto it = sceneViewOwners_.find(viewId);
  return it == sceneViewOwners_.end() ? net::kRoomActor : it->second;
}

void RelayClient::OnViewDestroyed(NetworkView& view) {
  auto it = views_.find(view.ViewID());
  if (it != views_.end() && (it->second.get() == &view || !it->second)) views_.erase(it);
}

NetworkView* RelayClient::GetView(int viewId) const {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

GameObject* RelayClient::Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                                     std::uint8_t group, std::vector<NetValue> data) {
  return InstantiateNetworked(templateName, position, rotation, group, std::move(data), false);
}

GameObject* RelayClient::InstantiateRoomObject(const std::string& templateName, Vector3 position,
                                               Quaternion rotation, std::uint8_t group, std::vector<NetValue> data) {
  return InstantiateNetworked(templateName, position, rotation, group, std::move(data), true);
}

GameObject* RelayClient::InstantiateNetworked(const std::string& templateName, Vector3 position, Quaternion rotation,
                                              std::uint8_t group, std::vector<NetValue> data, bool roomObject) {
  const char* op = roomObject ? "InstantiateRoomObject" : "Instantiate";
  if (!InRoom()) {
    world_.log().Error(std::string("Relay: ") + op + " of \"" + templateName + "\" needs a room.");
    return nullptr;
  }
  if (roomObject && !IsMasterClient()) {
    world_.log().Error(std::string("Relay: ") + op + " of \"" + templateName + "\": only the master client creates room objects.");
    return nullptr;
  }
  if (!world_.HasTemplate(templateName)) {
    world_.log().Error(std::string("Relay: ") + op + ": no template named \"" + templateName + "\".");
    return nullptr;
  }
  if (data.size() > net::kMaxCallArguments) {
    world_.log().Error(std::string("Relay: ") + op + " of \"" + templateName + "\": too much instantiation data.");
    return nullptr;
  }
  net::InstantiateMsg m;
  m.sender = localPlayer_->ActorNumber();
  m.owner = roomObject ? net::kRoomActor : m.sender;
  m.templateName = templateName;
  m.position = position;
  m.rotation = rotation;
  m.group = group;
  m.data = std::move(data);
  m.roomObject = roomObject;
  GameObject* g = BuildNetworkedObject(m, true);
  if (g && !offline_) Send(m);
  return g;
}

GameObject* RelayClient::BuildNetworkedObject(net::InstantiateMsg& m, bool local) {
  GameObject* g = nullptr;
  std::vector<NetworkView*> views;
  {
    // Awake and OnEnable of the new object wait for this scope, so every view
    // knows its id and owner before any game component looks.
    World::ConstructionScope scope(world_);
    g = world_.Instantiate(m.templateName, m.position, m.rotation);
    if (!g) return nullptr;
    views = g->GetComponentsInChildren<NetworkView>(true);
    if (views.empty()) {
      world_.log().Error("Relay: template \"" + m.templateName + "\" has no NetworkView; it cannot be networked.");
      world_.Destroy(g);
      return nullptr;
    }
    if (local) {
      m.viewIds.clear();
      for (size_t i = 0; i < views.size() && i < net::kMaxViewsPerObject; ++i) m.viewIds.push_back(AllocateViewNumber());
    } else if (views.size() != m.viewIds.size()) {
      world_.log().Warning("Relay: \"" + m.templateName + "\" has " + std::to_string(views.size()) +
                           " views here but arrived with " + std::to_string(m.viewIds.size()) + " ids.");
    }
    for (size_t i = 0; i < views.size() && i < m.viewIds.size(); ++i) {
      NetworkView::Identity identity;
      identity.viewId = m.viewIds[i];
      identity.ownerActorNr = m.roomObject ? net::kRoomActor : m.owner;
      identity.creatorActorNr = m.sender;
      identity.templateName = m.templateName;
      identity.instantiationData = m.data;
      views[i]->AssignIdentity(std::move(identity));
      RegisterView(*views[i]);
    }
  }
  if (!g->IsAlive()) return nullptr;
  const NetworkMessageInfo info = InfoFor(views.front(), m.sender, ServerTime());
  for (auto* cb : g->GetComponentsInChildren<NetworkInstantiateCallback>(true)) {
    try {
      cb->OnNetworkInstantiate(info);
    } catch (const std::exception& e) {
      world_.log().Error("OnNetworkInstantiate of \"" + m.templateName + "\" threw: " + e.what());
    }
  }
  return g;
}

void RelayClient::On(const net::InstantiateMsg& msg) {
  if (!room_) return;
  if (msg.viewIds.empty()) return;
  for (int id : msg.viewIds) {
    if (GetView(id)) {
      world_.log().Warning("Relay: \"" + msg.templateName + "\" arrived with view id " + std::to_string(id) +
                           ", which is already in use; not created.");
      return;
    }
  }
  if (!world_.HasTemplate(msg.templateName)) {
    world_.log().Error("Relay: cannot create \"" + msg.templateName + "\": no such template.");
    return;
  }
  net::InstantiateMsg m = msg;
  // After a rejoin our own earlier objects come back from the room: new ids go past them.
  for (int id : m.viewIds) {
    if (net::ActorOfViewId(id) == localPlayer_->ActorNumber())
      nextViewNumber_ = std::max(nextViewNumber_, id % net::kViewIdsPerActor + 1);
  }
  BuildNetworkedObject(m, false);
}

void RelayClient::Destroy(NetworkView* view) {
  if (view) Destroy(view->gameObject());
}

void RelayClient::Destroy(GameObject* g) {
  if (!g || !g->IsAlive()) return;
  NetworkView* view = g->GetComponent<NetworkView>();
  if (!view || view->ViewID() == 0 || !InRoom() || offline_) {
    DestroyViewObject(view);
    world_.Destroy(g);
    return;
  }
  if (!IsViewMine(*view) && !IsMasterClient()) {
    world_.log().Error("Relay: Destroy of \"" + g->name() + "\" (view " + std::to_string(view->ViewID()) +
                       ") refused: another client controls it.");
    return;
  }
  Send(net::DestroyMsg{view->ViewID()});
  DestroyViewObject(view);
  world_.Destroy(g);
}

void RelayClient::DestroyViewObject(NetworkView* view) {
  if (!view) return;
  // Forget every view of the object now, so nothing more is delivered to it
  // in the frames before the engine removes it.
  for (NetworkView* v : view->gameObject()->GetComponentsInChildren<NetworkView>(true)) OnViewDestroyed(*v);
  world_.Destroy(view->gameObject());
}

void RelayClient::On(const net::DestroyedMsg& m) {
  if (NetworkView* view = GetView(m.viewId)) DestroyViewObject(view);
}

void RelayClient::DestroyAllNetworkedObjects() {
  std::vector<NetworkView*> doomed;
  for (auto& [id, ref] : views_) {
    NetworkView* v = ref.get();
    if (v && !v->IsSceneView()) doomed.push_back(v);
  }
  for (NetworkView* v : doomed) DestroyViewObject(v);
  for (auto& [id, ref] : views_) {
    if (NetworkView* v = ref.get()) v->SetOwnerActorNr(net::kRoomActor);
  }
  std::erase_if(views_, [](const auto& e) { return !e.second || !e.second->IsSceneView(); });
}

// ---------------------------------------------------------------- ownership

int RelayClient::ControllerOf(const NetworkView& view) const {
  if (!InRoom()) return localPlayer_->ActorNumber();
  const int owner = view.OwnerActorNr();
  if (owner != net::kRoomActor) {
    const Player* p = room_->GetPlayer(owner);
    if (p && !p->IsInactive()) return owner;
  }
  return room_->MasterClientId();
}

bool RelayClient::IsViewMine(const NetworkView& view) const {
  if (!InRoom()) return true;
  return ControllerOf(view) == localPlayer_->ActorNumber();
}

void RelayClient::ApplyOwner(NetworkView& view, int newOwner, int previousOwner) {
  view.SetOwnerActorNr(newOwner);
  view.lastStreamed().clear();
  Player* previous = FindPlayer(previousOwner);
  Notify([&](RelayCallbacks& c) { c.OnOwnershipTransfered(view, previous); });
}

void RelayClient::RequestOwnership(NetworkView& view) {
  if (view.ViewID() == 0 || !InRoom()) return;
  if (view.OwnershipTransfer == OwnershipOption::Fixed) {
    world_.log().Warning("Relay: RequestOwnership of view " + std::to_string(view.ViewID()) + " refused: its ownership is fixed.");
    return;
  }
  const int local = localPlayer_->ActorNumber();
  if (view.OwnerActorNr() == local) return;
  if (offline_) {
    ApplyOwner(view, local, view.OwnerActorNr());
    return;
  }
  Send(net::RequestOwnershipMsg{view.ViewID()});
}

void RelayClient::TransferOwnership(NetworkView& view, int newOwner) {
  if (view.ViewID() == 0 || !InRoom()) return;
  if (!IsViewMine(view) && !IsMasterClient()) {
    world_.log().Warning("Relay: TransferOwnership of view " + std::to_string(view.ViewID()) + " refused: not its controller.");
    return;
  }
  if (offline_) {
    ApplyOwner(view, newOwner, view.OwnerActorNr());
    return;
  }
  Send(net::TransferOwnershipMsg{view.ViewID(), newOwner});
}

void RelayClient::On(const net::OwnershipRequestedMsg& m) {
  NetworkView* view = GetView(m.viewId);
  Player* requester = FindPlayer(m.requester);
  if (!view || !requester || !IsViewMine(*view)) return;
  switch (view->OwnershipTransfer) {
    case OwnershipOption::Fixed: return;
    case OwnershipOption::Takeover: TransferOwnership(*view, m.requester); return;
    case OwnershipOption::Request:
      Notify([&](RelayCallbacks& c) { c.OnOwnershipRequest(*view, *requester); });
      return;
  }
}

void RelayClient::On(const net::OwnershipChangedMsg& m) {
  if (NetworkView* view = GetView(m.viewId)) ApplyOwner(*view, m.newOwner, m.previousOwner);
}

// ---------------------------------------------------------------- remote calls

NetworkMessageInfo RelayClient::InfoFor(NetworkView* view, int senderActor, double sentServerTime) const {
  NetworkMessageInfo info;
  info.Sender = FindPlayer(senderActor);
  info.view = view;
  info.SentServerTime = sentServerTime;
  return info;
}

void RelayClient::RunRpcLocally(NetworkView& view, const std::string& method, const std::vector<NetValue>& args,
                                int senderActor) {
  view.Dispatch(method, args, InfoFor(&view, senderActor, ServerTime()));
}

void RelayClient::SendRpc(NetworkView& view, const std::string& method, RpcTarget target, int targetActor,
                          std::vector<NetValue> args) {
  if (view.ViewID() == 0) {
    world_.log().Error("Relay: remote call \"" + method + "\" on \"" + view.name() + "\": the object is not networked.");
    return;
  }
  if (!InRoom()) {
    world_.log().Warning("Relay: remote call \"" + method + "\" not sent: the client is not in a room.");
    return;
  }
  if (target == RpcTarget::Player && targetActor < 0) {
    world_.log().Warning("Relay: remote call \"" + method + "\" has no target player.");
    return;
  }
  if (args.size() > net::kMaxCallArguments) {
    world_.log().Error("Relay: remote call \"" + method + "\" has too many arguments.");
    return;
  }
  const int local = localPlayer_->ActorNumber();
  const bool toMasterItself = target == RpcTarget::MasterClient && IsMasterClient();
  const bool toItself = target == RpcTarget::Player && targetActor == local;
  const bool runsHere = target == RpcTarget::All || target == RpcTarget::AllBuffered || toMasterItself || toItself;
  const bool reachesOthers = !offline_ && !toMasterItself && !toItself;
  if (reachesOthers) {
    net::RpcMsg m;
    m.sender = local;
    m.viewId = view.ViewID();
    m.method = method;
    m.target = target;
    m.targetActor = target == RpcTarget::Player ? targetActor : 0;
    m.args = args;
    auto bytes = net::EncodeChecked(m, net::kDefaultClientMessageBytes);
    if (!bytes) {
      world_.log().Error("Relay: remote call \"" + method + "\" not sent: " + bytes.error());
      return;
    }
    if (transport_) transport_->Send(*bytes, net::Delivery::Reliable);
  }
  if (runsHere) RunRpcLocally(view, method, args, local);
}

void RelayClient::On(const net::RpcMsg& m) {
  if (!room_) return;
  NetworkView* view = GetView(m.viewId);
  if (!view) {
    world_.log().Warning("Relay: remote call \"" + m.method + "\" for view " + std::to_string(m.viewId) +
                         ", which does not exist here, dropped.");
    return;
  }
  view->Dispatch(m.method, m.args, InfoFor(view, m.sender, ServerTime() - roundTripSeconds_ * 0.5));
}

// ---------------------------------------------------------------- view streams

void RelayClient::AddAnimatorView(AnimatorView* view) {
  for (const auto& v : animatorViews_) {
    if (v.get() == view) return;
  }
  animatorViews_.emplace_back(view);
}

void RelayClient::RemoveAnimatorView(AnimatorView* view) {
  std::erase_if(animatorViews_, [view](const Ref<AnimatorView>& v) { return !v || v.get() == view; });
}

void RelayClient::OnAfterUpdate(float /*deltaTime*/) {
  if (!InRoom() || offline_) return;
  for (const auto& v : animatorViews_) {
    if (AnimatorView* view = v.get()) view->SampleTriggers();
  }
}

void RelayClient::OnEndOfFrame() {
  SendPingIfDue();
  WriteViewStreams();
}

void RelayClient::WriteViewStreams() {
  if (!InRoom() || offline_ || !transport_) return;
  serializationAccumulator_ += world_.time().unscaledDeltaTime;
  const double interval = 1.0 / std::max(1, SerializationRate);
  if (serializationAccumulator_ + 1e-9 < interval) return;
  serializationAccumulator_ = std::fmod(serializationAccumulator_, interval);

  net::ViewStreamMsg unreliable, reliable;
  unreliable.sender = reliable.sender = localPlayer_->ActorNumber();
  for (auto& [id, ref] : views_) {
    NetworkView* view = ref.get();
    if (!view || view->Synchronization == ViewSynchronization::Off || !view->gameObject()->activeInHierarchy() ||
        !IsViewMine(*view))
      continue;
    const std::vector<NetworkObservable*> observed = view->Observables();
    if (observed.empty()) continue;
    NetworkStream stream;
    const NetworkMessageInfo info = InfoFor(view, localPlayer_->ActorNumber(), ServerTime());
    for (NetworkObservable* o : observed) o->OnSerializeView(stream, info);
    if (stream.Count() == 0) continue;
    std::vector<NetValue> values = stream.TakeValues();
    bool sendReliably = view->Synchronization == ViewSynchronization::Reliable;
    if (view->Synchronization == ViewSynchronization::UnreliableOnChange) {
      if (values == view->lastStreamed()) {
        // Unchanged since the last update: the last one is repeated once,
        // reliably, so a loss cannot leave the copies on a stale state.
        if (view->streamSettled()) continue;
        view->streamSettled() = true;
        sendReliably = true;
      } else {
        view->streamSettled() = false;
      }
    }
    auto bytes = EncodeStreamValues(values);
    if (!bytes) {
      world_.log().Error("Relay: stream of view " + std::to_string(id) + " not sent: " + bytes.error());
      continue;
    }
    view->lastStreamed() = std::move(values);
    auto& batch = sendReliably ? reliable : unreliable;
    batch.entries.push_back(net::ViewStreamEntry{id, std::move(*bytes)});
    if (batch.entries.size() == net::kMaxStreamEntries) {
      Send(batch, sendReliably ? net::Delivery::Reliable : net::Delivery::UnreliableSequenced);
      batch.entries.clear();
    }
  }
  if (!reliable.entries.empty()) Send(reliable, net::Delivery::Reliable);
  if (!unreliable.entries.empty()) Send(unreliable, net::Delivery::UnreliableSequenced);
}

void RelayClient::On(const net::ViewStreamMsg& m) {
  if (!room_) return;
  for (const net::ViewStreamEntry& e : m.entries) ReadViewStream(e, m.sender);
}

void RelayClient::ReadViewStream(const net::ViewStreamEntry& entry, int senderActor) {
  NetworkView* view = GetView(entry.viewId);
  // Only the view's controller streams it; anything else is stale or forged.
  if (!view || IsViewMine(*view) || ControllerOf(*view) != senderActor) return;
  auto values = DecodeStreamValues(entry.data);
  if (!values) {
    world_.log().Warning("Relay: damaged stream for view " + std::to_string(entry.viewId) + ": " + values.error());
    return;
  }
  NetworkStream stream(std::move(*values));
  const NetworkMessageInfo info = InfoFor(view, senderActor, ServerTime() - roundTripSeconds_ * 0.5);
  for (NetworkObservable* o : view->Observables()) o->OnSerializeView(stream, info);
  if (!stream.ok())
    world_.log().Warning("Relay: stream for view " + std::to_string(entry.viewId) + " did not fit: " + stream.error());
}

// ---------------------------------------------------------------- levels

void RelayClient::LoadLevel(const std::string& levelName) {
  if (InRoom() && !offline_ && IsMasterClient() && AutomaticallySyncScene) Send(net::LoadLevelMsg{0, levelName});
  world_.LoadScene(levelName);
  pausedForLevelLoad_ = true;
}

void RelayClient::On(const net::LoadLevelMsg& m) {
  if (!room_ || !AutomaticallySyncScene) return;
  if (m.sender != room_->MasterClientId()) return;
  world_.LoadScene(m.levelName);
  pausedForLevelLoad_ = true;
}

// ---------------------------------------------------------------- callbacks and state hash

void RelayClient::AddCallbackTarget(RelayCallbacks* target) {
  if (target && std::find(callbackTargets_.begin(), callbackTargets_.end(), target) == callbackTargets_.end())
    callbackTargets_.push_back(target);
}

void RelayClient::RemoveCallbackTarget(RelayCallbacks* target) { std::erase(callbackTargets_, target); }

void RelayClient::HashState(StateHasher& h) const {
  h.Add(static_cast<int>(state_));
  h.Add(offline_);
  h.Add(localPlayer_->ActorNumber());
  if (room_) {
    h.Add(std::string_view(room_->Name()));
    h.Add(room_->MasterClientId());
    h.Add(room_->PlayerCount());
  }
  for (const auto& [id, ref] : views_) {
    if (const NetworkView* v = ref.get()) {
      h.Add(id);
      h.Add(v->OwnerActorNr());
    }
  }
}

}  // namespace hw

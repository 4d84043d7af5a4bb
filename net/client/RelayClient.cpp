/*
 * Takes the client through its connection states and routes what the relay sends. Each frame the
 * transport is polled, decoded messages queue in inbox_, and HandleMessages hands them in order to
 * the On overloads, which change state first and then notify the game. Callbacks run in the middle
 * of this and may disconnect or reconnect, so code after a Notify must check the state again.
 * OpenConnection starts a link and DropConnection clears up after one, while offline mode uses no
 * transport.
 */
#include "net/client/RelayClient.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "net/protocol/MessageCodec.h"
#include "net/protocol/ProtocolLimits.h"
#include "net/views/NetworkView.h"

// The relay client's connection, message routing and state; rooms, objects and
// calls live in RelayClientRooms.cpp, RelayClientObjects.cpp and RelayClientCalls.cpp.

namespace hw {

namespace {

// Several codes fold into one cause: a refused game version and an expired sign-in both reach the
// game as InvalidAuthentication. The log line of the refused connect still names the exact code.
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

// Joins a set of lambdas into one callable, so std::visit picks the one whose parameter fits the
// message held.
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

// The local player exists from the start, with actor number -1, so a nickname can be set before
// any connection.
RelayClient::RelayClient(World& world)
    : GameVersion(world.version()), world_(world),
      localPlayer_(std::make_shared<Player>(this, -1, "", "", true)) {}

RelayClient::~RelayClient() = default;

// ---------------------------------------------------------------- settings and state

const std::string& RelayClient::NickName() const { return localPlayer_->NickName(); }

// The connect message carries the name stored here, so a name set before connecting needs no
// message of its own.
void RelayClient::SetNickName(const std::string& nickName) {
  localPlayer_->SetNickNameLocal(nickName);
  if (InRoom() && !offline_) Send(net::SetNicknameMsg{nickName});
}

bool RelayClient::IsConnected() const { return offline_ || (transport_ && transport_->isConnected()); }

// An open transport is not enough: the relay must have accepted the connect message, and passing
// states such as Leaving do not count as ready.
bool RelayClient::IsConnectedAndReady() const {
  if (offline_) return true;
  return handshakeDone_ && IsConnected() &&
         (state_ == ClientState::ConnectedToMaster || state_ == ClientState::Joined);
}

bool RelayClient::IsMasterClient() const {
  if (offline_) return true;
  return InRoom() && room_->MasterClientId() == localPlayer_->ActorNumber();
}

int RelayClient::GetPing() const {
  double seconds = roundTripSeconds_;
  // A link that has gone quiet shows as a rising ping, as a player sees it: once
  // two pings in a row have gone unanswered, the wait since the last answer counts.
  if (handshakeDone_ && transport_) {
    // With a pingInterval of 1 s and the last answer 5 s ago this is 3 s, so the ping reads 3000
    // ms even if the last round trip took 50 ms. While answers arrive on time it is negative and
    // the measured value wins.
    const double quiet = world_.clock().RealtimeSeconds() - lastAnswerAt_ - 2.0 * pingInterval;
    seconds = std::max(seconds, quiet);
  }
  return static_cast<int>(std::lround(seconds * 1000.0));
}

double RelayClient::ServerTime() const { return world_.clock().RealtimeSeconds() + serverTimeOffset_; }

// Milliseconds cut to 31 bits: never negative, but back to 0 about every 24.8 days, so 2147484 s
// gives 352. Code that compares two stamps must allow for the wrap. The 64-bit step holds products
// too large for an int.
std::int32_t RelayClient::ServerTimestamp() const {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(ServerTime() * 1000.0) & 0x7fffffff);
}

// Offline without a room the local player stands in as master, which agrees with IsMasterClient().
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

// The local player is checked first, so it is found under its current number even when there is no
// room.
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
  // A ReconnectAndRejoin whose handshake never finished leaves this flag set; without the reset a
  // plain connect would enter the old room.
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
  // The relay has to recognise the returning player by user id, so a rejoin without one is refused
  // here before any link is opened.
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
  // Set only once a transport exists: after a failed creation the state is still Disconnected and
  // the caller can try again.
  state_ = ClientState::Connecting;
  handshakeDone_ = false;
  disconnectRequested_ = false;
  transport_->Open();
  return true;
}

// Only asks for the close. The client stays in Disconnecting until the transport reports the end,
// and the flag then makes the cause DisconnectByClientLogic rather than a timeout.
void RelayClient::Disconnect() {
  if (offline_ || !transport_ || state_ == ClientState::Disconnected) return;
  disconnectRequested_ = true;
  state_ = ClientState::Disconnecting;
  transport_->Close();
}

// Clears the link, the queue and the room before OnDisconnected is raised, so the callback finds
// the client fully disconnected. Messages still queued are lost. On a client that was already
// disconnected it clears up without a log line or callback.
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

// A message that fails the checked encoding is logged and dropped while the connection stays up,
// so callers that depend on delivery must look at the result. `what` names the message in that log
// line; when empty, the message kind is used.
bool RelayClient::Send(const net::Message& m, net::Delivery delivery, const std::string& what) {
  if (!transport_) return false;
  auto bytes = net::EncodeChecked(m, net::kDefaultClientMessageBytes);
  if (!bytes) {
    const std::string name = what.empty() ? std::string(net::MessageKindName(net::KindOf(m))) : what;
    world_.log().Error("Relay: " + name + " not sent: " + bytes.error());
    return false;
  }
  return transport_->Send(*bytes, delivery);
}

void RelayClient::OnFrameStart(float /*deltaTime*/) {
  // The scene asked for by a level load has loaded at the end of the last frame.
  pausedForLevelLoad_ = false;
  // Polling comes first so that messages are handled in the frame in which they are received.
  // Those held back by a level load are already at the front of the queue and keep their order.
  PollTransport();
  HandleMessages();
}

void RelayClient::PollTransport() {
  if (!transport_) return;
  transportEvents_.clear();
  transport_->Poll(transportEvents_);
  const net::ClientTransport* polled = transport_.get();
  for (net::TransportEvent& e : transportEvents_) {
    HandleTransportEvent(e);
    // Dropped, or already replaced by a callback that reconnected: the rest belongs to a closed link.
    if (transport_.get() != polled) break;
  }
}

void RelayClient::HandleTransportEvent(net::TransportEvent& e) {
  switch (e.type) {
    case net::TransportEvent::Type::Connected: {
      net::ConnectMsg m;
      m.appId = settings.AppIdRealtime;
      m.gameVersion = GameVersion;
      m.region = settings.FixedRegion;
      // After a first connect AuthValues holds a user id even if the game set none, so a reconnect
      // presents the same user, as a rejoin needs.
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
      // DropConnection would clear messages still in inbox_, so they get their turn first, and a
      // kick among them can report its own cause.
      HandleMessages();
      // A requested close outranks the rest; a link lost before the handshake is a failed connect,
      // and one lost later a timeout.
      DisconnectCause cause = DisconnectCause::ServerTimeout;
      if (disconnectRequested_) cause = DisconnectCause::DisconnectByClientLogic;
      else if (!handshakeDone_) cause = DisconnectCause::ExceptionOnConnect;
      DropConnection(cause, e.reason);
      break;
    }
  }
}

void RelayClient::HandleMessages() {
  // The pause is checked before each message, so a handler that pauses for a level load leaves the
  // rest queued for a later frame.
  while (!inbox_.empty() && !pausedForLevelLoad_) {
    // Moved out and popped before handling, because a handler may clear the inbox through
    // DropConnection, which would destroy a message still in it.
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
                   // Reached only by kinds without an exact match above, so a kind added to the
                   // protocol ends in this warning until it gets its own entry.
                   world_.log().Warning("Relay: ignored a " +
                                        std::string(net::MessageKindName(net::KindOf(net::Message(m)))) +
                                        " message from the relay.");
                 },
             },
             message);
}

void RelayClient::On(const net::ConnectResultMsg& m) {
  // A repeated result must not reset the state of a client that may already be in a room.
  if (handshakeDone_) return;
  if (m.code != net::ErrorCode::Ok) {
    world_.log().Error("Relay: connection refused (" + std::string(net::ErrorCodeName(m.code)) + "): " + m.message);
    DropConnection(CauseOf(m.code), m.message);
    return;
  }
  handshakeDone_ = true;
  lastAnswerAt_ = world_.clock().RealtimeSeconds();
  region_ = m.region;
  localPlayer_->SetUserIdLocal(m.userId);
  if (!AuthValues) AuthValues = AuthenticationValues{};
  if (AuthValues->UserId.empty()) AuthValues->UserId = m.userId;
  // A first estimate that ignores travel time: relay time 500 at local time 20 gives an offset of
  // 480. Pongs refine it.
  serverTimeOffset_ = m.serverTime - world_.clock().RealtimeSeconds();
  state_ = ClientState::ConnectedToMaster;
  Notify([](RelayCallbacks& c) { c.OnConnected(); });
  if (state_ != ClientState::ConnectedToMaster) return;  // A callback disconnected.
  // The flag is cleared first so it serves one attempt. When the rejoin gets under way,
  // OnConnectedToMaster is held back, as a game that joins a room from it would interfere; when it
  // cannot start, the game gets the normal event.
  if (rejoinAfterConnect_) {
    rejoinAfterConnect_ = false;
    if (RejoinRoom(lastRoomName_)) return;
  }
  Notify([](RelayCallbacks& c) { c.OnConnectedToMaster(); });
}

void RelayClient::On(const net::PongMsg& m) {
  const double rtt = world_.clock().RealtimeSeconds() - m.clientTime;
  if (rtt < 0.0) return;
  roundTripSeconds_ = rtt;
  lastAnswerAt_ = world_.clock().RealtimeSeconds();
  // Assumes the answer took half the round trip. A ping sent at 10.00 and answered at 10.08 with
  // relay time 500.00 gives 500.04 - 10.08 = 489.96.
  serverTimeOffset_ = m.serverTime + rtt * 0.5 - world_.clock().RealtimeSeconds();
}

void RelayClient::SendPingIfDue() {
  if (!handshakeDone_ || !transport_) return;
  const double now = world_.clock().RealtimeSeconds();
  if (now - lastPingSentAt_ < pingInterval) return;
  // Noted before sending, so a failed send also waits a full interval instead of being tried every
  // frame.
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
  // A refused leave means the player is still in the room; left in Leaving, the client would not
  // count as ready again.
  if (m.request == net::MessageKind::LeaveRoom && state_ == ClientState::Leaving) state_ = ClientState::Joined;
}

// ---------------------------------------------------------------- callbacks and state hash

void RelayClient::AddCallbackTarget(RelayCallbacks* target) {
  // A target added twice is kept once, so it does not hear events twice. The list holds plain
  // pointers, so a target must be removed before it is destroyed.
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
    // Entries whose view is gone are skipped, so leftovers in the table do not change the hash.
    if (const NetworkView* v = ref.get()) {
      h.Add(id);
      h.Add(v->OwnerActorNr());
    }
  }
}

}  // namespace hw

#pragma once
// The relay client of one World, reached as world.Local<RelayClient>(). It owns
// the connection to the relay (any transport: the in-process one of tests and
// `sim`, or UDP), keeps the lobby, room and player state, creates and destroys
// networked objects, carries remote calls and view streams, and tells the game
// through RelayCallbacks.
//
// Frame: incoming messages are handled in OnFrameStart, before input, in the
// order they arrived; view streams are written and pings sent in OnEndOfFrame.
// A synchronised level load pauses the handling of further messages until the
// scene has loaded, so the objects and calls that follow it reach the new scene.
//
// Offline mode runs the same API without a connection: a room operation makes a
// one-player room in which this client is the master; calls to All, AllBuffered,
// MasterClient and to itself run at once, calls to Others reach nobody, and
// Instantiate creates locally.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"
#include "net/client/NetworkStream.h"
#include "net/client/Player.h"
#include "net/client/RelayCallbacks.h"
#include "net/client/RelayTypes.h"
#include "net/client/Room.h"
#include "net/protocol/Messages.h"
#include "net/transport/ClientTransport.h"

namespace hw {

class NetworkView;
class AnimatorView;

/// Where the client is in its connection.
enum class ClientState {
  Disconnected,
  Connecting,         ///< Transport opening or handshake under way.
  ConnectedToMaster,  ///< Connected and ready, not in a room.
  Joining,            ///< A room operation is under way.
  Joined,             ///< In a room.
  Leaving,            ///< Leaving a room.
  Disconnecting,
};

class RelayClient final : public WorldSystem {
 public:
  explicit RelayClient(World& world);
  ~RelayClient() override;
  RelayClient(const RelayClient&) = delete;
  RelayClient& operator=(const RelayClient&) = delete;

  // ---- Settings ----
  /// How connections are made: one fresh transport per connection attempt.
  void SetTransportFactory(net::ClientTransportFactory factory) { transportFactory_ = std::move(factory); }
  AppSettings settings;
  /// Who connects. Empty when nobody set them (a rejoin then is impossible).
  std::optional<AuthenticationValues> AuthValues;
  /// Only clients with the same game version meet.
  std::string GameVersion;
  /// Every client in a room follows the level loads of the master, also when it joins later.
  bool AutomaticallySyncScene = false;
  /// View stream updates a second; also the pace TransformView glides at. [Limit: >= 1]
  int SerializationRate = 10;
  /// Seconds between pings that measure the round trip and the relay's clock. [Limit: > 0]
  float pingInterval = 1.0f;

  const std::string& NickName() const;
  void SetNickName(const std::string& nickName);

  // ---- Connection ----
  /// Connects with `settings`, `AuthValues` and `GameVersion`. False (with a
  /// log line) when already connected, in offline mode or without a transport.
  bool ConnectUsingSettings();
  /// Ends the connection; OnDisconnected(DisconnectByClientLogic) follows.
  void Disconnect();
  /// Connects again with the last settings.
  bool Reconnect();
  /// Connects again and rejoins the last room as the same player. False when
  /// there is no last room or no user id.
  bool ReconnectAndRejoin();

  ClientState NetworkClientState() const { return state_; }
  /// True while a transport link is up (or in offline mode).
  bool IsConnected() const;
  /// Connected, past the handshake and not in the middle of a room operation.
  bool IsConnectedAndReady() const;
  bool InLobby() const { return inLobby_; }
  bool InRoom() const { return room_ != nullptr && (state_ == ClientState::Joined || offline_); }
  bool IsMasterClient() const;
  bool OfflineMode() const { return offline_; }
  /// Refused (warning) while connected; switching off leaves the offline room.
  void SetOfflineMode(bool on);
  /// The region the relay serves this connection in; empty when not connected.
  const std::string& CloudRegion() const { return region_; }
  /// Last measured round trip to the relay in milliseconds; while pings go
  /// unanswered past two ping intervals, the time since the last answer.
  int GetPing() const;
  /// The relay's clock in seconds, estimated from the last pong.
  double ServerTime() const;
  /// The same in milliseconds, wrapping as an int.
  std::int32_t ServerTimestamp() const;
  /// Lobby statistics: players connected to this application, players in rooms, rooms.
  int CountOfPlayers() const { return countOfPlayers_; }
  int CountOfPlayersInRooms() const { return countOfPlayersInRooms_; }
  int CountOfRooms() const { return countOfRooms_; }

  // ---- Lobby and rooms ----
  bool JoinLobby();
  bool LeaveLobby();
  /// Empty name: the relay picks a unique one.
  bool CreateRoom(const std::string& roomName, const RoomOptions& options = {});
  bool JoinRoom(const std::string& roomName);
  bool JoinOrCreateRoom(const std::string& roomName, const RoomOptions& options = {});
  /// A room whose custom properties match every expected one and, unless 0,
  /// whose maximum player count is `expectedMaxPlayers`.
  bool JoinRandomRoom(const Properties& expectedCustomRoomProperties = {}, int expectedMaxPlayers = 0);
  /// Comes back as the inactive player of `roomName` with this user id.
  bool RejoinRoom(const std::string& roomName);
  /// The next room entry loads the room's level even when it is the scene already
  /// shown, so a client coming back after a lost connection rebuilds the match
  /// from the room as a later joiner does, instead of keeping the stale copy it had.
  void ReloadLevelOnNextJoin() { reloadLevelOnNextJoin_ = true; }
  /// With `becomeInactive` the seat is kept for the room's player time-to-live.
  bool LeaveRoom(bool becomeInactive = true);

  Room* CurrentRoom() const { return room_.get(); }
  Player* LocalPlayer() const { return localPlayer_.get(); }
  Player* MasterClient() const;
  /// Active players of the room by actor number; empty outside a room.
  std::vector<Player*> PlayerList() const;
  std::vector<Player*> PlayerListOthers() const;
  const std::vector<RoomInfo>& RoomList() const { return roomList_; }

  // ---- Networked objects ----
  /// Creates `templateName` owned by this client on every client of the room.
  /// Returns the local copy at once, its views' ids set before its Awake; null
  /// (error line) outside a room or for an unknown template.
  GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                          std::uint8_t group = 0, std::vector<NetValue> data = {});
  /// The same, owned by the room (controlled by the master, outliving its creator).
  /// Only the master may create room objects.
  GameObject* InstantiateRoomObject(const std::string& templateName, Vector3 position, Quaternion rotation,
                                    std::uint8_t group = 0, std::vector<NetValue> data = {});
  /// Removes a networked object on every client; only its controller may. Outside a
  /// room (and for objects that are not networked) it is destroyed locally.
  void Destroy(GameObject* g);
  void Destroy(NetworkView* view);
  /// The live view with this id, or null.
  NetworkView* GetView(int viewId) const;

  /// Loads `levelName`: in a room only the master may, and with AutomaticallySyncScene
  /// the others follow. Alone or offline, a plain scene load.
  void LoadLevel(const std::string& levelName);

  // ---- Callbacks ----
  /// For listeners that are not components (components deriving from RelayCallbacks hear everything while enabled).
  void AddCallbackTarget(RelayCallbacks* target);
  void RemoveCallbackTarget(RelayCallbacks* target);

  // ---- For NetworkView ----
  bool IsViewMine(const NetworkView& view) const;
  int ControllerOf(const NetworkView& view) const;
  Player* FindPlayer(int actorNumber) const;
  void SendRpc(NetworkView& view, const std::string& method, RpcTarget target, int targetActor,
               std::vector<NetValue> args);
  void RequestOwnership(NetworkView& view);
  void TransferOwnership(NetworkView& view, int newOwner);
  void RegisterSceneView(NetworkView& view);
  void OnViewDestroyed(NetworkView& view);
  /// Animator views whose triggers are collected each frame before the animators advance.
  void AddAnimatorView(AnimatorView* view);
  void RemoveAnimatorView(AnimatorView* view);
  // ---- For Player and Room ----
  bool SetPlayerProperties(Player& player, const Properties& changed, bool masterOnly = false);
  bool SetRoomProperties(const Properties& changed, bool masterOnly = false);

  // ---- WorldSystem ----
  void OnFrameStart(float deltaTime) override;
  void OnAfterUpdate(float deltaTime) override;
  void OnEndOfFrame() override;
  void HashState(StateHasher& h) const override;
  /// First in every phase: messages before input, and trigger sampling before the animators advance.
  int systemOrder() const override { return -1000; }

  World& world() const { return world_; }

 private:
  // Connection.
  bool OpenConnection();
  void PollTransport();
  void HandleTransportEvent(net::TransportEvent& e);
  void HandleMessages();
  void HandleMessage(const net::Message& m);
  /// Encodes and sends; false (an error line naming `what` or the message kind) when it cannot go.
  bool Send(const net::Message& m, net::Delivery delivery = net::Delivery::Reliable, const std::string& what = "");
  void DropConnection(DisconnectCause cause, const std::string& why);
  void SendPingIfDue();

  // Server messages.
  void On(const net::ConnectResultMsg& m);
  void On(const net::PongMsg& m);
  void On(const net::LobbyJoinedMsg& m);
  void On(const net::LobbyStatsMsg& m);
  void On(const net::RoomListMsg& m);
  void On(const net::JoinRoomResultMsg& m);
  void On(const net::LeftRoomMsg& m);
  void On(const net::PlayerJoinedMsg& m);
  void On(const net::PlayerLeftMsg& m);
  void On(const net::MasterClientSwitchedMsg& m);
  void On(const net::RoomPropertiesChangedMsg& m);
  void On(const net::PlayerPropertiesChangedMsg& m);
  void On(const net::NicknameChangedMsg& m);
  void On(const net::RoomFlagsChangedMsg& m);
  void On(const net::OwnershipRequestedMsg& m);
  void On(const net::OwnershipChangedMsg& m);
  void On(const net::DestroyedMsg& m);
  void On(const net::OperationRefusedMsg& m);
  void On(const net::KickedMsg& m);
  void On(const net::InstantiateMsg& m);
  void On(const net::RpcMsg& m);
  void On(const net::ViewStreamMsg& m);
  void On(const net::LoadLevelMsg& m);

  // Rooms.
  bool CanStartRoomOperation(const char* operation);
  /// Sends `request`, or in offline mode enters the offline room at once.
  bool StartRoomOperation(const char* operation, const net::Message& request, const std::string& offlineRoomName,
                          const RoomOptions& offlineOptions);
  void EnterRoom(const net::JoinRoomResultMsg& m);
  void EnterOfflineRoom(const std::string& roomName, const RoomOptions& options);
  void LeaveRoomLocally();
  std::shared_ptr<Player> MakePlayer(const net::PlayerInfo& info);
  void SetMaster(int actor);

  // Objects.
  GameObject* InstantiateNetworked(const std::string& templateName, Vector3 position, Quaternion rotation,
                                   std::uint8_t group, std::vector<NetValue> data, bool roomObject);
  /// Builds the object of `m` with its views identified; `local` allocates the ids into `m`.
  GameObject* BuildNetworkedObject(net::InstantiateMsg& m, bool local);
  int SceneViewOwner(int viewId) const;
  /// Throws away an object being built that cannot be networked; always null.
  GameObject* Discard(GameObject* g);
  void DestroyViewObject(NetworkView* view);
  void DestroyAllNetworkedObjects();
  int AllocateViewNumber();
  /// Ids for `views` views from this client's block; false when the block is used up.
  bool AllocateViewIds(net::InstantiateMsg& m, size_t views);
  void RegisterView(NetworkView& view);
  void ApplyOwner(NetworkView& view, int newOwner, int previousOwner);

  // Calls and streams.
  void RunRpcLocally(NetworkView& view, const std::string& method, const std::vector<NetValue>& args, int senderActor);
  void WriteViewStreams();
  void ReadViewStream(const net::ViewStreamEntry& entry, int senderActor);
  NetworkMessageInfo InfoFor(NetworkView* view, int senderActor, double sentServerTime) const;

  // Callbacks.
  template <class F> void Notify(F&& fn);

  World& world_;
  net::ClientTransportFactory transportFactory_;
  std::unique_ptr<net::ClientTransport> transport_;
  std::vector<net::TransportEvent> transportEvents_;
  std::deque<net::Message> inbox_;
  bool pausedForLevelLoad_ = false;

  ClientState state_ = ClientState::Disconnected;
  bool offline_ = false;
  bool handshakeDone_ = false;
  bool disconnectRequested_ = false;
  bool rejoinAfterConnect_ = false;
  bool reloadLevelOnNextJoin_ = false;
  bool inLobby_ = false;
  std::string region_;
  std::string lastRoomName_;
  double lastPingSentAt_ = -1e9;
  double roundTripSeconds_ = 0.0;
  double lastAnswerAt_ = 0.0;  ///< Real time of the handshake or the last pong.
  double serverTimeOffset_ = 0.0;
  double serializationAccumulator_ = 0.0;
  int countOfPlayers_ = 0;
  int countOfPlayersInRooms_ = 0;
  int countOfRooms_ = 0;
  std::vector<RoomInfo> roomList_;
  std::vector<RoomInfo> roomListBuilding_;

  std::shared_ptr<Player> localPlayer_;
  std::unique_ptr<Room> room_;

  std::map<int, Ref<NetworkView>> views_;  ///< Live views by id, scene views included.
  std::map<int, int> sceneViewOwners_;     ///< Scene views the room gave to a player.
  int nextViewNumber_ = 1;
  std::vector<RelayCallbacks*> callbackTargets_;
  std::vector<Ref<AnimatorView>> animatorViews_;
};

template <class F>
void RelayClient::Notify(F&& fn) {
  // Components hear events while enabled and active, in scene order; explicit
  // targets always. A listener removed by an earlier one is skipped.
  std::vector<std::pair<Ref<Component>, RelayCallbacks*>> components;
  world_.ForEachObject([&](GameObject* g) {
    if (!g->activeInHierarchy()) return;
    for (const auto& c : g->components()) {
      if (!c->IsAlive() || !c->enabled()) continue;
      if (auto* cb = dynamic_cast<RelayCallbacks*>(c.get())) components.emplace_back(Ref<Component>(c.get()), cb);
    }
  });
  const std::vector<RelayCallbacks*> explicitTargets = callbackTargets_;
  auto guarded = [&](RelayCallbacks& target) {
    try {
      fn(target);
    } catch (const std::exception& e) {
      world_.log().Error(std::string("Relay: a callback threw: ") + e.what());
    }
  };
  for (RelayCallbacks* t : explicitTargets) {
    if (std::find(callbackTargets_.begin(), callbackTargets_.end(), t) != callbackTargets_.end()) guarded(*t);
  }
  for (auto& [ref, cb] : components) {
    if (ref && ref->enabled()) guarded(*cb);
  }
}

}  // namespace hw

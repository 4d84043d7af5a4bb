#pragma once
// What the relay client tells the game. A component that derives from
// RelayCallbacks hears every event while it is enabled and its object active
// (the client looks such components up when it delivers, in scene order); any
// other object registers with RelayClient::AddCallbackTarget. Events are
// delivered on the World's main thread at the start of its frame, or at once
// for what this client does itself (offline mode, calls to itself).
#include <string>
#include <vector>

#include "net/client/NetValue.h"
#include "net/client/NetworkMessageInfo.h"
#include "net/client/RelayTypes.h"

namespace hw {

class Player;
class NetworkView;

class RelayCallbacks {
 public:
  virtual ~RelayCallbacks() = default;
  // ---- Connection ----
  virtual void OnConnected() {}
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}
  // ---- Lobby ----
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& /*roomList*/) {}
  virtual void OnLobbyStatisticsUpdate(const std::vector<TypedLobbyInfo>& /*lobbyStatistics*/) {}
  // ---- Rooms ----
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(short /*returnCode*/, const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(short /*returnCode*/, const std::string& /*message*/) {}
  virtual void OnJoinRandomFailed(short /*returnCode*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(Player& /*newPlayer*/) {}
  virtual void OnPlayerLeftRoom(Player& /*otherPlayer*/) {}
  virtual void OnMasterClientSwitched(Player& /*newMasterClient*/) {}
  virtual void OnRoomPropertiesUpdate(const Properties& /*propertiesThatChanged*/) {}
  virtual void OnPlayerPropertiesUpdate(Player& /*targetPlayer*/, const Properties& /*changedProps*/) {}
  // ---- Ownership of network views ----
  /// Sent to the owner of a view whose ownership option is Request; it may answer
  /// with TransferOwnership.
  virtual void OnOwnershipRequest(NetworkView& /*targetView*/, Player& /*requestingPlayer*/) {}
  virtual void OnOwnershipTransfered(NetworkView& /*targetView*/, Player* /*previousOwner*/) {}
};

/// Components on a networked object that want to hear of its creation, after
/// their Awake and before their Start, on the creating client and on every other.
class NetworkInstantiateCallback {
 public:
  virtual ~NetworkInstantiateCallback() = default;
  virtual void OnNetworkInstantiate(const NetworkMessageInfo& info) = 0;
};

/// Components whose state a network view streams: the owner writes, the others read.
class NetworkObservable {
 public:
  virtual ~NetworkObservable() = default;
  virtual void OnSerializeView(class NetworkStream& stream, const NetworkMessageInfo& info) = 0;
};

}  // namespace hw

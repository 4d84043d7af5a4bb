/*
 * Gives the enumerator name of a message kind as a view of a string literal, which stays valid for
 * the whole program; the codec puts it in front of its error texts.
 */
#include "net/protocol/Messages.h"

namespace hw::net {

// Decode asks only for kinds it has already found in its table, so it gets a real name. The
// request field of JoinRoomResult and OperationRefused is different: it is cast from a raw byte
// and may hold any value. As there is no default case, a compiler that warns about unhandled
// enumerators reports a kind added without a name.
std::string_view MessageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Connect: return "Connect";
    case MessageKind::Ping: return "Ping";
    case MessageKind::JoinLobby: return "JoinLobby";
    case MessageKind::LeaveLobby: return "LeaveLobby";
    case MessageKind::CreateRoom: return "CreateRoom";
    case MessageKind::JoinRoom: return "JoinRoom";
    case MessageKind::JoinOrCreateRoom: return "JoinOrCreateRoom";
    case MessageKind::JoinRandomRoom: return "JoinRandomRoom";
    case MessageKind::LeaveRoom: return "LeaveRoom";
    case MessageKind::SetRoomProperties: return "SetRoomProperties";
    case MessageKind::SetPlayerProperties: return "SetPlayerProperties";
    case MessageKind::SetNickname: return "SetNickname";
    case MessageKind::SetRoomFlags: return "SetRoomFlags";
    case MessageKind::RequestOwnership: return "RequestOwnership";
    case MessageKind::TransferOwnership: return "TransferOwnership";
    case MessageKind::Destroy: return "Destroy";
    case MessageKind::Instantiate: return "Instantiate";
    case MessageKind::Rpc: return "Rpc";
    case MessageKind::ViewStream: return "ViewStream";
    case MessageKind::LoadLevel: return "LoadLevel";
    case MessageKind::ConnectResult: return "ConnectResult";
    case MessageKind::Pong: return "Pong";
    case MessageKind::LobbyJoined: return "LobbyJoined";
    case MessageKind::LobbyStats: return "LobbyStats";
    case MessageKind::RoomList: return "RoomList";
    case MessageKind::JoinRoomResult: return "JoinRoomResult";
    case MessageKind::LeftRoom: return "LeftRoom";
    case MessageKind::PlayerJoined: return "PlayerJoined";
    case MessageKind::PlayerLeft: return "PlayerLeft";
    case MessageKind::MasterClientSwitched: return "MasterClientSwitched";
    case MessageKind::RoomPropertiesChanged: return "RoomPropertiesChanged";
    case MessageKind::PlayerPropertiesChanged: return "PlayerPropertiesChanged";
    case MessageKind::NicknameChanged: return "NicknameChanged";
    case MessageKind::RoomFlagsChanged: return "RoomFlagsChanged";
    case MessageKind::OwnershipRequested: return "OwnershipRequested";
    case MessageKind::OwnershipChanged: return "OwnershipChanged";
    case MessageKind::Destroyed: return "Destroyed";
    case MessageKind::OperationRefused: return "OperationRefused";
    case MessageKind::Kicked: return "Kicked";
  }
  // Values in the gaps land here: a request byte of 17 lies between Destroy (16) and Instantiate
  // (32) and gives Unknown. Callers thus get printable text for any byte.
  return "Unknown";
}

}  // namespace hw::net

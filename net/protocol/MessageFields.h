/*
 * Defines the wire layout of each message as a sequence of calls on an archive, which either
 * writes the field or overwrites it from input. The order of calls is the format, so reordering,
 * adding or dropping one changes what both sides must speak. Shared parts such as RoomOptions have
 * their own overloads, reached directly or through the archive's list. The strings passed along
 * are labels for error texts and never reach the wire; the limits bind only when reading.
 */
#pragma once
// The field list of every message, written once and used both to encode and
// to decode: `A` is WireArchiveWriter or WireArchiveReader (MessageCodec.cpp).
#include "net/protocol/Messages.h"
#include "net/protocol/ProtocolLimits.h"

namespace hw::net {

// Checks form, not meaning: a negative playerTtlMs passes, as it stands for the life of the room.
// lobbyProperties are keys of customProperties, hence the table's entry limit.
template <class A> void Fields(A& a, RoomOptions& m) {
  a.u8(m.maxPlayers);
  a.boolean(m.isVisible, "isVisible");
  a.boolean(m.isOpen, "isOpen");
  a.table(m.customProperties, "customProperties");
  a.names(m.lobbyProperties, "lobbyProperties", kMaxTableEntries);
  a.i32(m.playerTtlMs);
  a.i32(m.emptyRoomTtlMs);
  a.boolean(m.cleanupCacheOnLeave, "cleanupCacheOnLeave");
}
template <class A> void Fields(A& a, PlayerInfo& m) {
  a.i32(m.actorNumber);
  a.name(m.nickname, "nickname");
  a.name(m.userId, "userId");
  a.table(m.properties, "player properties");
  a.boolean(m.isInactive, "isInactive");
}
template <class A> void Fields(A& a, RoomListEntry& m) {
  a.name(m.name, "room name");
  a.u8(m.playerCount);
  a.u8(m.maxPlayers);
  a.boolean(m.isOpen, "isOpen");
  a.table(m.properties, "lobby properties");
}
// Carries (view id, owner actor). The pair is a std type, so lookup by argument type does not lead
// here; the archives find this overload because the header is included before they are defined.
template <class A> void Fields(A& a, std::pair<std::int32_t, std::int32_t>& m) {
  a.i32(m.first);
  a.i32(m.second);
}
template <class A> void Fields(A& a, RoomSnapshot& m) {
  a.name(m.name, "room name");
  Fields(a, m.options);
  a.i32(m.masterActor);
  a.name(m.levelName, "level name");
  // The last number is a floor for one entry's size. A PlayerInfo takes at least 4 + 4 + 4 + 1 =
  // 13 bytes besides its table. Raising it above the smallest real entry would turn away valid
  // lists.
  a.list(m.players, "players", kMaxPlayersPerRoom, 14);
  // Two int32 make exactly 8 bytes.
  a.list(m.sceneViewOwners, "scene view owners", kMaxSceneViewOwners, 8);
}
template <class A> void Fields(A& a, ViewStreamEntry& m) {
  a.i32(m.viewId);
  a.bytes(m.data, "stream data", kMaxBytesLength);
}

// Six strings, so an all-empty one is 24 bytes of zero lengths after the header. The token has a
// method of its own because its length limit differs from that of names.
template <class A> void Fields(A& a, ConnectMsg& m) {
  a.name(m.appId, "appId");
  a.name(m.gameVersion, "gameVersion");
  a.name(m.region, "region");
  a.name(m.userId, "userId");
  a.token(m.token);
  a.name(m.nickname, "nickname");
}
template <class A> void Fields(A& a, PingMsg& m) { a.f64(m.clientTime); }
// No fields: the message is its two header bytes, and Decode refuses a third.
template <class A> void Fields(A&, JoinLobbyMsg&) {}
template <class A> void Fields(A&, LeaveLobbyMsg&) {}
template <class A> void Fields(A& a, CreateRoomMsg& m) {
  a.name(m.roomName, "room name");
  Fields(a, m.options);
  a.table(m.playerProperties, "player properties");
}
template <class A> void Fields(A& a, JoinRoomMsg& m) {
  a.name(m.roomName, "room name");
  a.boolean(m.rejoin, "rejoin");
  a.table(m.playerProperties, "player properties");
}
// Same layout as CreateRoomMsg; only the kind byte in the header tells them apart.
template <class A> void Fields(A& a, JoinOrCreateRoomMsg& m) {
  a.name(m.roomName, "room name");
  Fields(a, m.options);
  a.table(m.playerProperties, "player properties");
}
template <class A> void Fields(A& a, JoinRandomRoomMsg& m) {
  a.table(m.expectedProperties, "expected properties");
  a.u8(m.expectedMaxPlayers);
  a.table(m.playerProperties, "player properties");
}
template <class A> void Fields(A& a, LeaveRoomMsg& m) { a.boolean(m.becomeInactive, "becomeInactive"); }
template <class A> void Fields(A& a, SetRoomPropertiesMsg& m) {
  a.table(m.properties, "properties");
  a.table(m.expected, "expected properties");
  a.boolean(m.masterOnly, "masterOnly");
}
template <class A> void Fields(A& a, SetPlayerPropertiesMsg& m) {
  a.i32(m.actorNumber);
  a.table(m.properties, "properties");
  a.table(m.expected, "expected properties");
  a.boolean(m.masterOnly, "masterOnly");
}
template <class A> void Fields(A& a, SetNicknameMsg& m) { a.name(m.nickname, "nickname"); }
// Closing a room without touching its visibility is sent as the bytes 0 and 2.
template <class A> void Fields(A& a, SetRoomFlagsMsg& m) {
  a.optionalBool(m.isOpen, "isOpen");
  a.optionalBool(m.isVisible, "isVisible");
}
template <class A> void Fields(A& a, RequestOwnershipMsg& m) { a.i32(m.viewId); }
template <class A> void Fields(A& a, TransferOwnershipMsg& m) {
  a.i32(m.viewId);
  a.i32(m.newOwner);
}
template <class A> void Fields(A& a, DestroyMsg& m) { a.i32(m.viewId); }
// sender and owner must stay first, in this order: StampInstantiateOwner patches the owner at a
// fixed offset in the encoded bytes.
template <class A> void Fields(A& a, InstantiateMsg& m) {
  a.i32(m.sender);
  a.i32(m.owner);
  a.name(m.templateName, "template name");
  a.ints(m.viewIds, "view ids", kMaxViewsPerObject);
  a.vector3(m.position, "position");
  a.quaternion(m.rotation, "rotation");
  a.u8(m.group);
  a.values(m.data, "instantiation data");
  a.boolean(m.roomObject, "roomObject");
}
// targetActor is on the wire for every target, not just Player, so the layout does not depend on
// an earlier field.
template <class A> void Fields(A& a, RpcMsg& m) {
  a.i32(m.sender);
  a.i32(m.viewId);
  a.name(m.method, "method");
  a.target(m.target);
  a.i32(m.targetActor);
  a.values(m.args, "call arguments");
}
template <class A> void Fields(A& a, ViewStreamMsg& m) {
  a.i32(m.sender);
  // The floor of 8 is an entry without data: a 4-byte view id and a 4-byte length of zero.
  a.list(m.entries, "stream entries", kMaxStreamEntries, 8);
}
template <class A> void Fields(A& a, LoadLevelMsg& m) {
  a.i32(m.sender);
  a.name(m.levelName, "level name");
}
// The message goes through text, which has a separate limit from the one for names and ids.
template <class A> void Fields(A& a, ConnectResultMsg& m) {
  a.code(m.code);
  a.text(m.message, "message");
  a.name(m.userId, "userId");
  a.name(m.region, "region");
  a.f64(m.serverTime);
}
template <class A> void Fields(A& a, PongMsg& m) {
  a.f64(m.clientTime);
  a.f64(m.serverTime);
}
template <class A> void Fields(A&, LobbyJoinedMsg&) {}
template <class A> void Fields(A& a, LobbyStatsMsg& m) {
  a.i32(m.playersOnline);
  a.i32(m.playersInRooms);
  a.i32(m.rooms);
}
template <class A> void Fields(A& a, RoomListMsg& m) {
  a.boolean(m.first, "first");
  a.boolean(m.last, "last");
  // The floor of 11 is 4 for an empty name, 3 for the single-byte fields and 4 for the table.
  a.list(m.rooms, "rooms", kMaxRoomListEntries, 11);
}
// The snapshot is written on failure too, then with its default contents, so a refusal has the
// same shape as a success.
template <class A> void Fields(A& a, JoinRoomResultMsg& m) {
  a.kind(m.request);
  a.code(m.code);
  a.text(m.message, "message");
  a.boolean(m.created, "created");
  a.boolean(m.rejoined, "rejoined");
  a.i32(m.localActor);
  Fields(a, m.room);
}
template <class A> void Fields(A&, LeftRoomMsg&) {}
template <class A> void Fields(A& a, PlayerJoinedMsg& m) {
  Fields(a, m.player);
  a.boolean(m.rejoined, "rejoined");
}
template <class A> void Fields(A& a, PlayerLeftMsg& m) {
  a.i32(m.actorNumber);
  a.boolean(m.becameInactive, "becameInactive");
}
template <class A> void Fields(A& a, MasterClientSwitchedMsg& m) {
  a.i32(m.newMaster);
  a.i32(m.previousMaster);
}
template <class A> void Fields(A& a, RoomPropertiesChangedMsg& m) {
  a.i32(m.sender);
  a.table(m.properties, "properties");
}
template <class A> void Fields(A& a, PlayerPropertiesChangedMsg& m) {
  a.i32(m.sender);
  a.i32(m.actorNumber);
  a.table(m.properties, "properties");
}
template <class A> void Fields(A& a, NicknameChangedMsg& m) {
  a.i32(m.actorNumber);
  a.name(m.nickname, "nickname");
}
template <class A> void Fields(A& a, RoomFlagsChangedMsg& m) {
  a.boolean(m.isOpen, "isOpen");
  a.boolean(m.isVisible, "isVisible");
}
// Three int32 in a row: swapping two of them on one side would still decode, with the ids silently
// exchanged.
template <class A> void Fields(A& a, OwnershipRequestedMsg& m) {
  a.i32(m.viewId);
  a.i32(m.requester);
  a.i32(m.currentOwner);
}
template <class A> void Fields(A& a, OwnershipChangedMsg& m) {
  a.i32(m.viewId);
  a.i32(m.newOwner);
  a.i32(m.previousOwner);
}
// The view id comes before the sender here, unlike in the forwarded messages, which start with the
// sender.
template <class A> void Fields(A& a, DestroyedMsg& m) {
  a.i32(m.viewId);
  a.i32(m.sender);
}
// request and code are taken from the wire without a check against the known values.
template <class A> void Fields(A& a, OperationRefusedMsg& m) {
  a.kind(m.request);
  a.code(m.code);
  a.text(m.message, "message");
}
template <class A> void Fields(A& a, KickedMsg& m) {
  a.code(m.code);
  a.text(m.message, "message");
}

}  // namespace hw::net

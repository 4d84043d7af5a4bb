#pragma once
// Hard limits of the wire format. The decoder refuses anything past them, so a
// hostile peer can make us allocate at most about one message's worth of memory.
// The server may configure a smaller whole-message limit for what clients send.
#include <cstddef>
#include <cstdint>

namespace hw::net {

/// Bumped on any incompatible change of the encoding or the message set.
inline constexpr std::uint8_t kProtocolVersion = 1;

/// Whole encoded message, header included. Sized so a join result that lists
/// every player of a full room with all their properties still fits.
inline constexpr std::size_t kMaxMessageBytes = 256 * 1024;
/// Default limit for what a client may send; servers can lower or raise it up to kMaxMessageBytes.
inline constexpr std::size_t kDefaultClientMessageBytes = 16 * 1024;
/// Names: application ids, versions, regions, rooms, templates, methods, property keys, user ids, nicknames, levels.
inline constexpr std::size_t kMaxNameBytes = 128;
/// Free text values (string properties, call arguments, error messages).
inline constexpr std::size_t kMaxStringBytes = 4096;
/// Authentication tokens.
inline constexpr std::size_t kMaxTokenBytes = 512;
/// Byte-array values and one view's stream payload.
inline constexpr std::size_t kMaxBytesLength = 16 * 1024;
/// Elements of an int or float array value.
inline constexpr std::size_t kMaxArrayLength = 4096;
/// Entries of one hashtable.
inline constexpr std::size_t kMaxTableEntries = 256;
/// Tables nested in tables; a flat property table has depth 1.
inline constexpr int kMaxValueDepth = 4;
/// Arguments of one remote call or one instantiation's data.
inline constexpr std::size_t kMaxCallArguments = 32;
/// View ids of one instantiated object (its root view and child views).
inline constexpr std::size_t kMaxViewsPerObject = 32;
/// Views in one stream message.
inline constexpr std::size_t kMaxStreamEntries = 256;
/// Players listed in one join result; also the hard cap of a room's size.
inline constexpr std::size_t kMaxPlayersPerRoom = 64;
/// Rooms in one room-list message; longer lists come in several parts.
inline constexpr std::size_t kMaxRoomListEntries = 512;
/// Scene views listed with an owner other than the room in a join result.
inline constexpr std::size_t kMaxSceneViewOwners = 4096;
/// Encoded size of one player's or one room's whole property table, kept by the server.
inline constexpr std::size_t kMaxPropertiesBytes = 3 * 1024;
/// Encoded size of a room's lobby-visible properties as listed in the lobby.
inline constexpr std::size_t kMaxLobbyPropertiesBytes = 512;

}  // namespace hw::net

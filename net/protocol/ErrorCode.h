#pragma once
// Return codes of relay operations, carried on the wire as int16.
#include <cstdint>
#include <string_view>

namespace hw::net {

enum class ErrorCode : std::int16_t {
  Ok = 0,
  // Connection and identity.
  ProtocolVersionMismatch = 1,
  InvalidApplication = 2,      ///< Application id not served here.
  GameVersionRefused = 3,      ///< Application known, game version not accepted.
  UnknownRegion = 4,
  InvalidAuthentication = 5,   ///< Token missing or wrong.
  AuthenticationExpired = 6,   ///< Token was valid once; its expiry has passed.
  ServerFull = 7,
  NotConnected = 8,            ///< An operation arrived before a successful connect.
  // Rooms.
  GameDoesNotExist = 20,
  GameFull = 21,
  GameClosed = 22,
  GameIdAlreadyExists = 23,
  NoRandomMatchFound = 24,
  JoinFailedFoundInactiveJoiner = 25,  ///< Use a rejoin to come back as that actor.
  JoinFailedWithRejoinerNotFound = 26, ///< Nothing to rejoin: unknown user, ttl 0 or passed.
  MaxRoomsReached = 27,
  AlreadyInRoom = 28,
  NotInRoom = 29,
  InvalidRoomOptions = 30,
  // In-room operations.
  UnknownView = 40,
  ViewIdRefused = 41,          ///< Not in the sender's block, or already in use.
  TemplateNotAllowed = 42,
  NotAllowed = 43,             ///< Destroy, ownership or level change by someone not entitled.
  PropertiesTooLarge = 44,
  PropertyCheckFailed = 45,    ///< Expected values did not match (compare-and-set).
  UnknownPlayer = 46,
  // Abuse.
  MalformedMessage = 60,
  MessageTooLarge = 61,
  RateLimited = 62,
  Kicked = 63,
};

std::string_view ErrorCodeName(ErrorCode code);

}  // namespace hw::net

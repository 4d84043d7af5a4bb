/*
 * Maps each relay return code to the text of its enumerator. The lookup keeps no state and
 * allocates nothing: the views point at string literals, which last for the whole program, so a
 * caller may hold on to them.
 */
#include "net/protocol/ErrorCode.h"

namespace hw::net {

std::string_view ErrorCodeName(ErrorCode code) {
  // There is no default case, so a compiler that warns about unhandled enumerators points here
  // when a code is added to the enum without a name.
  switch (code) {
    case ErrorCode::Ok: return "Ok";
    case ErrorCode::ProtocolVersionMismatch: return "ProtocolVersionMismatch";
    case ErrorCode::InvalidApplication: return "InvalidApplication";
    case ErrorCode::GameVersionRefused: return "GameVersionRefused";
    case ErrorCode::UnknownRegion: return "UnknownRegion";
    case ErrorCode::InvalidAuthentication: return "InvalidAuthentication";
    case ErrorCode::AuthenticationExpired: return "AuthenticationExpired";
    case ErrorCode::ServerFull: return "ServerFull";
    case ErrorCode::NotConnected: return "NotConnected";
    case ErrorCode::GameDoesNotExist: return "GameDoesNotExist";
    case ErrorCode::GameFull: return "GameFull";
    case ErrorCode::GameClosed: return "GameClosed";
    case ErrorCode::GameIdAlreadyExists: return "GameIdAlreadyExists";
    case ErrorCode::NoRandomMatchFound: return "NoRandomMatchFound";
    case ErrorCode::JoinFailedFoundInactiveJoiner: return "JoinFailedFoundInactiveJoiner";
    case ErrorCode::JoinFailedWithRejoinerNotFound: return "JoinFailedWithRejoinerNotFound";
    case ErrorCode::MaxRoomsReached: return "MaxRoomsReached";
    case ErrorCode::AlreadyInRoom: return "AlreadyInRoom";
    case ErrorCode::NotInRoom: return "NotInRoom";
    case ErrorCode::InvalidRoomOptions: return "InvalidRoomOptions";
    case ErrorCode::UnknownView: return "UnknownView";
    case ErrorCode::ViewIdRefused: return "ViewIdRefused";
    case ErrorCode::TemplateNotAllowed: return "TemplateNotAllowed";
    case ErrorCode::NotAllowed: return "NotAllowed";
    case ErrorCode::PropertiesTooLarge: return "PropertiesTooLarge";
    case ErrorCode::PropertyCheckFailed: return "PropertyCheckFailed";
    case ErrorCode::UnknownPlayer: return "UnknownPlayer";
    case ErrorCode::MalformedMessage: return "MalformedMessage";
    case ErrorCode::MessageTooLarge: return "MessageTooLarge";
    case ErrorCode::RateLimited: return "RateLimited";
    case ErrorCode::Kicked: return "Kicked";
  }
  // Reached by a value that has no enumerator. The enum's int16 type can hold one, and the decoder
  // casts the wire value unchecked: a received 9 lies in the gap between 8 and 20 and ends up
  // here.
  return "Unknown";
}

}  // namespace hw::net

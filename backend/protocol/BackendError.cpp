/*
 * Maps each error code to a name and to an HTTP status. The two switches treat an unlisted code
 * differently: ErrorName has no default label, which lets a compiler warn about a forgotten
 * enumerator, while HttpStatusFor quietly answers 400.
 */
#include "backend/protocol/BackendError.h"

namespace hw::backend {

std::string_view ErrorName(BackendError e) {
  switch (e) {
    case BackendError::None: return "None";
    case BackendError::Failure: return "Failure";
    case BackendError::EmailAlreadyInUse: return "EmailAlreadyInUse";
    case BackendError::InvalidEmail: return "InvalidEmail";
    case BackendError::WrongPassword: return "WrongPassword";
    case BackendError::TooManyRequests: return "TooManyRequests";
    case BackendError::UserNotFound: return "UserNotFound";
    case BackendError::InvalidUserToken: return "InvalidUserToken";
    case BackendError::UserTokenExpired: return "UserTokenExpired";
    case BackendError::NetworkRequestFailed: return "NetworkRequestFailed";
    case BackendError::WeakPassword: return "WeakPassword";
    case BackendError::MissingEmail: return "MissingEmail";
    case BackendError::MissingPassword: return "MissingPassword";
    case BackendError::PermissionDenied: return "PermissionDenied";
    case BackendError::InvalidPath: return "InvalidPath";
    case BackendError::InvalidValue: return "InvalidValue";
    case BackendError::TooLarge: return "TooLarge";
    case BackendError::BadRequest: return "BadRequest";
    case BackendError::UnknownOperation: return "UnknownOperation";
    case BackendError::Unavailable: return "Unavailable";
  }
  // Reached only by a number that is no enumerator, such as 99 cast to BackendError.
  return "Unknown";
}

// Several codes share a status, so the status cannot be turned back into a code: 401 may be
// WrongPassword, InvalidUserToken or UserTokenExpired.
int HttpStatusFor(BackendError e) {
  switch (e) {
    case BackendError::None: return 200;
    case BackendError::Failure: return 500;
    case BackendError::EmailAlreadyInUse: return 409;
    case BackendError::WrongPassword:
    case BackendError::InvalidUserToken:
    case BackendError::UserTokenExpired: return 401;
    case BackendError::UserNotFound:
    case BackendError::UnknownOperation: return 404;
    case BackendError::TooManyRequests: return 429;
    case BackendError::PermissionDenied: return 403;
    case BackendError::TooLarge: return 413;
    case BackendError::Unavailable:
    case BackendError::NetworkRequestFailed: return 503;
    // Covers InvalidEmail, WeakPassword, MissingEmail, MissingPassword, InvalidPath, InvalidValue
    // and BadRequest, all about what the request contains. A new code lands here too until it gets
    // its own case.
    default: return 400;
  }
}

}  // namespace hw::backend

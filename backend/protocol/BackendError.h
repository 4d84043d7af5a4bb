#pragma once
// Error codes of the backend, as numbers on the wire. The account codes are
// the ones the sign-in screen turns into texts (8, 11, 12, 14, 23, 38); the
// others are ours and reach the game as "Ошибка: " + the number.
#include <optional>
#include <string>
#include <string_view>

namespace hw::backend {

enum class BackendError : int {
  None = 0,
  Failure = 1,               ///< Internal: the store failed; nothing was changed.
  EmailAlreadyInUse = 8,
  InvalidEmail = 11,
  WrongPassword = 12,
  TooManyRequests = 13,      ///< Sign-in throttled for this account or address.
  UserNotFound = 14,
  InvalidUserToken = 17,     ///< No session, a forged one or one signed out.
  UserTokenExpired = 18,
  NetworkRequestFailed = 19, ///< Client side: the server could not be reached.
  WeakPassword = 23,
  MissingEmail = 37,
  MissingPassword = 38,
  // The data tree and the rest of the service.
  PermissionDenied = 101,    ///< The rules refuse this path or value for this user.
  InvalidPath = 102,
  InvalidValue = 103,        ///< Not JSON, a bad key, or a value the rules refuse.
  TooLarge = 104,            ///< Body, value or stored document past its limit.
  BadRequest = 105,          ///< The request itself is malformed.
  UnknownOperation = 106,
  Unavailable = 107,         ///< A feature this server is not set up for (relay tokens without a secret).
};

std::string_view ErrorName(BackendError e);
/// The HTTP status the server answers with for this error.
int HttpStatusFor(BackendError e);

/// An error with a message for the log; messages never carry passwords or tokens.
struct ServiceError {
  BackendError code = BackendError::Failure;
  std::string message;
};

}  // namespace hw::backend

namespace hw::backend {

/// A value or a coded error: what the service's operations return.
template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  Outcome(ServiceError error) : error_(std::move(error)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const ServiceError& error() const { return error_; }

 private:
  std::optional<T> value_;
  ServiceError error_;
};

/// Nothing, or why an action failed.
using Failure = std::optional<ServiceError>;

inline ServiceError Fail(BackendError code, std::string message) { return ServiceError{code, std::move(message)}; }

}  // namespace hw::backend

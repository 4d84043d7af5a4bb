#pragma once
// What the client's completions carry.
#include <cstdint>
#include <string>

#include "backend/protocol/BackendError.h"
#include "backend/protocol/CheckedJson.h"

namespace hw::backend {

struct BackendUser {
  std::string uid;  ///< The account's user id (`UserId`).
  std::string email;
};

/// The outcome of any operation: ok, or a code (BackendError) with a message for the log.
struct BackendResult {
  BackendError error = BackendError::None;
  std::string message;
  bool ok() const { return error == BackendError::None; }
  int code() const { return static_cast<int>(error); }
};

struct AuthResult : BackendResult {
  BackendUser user;
};

/// A value read once from the data tree.
struct DataSnapshot : BackendResult {
  bool exists = false;
  Json value;
  /// The value as JSON text ("null" when there is none).
  std::string GetRawJsonValue() const { return DumpJson(value); }
};

struct RelayTokenResult : BackendResult {
  std::string token;
  std::string userId;
  std::int64_t expiresUnixSeconds = 0;
};

struct PushMessage {
  std::int64_t id = 0;
  std::string title;  ///< The notification part.
  std::string body;
  std::int64_t sentMillis = 0;
};

enum class DependencyStatus { Available, UnavailableOther };

/// A remote configuration value: kept as text, read as the type asked for.
struct ConfigValue {
  enum class Source { Static, Default, Remote };
  std::string text;
  Source source = Source::Static;
  const std::string& StringValue() const { return text; }
  double DoubleValue() const;
  std::int64_t LongValue() const;
  bool BooleanValue() const;
};

}  // namespace hw::backend

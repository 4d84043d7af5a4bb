#pragma once
// E-mail and password accounts and their sessions. A session token is 32
// random bytes shown to the client once; the store keeps only its BLAKE2b hash
// and expiry, so a copy of the database signs nobody in.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backend/protocol/BackendError.h"
#include "backend/service/LoginThrottle.h"
#include "backend/service/PasswordHasher.h"
#include "backend/storage/Store.h"

namespace hw::backend {

struct SignedIn {
  std::string uid;
  std::string email;
  std::string token;
  std::int64_t expiresMillis = 0;
};

/// E-mail with surrounding blanks removed and lower-cased (addresses differ by case only in theory).
std::string NormalizeEmail(const std::string& email);
/// One '@', a non-empty local part, a dotted domain, no blanks or controls, at most 254 bytes.
bool IsValidEmail(const std::string& normalized);
/// Characters (UTF-8 code points) in `text`.
std::size_t CharacterCount(const std::string& text);

class Accounts {
 public:
  static constexpr std::size_t kMinPasswordCharacters = 6;
  static constexpr std::size_t kMaxPasswordBytes = 1024;

  Accounts(Store& store, const ServiceSettings& settings, std::function<std::int64_t()> nowMillis);

  Outcome<SignedIn> Register(const std::string& email, const std::string& password, const std::string& address);
  Outcome<SignedIn> SignIn(const std::string& email, const std::string& password, const std::string& address);
  Failure SignOut(const std::string& token);
  /// The uid a session token belongs to.
  Outcome<std::string> Authenticate(const std::string& token);
  Outcome<AccountRecord> Find(const std::string& uid);
  Outcome<AccountRecord> FindByEmail(const std::string& email);

  static std::string HashToken(const std::string& token);

 private:
  Failure CheckCredentials(const std::string& email, const std::string& password);
  Outcome<SignedIn> OpenSession(const AccountRecord& account);

  Store& store_;
  const ServiceSettings& settings_;
  std::function<std::int64_t()> now_;
  PasswordHasher hasher_;
  LoginThrottle throttle_;
};

}  // namespace hw::backend

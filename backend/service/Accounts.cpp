/*
 * Registers accounts, signs them in and turns session tokens back into uids. Register and SignIn
 * normalize the e-mail, check the credentials, ask the throttle and only then reach the store and
 * the password hasher; both finish in OpenSession, which issues the token. Authenticate and
 * SignOut hash the token they are given in the same way to find its row. Normalizing and token
 * hashing must stay identical on the writing and the reading side, or existing accounts and
 * sessions are no longer found.
 */
#include "backend/service/Accounts.h"

#include <sodium.h>

#include <array>

namespace hw::backend {
namespace {

// Gives two hex digits per byte, so 32 bytes become 64 characters.
std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating zero, hence the extra byte here and the pop_back
  // after it.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  hex.pop_back();
  // Wipes the raw bytes before the vector frees them; an ordinary fill could be optimised away.
  sodium_memzero(raw.data(), raw.size());
  return hex;
}

/// 28 letters and digits: a valid path segment with about 166 bits of randomness.
std::string NewUid() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string uid(28, 'A');
  // The - 1 leaves out the literal's terminating zero, giving indexes 0 to 61. randombytes_uniform
  // avoids the bias that a plain remainder would give.
  for (char& c : uid) c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return uid;
}

ServiceError StoreFailure(const std::string& what) { return Fail(BackendError::Failure, what); }

}  // namespace

std::string NormalizeEmail(const std::string& email) {
  const auto isBlank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t begin = 0, end = email.size();
  while (begin < end && isBlank(static_cast<unsigned char>(email[begin]))) ++begin;
  while (end > begin && isBlank(static_cast<unsigned char>(email[end - 1]))) --end;
  std::string out = email.substr(begin, end - begin);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool IsValidEmail(const std::string& e) {
  if (e.empty() || e.size() > 254) return false;
  const std::size_t at = e.find('@');
  if (at == std::string::npos || at == 0 || e.find('@', at + 1) != std::string::npos) return false;
  const std::string domain = e.substr(at + 1);
  const std::size_t dot = domain.rfind('.');
  // The last dot must have text on both sides, so a@b, a@.b and a@b. are all refused.
  if (domain.empty() || dot == std::string::npos || dot == 0 || dot + 1 == domain.size()) return false;
  // The front test still matters for a@.b.c, where the last dot found above is the later one.
  if (domain.find("..") != std::string::npos || domain.front() == '.' || e.find("..") != std::string::npos) return false;
  // The unsigned type keeps bytes from 0x80 up from turning negative and failing the <= 0x20 test,
  // so non-ASCII letters are accepted.
  for (unsigned char c : e) {
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '(' || c == ')' || c == ',' || c == ':' || c == ';' || c == '<' ||
        c == '>' || c == '[' || c == ']' || c == '\\') {
      return false;
    }
  }
  return true;
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a character.
// "é" is two bytes, C3 A9, and counts once.
std::size_t CharacterCount(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The store and the settings are held by reference, so both must outlive this object.
Accounts::Accounts(Store& store, const ServiceSettings& settings, std::function<std::int64_t()> nowMillis)
    : store_(store),
      settings_(settings),
      now_(std::move(nowMillis)),
      hasher_(settings.passwordCost, settings.hashThreads),
      throttle_(settings.signIn) {}

// Has no key or salt, so equal tokens give equal text and a session can be looked up by it.
// Changing the hash or its length would orphan the sessions already stored.
std::string Accounts::HashToken(const std::string& token) {
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     nullptr, 0);
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}

// Expects a normalized e-mail; nullopt means the input passed. The minimum password length is left
// to Register, so a short password at sign-in is reported as wrong and not as weak.
Failure Accounts::CheckCredentials(const std::string& email, const std::string& password) {
  if (email.empty()) return Fail(BackendError::MissingEmail, "no e-mail given");
  if (!IsValidEmail(email)) return Fail(BackendError::InvalidEmail, "malformed e-mail");
  if (password.empty()) return Fail(BackendError::MissingPassword, "no password given");
  if (password.size() > kMaxPasswordBytes) return Fail(BackendError::BadRequest, "password longer than 1024 bytes");
  return std::nullopt;
}

Outcome<SignedIn> Accounts::OpenSession(const AccountRecord& account) {
  // The lifetime is in seconds and the clock in milliseconds, hence the factor of 1000.
  SignedIn out{account.uid, account.email, RandomHex(32), now_() + settings_.sessionSeconds * 1000};
  if (auto s = store_.InsertSession({HashToken(out.token), out.uid, out.expiresMillis}); !s) return StoreFailure(s.error());
  return out;
}

// Cheap checks and the throttle come first, and the lookup precedes the hash, so a refused or
// taken e-mail costs no argon2id run.
Outcome<SignedIn> Accounts::Register(const std::string& rawEmail, const std::string& password, const std::string& address) {
  const std::string email = NormalizeEmail(rawEmail);
  if (auto f = CheckCredentials(email, password)) return *f;
  if (CharacterCount(password) < kMinPasswordCharacters) return Fail(BackendError::WeakPassword, "password shorter than 6");
  // No account name is passed here, unlike in SignIn; only the address is.
  if (!throttle_.Admit("", address, now_())) return Fail(BackendError::TooManyRequests, "too many attempts from this address");
  auto existing = store_.FindAccountByEmail(email);
  if (!existing) return StoreFailure(existing.error());
  if (*existing) return Fail(BackendError::EmailAlreadyInUse, "e-mail in use");
  auto hash = hasher_.Hash(password);
  if (!hash) return StoreFailure("password hashing ran out of memory");
  AccountRecord account{NewUid(), email, *hash, now_()};
  auto inserted = store_.InsertAccount(account);
  if (!inserted) return StoreFailure(inserted.error());
  // Two registrations of one address at once: the second finds it taken here.
  if (!*inserted) return Fail(BackendError::EmailAlreadyInUse, "e-mail in use");
  // A new user is signed in at once. If storing the session fails the account remains, and a later
  // SignIn can use it.
  return OpenSession(account);
}

Outcome<SignedIn> Accounts::SignIn(const std::string& rawEmail, const std::string& password, const std::string& address) {
  const std::string email = NormalizeEmail(rawEmail);
  if (auto f = CheckCredentials(email, password)) return *f;
  // Asked before Verify, so that a throttled attempt does not cost a hash.
  if (!throttle_.Admit(email, address, now_())) return Fail(BackendError::TooManyRequests, "too many attempts");
  auto account = store_.FindAccountByEmail(email);
  if (!account) return StoreFailure(account.error());
  // The outer value tells whether the store worked and the inner one whether a row was found; the
  // two lead to different errors.
  if (!*account) return Fail(BackendError::UserNotFound, "no such user");
  if (!hasher_.Verify((*account)->passwordHash, password)) {
    throttle_.RecordFailure(email, now_());
    return Fail(BackendError::WrongPassword, "wrong password");
  }
  throttle_.RecordSuccess(email);
  return OpenSession(**account);
}

Failure Accounts::SignOut(const std::string& token) {
  if (auto s = store_.DeleteSession(HashToken(token)); !s) return StoreFailure(s.error());
  return std::nullopt;
}

Outcome<std::string> Accounts::Authenticate(const std::string& token) {
  if (token.empty()) return Fail(BackendError::InvalidUserToken, "not signed in");
  // Tokens from OpenSession have 64 characters, so longer text than this is refused without
  // hashing it.
  if (token.size() > 256) return Fail(BackendError::InvalidUserToken, "malformed session token");
  auto session = store_.FindSession(HashToken(token));
  if (!session) return StoreFailure(session.error());
  if (!*session) return Fail(BackendError::InvalidUserToken, "unknown session");
  // A session is already over in the very millisecond of its expiry.
  if ((*session)->expiresMillis <= now_()) return Fail(BackendError::UserTokenExpired, "session expired");
  return (*session)->uid;
}

Outcome<AccountRecord> Accounts::Find(const std::string& uid) {
  auto account = store_.FindAccountByUid(uid);
  if (!account) return StoreFailure(account.error());
  if (!*account) return Fail(BackendError::UserNotFound, "no such user");
  return **account;
}

// Normalizes first, so an address typed in another case still matches the stored one.
Outcome<AccountRecord> Accounts::FindByEmail(const std::string& email) {
  auto account = store_.FindAccountByEmail(NormalizeEmail(email));
  if (!account) return StoreFailure(account.error());
  if (!*account) return Fail(BackendError::UserNotFound, "no such user");
  return **account;
}

}  // namespace hw::backend

/*
 * Issues and checks tokens that bind a user id to an expiry with a keyed hash. Issuing and
 * verifying both build the hash input in ComputeMac, so a change to that encoding invalidates
 * tokens already handed out. The user id is not part of the token text: the caller of the check
 * supplies it, and the MAC is recomputed from it and the parsed expiry.
 */
#include "net/protocol/RelayToken.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <vector>

#include "net/protocol/WireWriter.h"

namespace hw::net {
namespace {

constexpr std::string_view kTokenPrefix = "v1.";
using Mac = std::array<unsigned char, crypto_auth_hmacsha256_BYTES>;

// Length-prefixed user id, then the expiry: no two (user, expiry) pairs share a MAC input.
Mac ComputeMac(std::string_view secret, std::string_view userId, std::int64_t expires) {
  std::vector<std::uint8_t> input;
  WireWriter w(input);
  w.String(userId);
  w.I64(expires);
  crypto_auth_hmacsha256_state state;
  // The init/update/final form takes a key of any length, while the one-shot
  // crypto_auth_hmacsha256 needs a fixed-size one.
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
  crypto_auth_hmacsha256_update(&state, input.data(), input.size());
  Mac mac{};
  crypto_auth_hmacsha256_final(&state, mac.data());
  sodium_memzero(&state, sizeof state);
  return mac;
}

bool ParseHex(std::string_view hex, Mac& out) {
  if (hex.size() != out.size() * 2) return false;
  std::size_t binLen = 0;
  return sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &binLen, nullptr) == 0 &&
         binLen == out.size();
}

}  // namespace

std::string IssueRelayToken(std::string_view secret, std::string_view userId, std::int64_t expiresUnixSeconds) {
  const Mac mac = ComputeMac(secret, userId, expiresUnixSeconds);
  // Two digits per byte plus the NUL that sodium_bin2hex appends, so a 32-byte MAC needs 65 chars.
  std::array<char, crypto_auth_hmacsha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), mac.data(), mac.size());
  return std::string(kTokenPrefix) + std::to_string(expiresUnixSeconds) + "." + hex.data();
}

ErrorCode VerifyRelayToken(std::string_view secret, std::string_view userId, std::string_view token,
                           std::int64_t nowUnixSeconds) {
  if (secret.empty() || token.substr(0, kTokenPrefix.size()) != kTokenPrefix) return ErrorCode::InvalidAuthentication;
  const std::string_view rest = token.substr(kTokenPrefix.size());
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0) return ErrorCode::InvalidAuthentication;

  std::int64_t expires = 0;
  const auto [end, err] = std::from_chars(rest.data(), rest.data() + dot, expires);
  // Both tests are needed: overflow shows up in err, while "12x" parses as 12 without an error and
  // only the end position, short of the dot, gives it away.
  if (err != std::errc() || end != rest.data() + dot) return ErrorCode::InvalidAuthentication;

  Mac given{};
  if (!ParseHex(rest.substr(dot + 1), given)) return ErrorCode::InvalidAuthentication;
  const Mac expected = ComputeMac(secret, userId, expires);
  if (sodium_memcmp(given.data(), expected.data(), expected.size()) != 0) return ErrorCode::InvalidAuthentication;
  // The clock is compared last, so an expired result is given only for a token whose MAC matched.
  return expires > nowUnixSeconds ? ErrorCode::Ok : ErrorCode::AuthenticationExpired;
}

}  // namespace hw::net

#pragma once
// Relay tokens: proof from the backend that a user id may connect until an
// expiry. Text form "v1.<expiry unix seconds>.<hex HMAC-SHA256>", the MAC taken
// with the server's secret over the length-prefixed user id and the expiry.
// Neither secrets nor tokens are ever written to a log.
#include <cstdint>
#include <string>
#include <string_view>

#include "net/protocol/ErrorCode.h"

namespace hw::net {

std::string IssueRelayToken(std::string_view secret, std::string_view userId, std::int64_t expiresUnixSeconds);

/// Ok, InvalidAuthentication (missing, malformed or wrong MAC, compared in
/// constant time) or AuthenticationExpired (MAC right, expiry at or before now).
ErrorCode VerifyRelayToken(std::string_view secret, std::string_view userId, std::string_view token,
                           std::int64_t nowUnixSeconds);

}  // namespace hw::net

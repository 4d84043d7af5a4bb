// libFuzzer target for the relay token check: any user id and token text give
// one of the three answers without a crash, a token verifies only for the user
// and expiry it was issued for, and any change to a valid token is refused.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdlib>

#include "net/protocol/RelayToken.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hw::net;
  FuzzedDataProvider in(data, size);
  const std::string secret = "fuzz-secret-of-some-length";
  const std::string user = in.ConsumeRandomLengthString(140);
  const std::int64_t now = in.ConsumeIntegral<std::int64_t>();
  const std::string token = in.ConsumeRandomLengthString(600);

  const ErrorCode any = VerifyRelayToken(secret, user, token, now);
  if (any != ErrorCode::Ok && any != ErrorCode::InvalidAuthentication && any != ErrorCode::AuthenticationExpired) {
    std::abort();
  }

  const std::int64_t expiry = in.ConsumeIntegral<std::int64_t>();
  const std::string issued = IssueRelayToken(secret, user, expiry);
  const ErrorCode own = VerifyRelayToken(secret, user, issued, now);
  if (own != (expiry > now ? ErrorCode::Ok : ErrorCode::AuthenticationExpired)) std::abort();
  if (!issued.empty()) {
    std::string changed = issued;
    const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, changed.size() - 1);
    changed[at] = static_cast<char>(changed[at] ^ (1 + in.ConsumeIntegralInRange<int>(0, 126)));
    if (VerifyRelayToken(secret, user, changed, now) == ErrorCode::Ok && changed != issued) {
      // A hex letter in the other case is the same byte; anything else must fail.
      for (std::size_t i = 0; i < changed.size(); ++i) {
        const auto lower = [](char ch) { return std::tolower(static_cast<unsigned char>(ch)); };
        if (lower(changed[i]) != lower(issued[i])) std::abort();
      }
    }
  }
  if (VerifyRelayToken(secret, user + "x", issued, now) == ErrorCode::Ok) std::abort();
  if (VerifyRelayToken("another-secret-value", user, issued, now) == ErrorCode::Ok) std::abort();
  return 0;
}

// libFuzzer target for the relay message decoder: any bytes must give either a
// message or an error, never a crash; and whatever decodes must re-encode to
// canonical bytes that decode and encode to exactly the same bytes again
// (compared as bytes, since a NaN field never equals itself). Inputs reach
// past the server's limit for client messages, and are decoded under that
// limit as the server does as well as under the protocol's own.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/protocol/MessageCodec.h"

// Without a -max_len of its own libFuzzer stops at 4096 bytes, below the
// messages of 4-16 KiB a client may send; the default here reaches past them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
  }
  static std::vector<char*> args;
  static std::string maxLen = "-max_len=" + std::to_string(hw::net::kDefaultClientMessageBytes + 1024);
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, maxLen.data());
  args.push_back(nullptr);
  *argv = args.data();
  *argc = static_cast<int>(args.size()) - 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hw::net;
  const std::span<const std::uint8_t> input(data, size);
  (void)PeekKind(input);
  auto atServerLimit = Decode(input, kDefaultClientMessageBytes);
  if (!atServerLimit.ok() && atServerLimit.error().empty()) std::abort();
  if (atServerLimit.ok() && size > kDefaultClientMessageBytes) std::abort();
  auto decoded = Decode(input);
  if (atServerLimit.ok() != (decoded.ok() && size <= kDefaultClientMessageBytes)) std::abort();
  if (!decoded.ok()) {
    if (decoded.error().empty()) std::abort();
    return 0;
  }
  const auto again = Encode(*decoded);
  auto second = Decode(again);
  if (!second.ok() || Encode(*second) != again) std::abort();
  return 0;
}

// libFuzzer target for the relay message decoder: any bytes must give either a
// message or an error, never a crash; and whatever decodes must re-encode to
// canonical bytes that decode and encode to exactly the same bytes again
// (compared as bytes, since a NaN field never equals itself).
#include <cstdint>
#include <cstdlib>

#include "net/protocol/MessageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hw::net;
  const std::span<const std::uint8_t> input(data, size);
  (void)PeekKind(input);
  auto decoded = Decode(input);
  if (!decoded.ok()) {
    if (decoded.error().empty()) std::abort();
    return 0;
  }
  const auto again = Encode(*decoded);
  auto second = Decode(again);
  if (!second.ok() || Encode(*second) != again) std::abort();
  return 0;
}

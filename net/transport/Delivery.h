#pragma once
#include <cstdint>

namespace hw::net {

/// How a message crosses a link. Reliable messages arrive once each and in the
/// order sent (per direction of one connection). Unreliable sequenced ones may
/// be lost, and one older than the newest already delivered is dropped, so the
/// receiver only ever moves forward.
enum class Delivery : std::uint8_t {
  Reliable = 0,
  UnreliableSequenced = 1,
};

}  // namespace hw::net

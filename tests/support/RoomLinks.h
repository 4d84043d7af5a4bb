#pragma once
// The links room tests run over: an instant one, where every message arrives
// at the next relay step, and a lagged one with latency and jitter drawn from
// the relay's seeded generator, where a message sent later can reach a client
// frames after one sent sooner from another client. A parameterised room test
// takes the link as its parameter:
//
//   class MyRoomTest : public ::testing::TestWithParam<RoomLink> { ... bed_.SetLink(GetParam().conditions) ... };
//   HW_ROOM_LINKS(MyRoomTest);
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/transport/InProcessNetwork.h"

namespace hw::test {

struct RoomLink {
  const char* name;
  net::LinkConditions conditions;
};

/// One way: 60 ms plus up to 40 ms, so a request to the master and its answer
/// to everybody take between 14 and 24 frames.
inline const std::vector<RoomLink>& RoomLinks() {
  static const std::vector<RoomLink> links{{"Instant", {}}, {"Lagged", {.latency = 0.06, .jitter = 0.04}}};
  return links;
}

inline std::string RoomLinkName(const ::testing::TestParamInfo<RoomLink>& info) { return info.param.name; }

inline void PrintTo(const RoomLink& link, std::ostream* os) { *os << link.name; }

}  // namespace hw::test

/// Runs every TEST_P of `suite` over each of RoomLinks().
#define HW_ROOM_LINKS(suite) \
  INSTANTIATE_TEST_SUITE_P(Links, suite, ::testing::ValuesIn(::hw::test::RoomLinks()), ::hw::test::RoomLinkName)

// The event cache and a room's actor numbers, below the room server.
#include <gtest/gtest.h>

#include "net/protocol/MessageCodec.h"
#include "net/protocol/ViewIds.h"
#include "net/room/Room.h"

namespace hw::net {
namespace {

// Lists the view id of every cached event in cache order; a view with several events appears
// several times.
std::vector<std::int32_t> ViewsInOrder(const EventCache& cache) {
  std::vector<std::int32_t> out;
  cache.ForEach([&](const CachedEvent& e) { out.push_back(e.viewId); });
  return out;
}

CachedEvent Call(std::int32_t viewId, std::int32_t sender, std::size_t bytes = 10) {
  return {CachedEvent::Kind::Rpc, viewId, sender, std::vector<std::uint8_t>(bytes)};
}

// Traces the events by view. After actor 2's calls go, a, 5, a, 6, b remain; removing view a
// leaves 5, 6, b; removing scene views leaves b.
TEST(EventCache, RemovalsKeepTheOrderOfWhatStaysAndGiveBackEveryByte) {
  // Lives outside the inner scope, because the cache keeps a pointer to it and its destructor has
  // to give the bytes back before the last check.
  std::size_t serverTotal = 0;
  {
    EventCache cache(&serverTotal);
    const std::int32_t a = MakeViewId(1, 1), b = MakeViewId(2, 1);
    // The 500 is charged on top of the empty payload. Together with the payloads this gives 1548,
    // so the check for more than 1500 fails if either this or the 1000-byte call is not counted.
    cache.Add({CachedEvent::Kind::Instantiate, a, 1, {}}, 500);
    cache.Add(Call(a, 2));
    cache.Add(Call(5, 1));  // a scene view
    cache.Add(Call(b, 2, 1000));
    cache.Add(Call(a, 1));
    cache.Add({CachedEvent::Kind::SceneViewDestroyed, 6, 1, std::vector<std::uint8_t>(8)});
    cache.Add(Call(b, 1));
    EXPECT_EQ(serverTotal, cache.bytes());
    EXPECT_GT(cache.bytes(), 1500u);

    cache.RemoveCallsFrom(2);
    EXPECT_EQ(ViewsInOrder(cache), (std::vector<std::int32_t>{a, 5, a, 6, b}));
    EXPECT_FALSE(cache.HasCallsFrom(2));
    EXPECT_TRUE(cache.HasCallsFrom(1));
    const std::int32_t removed[] = {a};
    cache.RemoveViews(removed);
    EXPECT_EQ(ViewsInOrder(cache), (std::vector<std::int32_t>{5, 6, b}));
    cache.RemoveSceneViews();
    EXPECT_EQ(ViewsInOrder(cache), (std::vector<std::int32_t>{b}));
    cache.RemoveCallsFrom(1);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_FALSE(cache.HasCallsFrom(1));
    // Leaves something in the cache, so that the destructor has bytes to give back.
    cache.Add(Call(b, 3, 100));
    EXPECT_EQ(serverTotal, cache.bytes());
  }
  EXPECT_EQ(serverTotal, 0u) << "a room that goes gives its bytes back to the server's count";
}

TEST(RoomActors, NumbersAreReusedOnlyOnceUsedUpAndOnlyWhenNothingOfTheirsIsLeft) {
  Room room("r", {}, 1, 0.0);
  EXPECT_EQ(room.AddPlayer(1, "a", "", {})->actor, 1);
  EXPECT_EQ(room.AddPlayer(2, "b", "", {})->actor, 2);
  room.RemovePlayer(1);
  EXPECT_EQ(room.AddPlayer(3, "c", "", {})->actor, 3) << "not reused while fresh numbers remain";

  // Jumps ahead so that the next player takes the last fresh number, and the one after that needs
  // a used one.
  room.SkipActorNumbersForTest(kMaxActorNumber);
  EXPECT_EQ(room.AddPlayer(4, "d", "", {})->actor, kMaxActorNumber);
  // Actor 2 leaves a room object from its block behind, actor 3 a buffered call.
  InstantiateMsg object{2, kRoomActor, "Pot", {MakeViewId(2, 1)}, {}, {}, 0, {}, true};
  room.AddObject(object, Encode(object));
  room.cache().Add({CachedEvent::Kind::Rpc, 5, 3, {1, 2, 3}});
  room.RemovePlayer(2);
  room.RemovePlayer(3);
  // Actor 1 left nothing behind, so its number is the first to come back.
  EXPECT_EQ(room.AddPlayer(5, "e", "", {})->actor, 1);
  EXPECT_EQ(room.AddPlayer(6, "f", "", {}), nullptr) << "2 and 3 still have something in the room";
  // Removing the object frees number 2, and dropping the buffered call below frees number 3. A
  // number reused earlier would make the newcomer look like the source of what its former holder
  // left.
  room.RemoveObject(MakeViewId(2, 1));
  EXPECT_EQ(room.AddPlayer(6, "f", "", {})->actor, 2);
  room.cache().RemoveCallsFrom(3);
  EXPECT_EQ(room.AddPlayer(7, "g", "", {})->actor, 3);
}

// Overwrites the owner inside the encoded bytes, repeatedly in the same buffer. Comparing the
// whole message after each stamp shows that no neighbouring field was touched.
TEST(MessageCodec, AnInstantiationsOwnerIsStampedIntoItsBytes) {
  InstantiateMsg m{7, 7, "Pot", {MakeViewId(7, 1), MakeViewId(7, 2)}, {1, 2, 3}, {}, 2, {Value("x")}, false};
  auto bytes = Encode(m);
  for (std::int32_t owner : {0, 3, kMaxActorNumber}) {
    StampInstantiateOwner(bytes, owner);
    auto back = Decode(bytes);
    ASSERT_TRUE(back.ok()) << back.error();
    m.owner = owner;
    EXPECT_EQ(std::get<InstantiateMsg>(*back), m) << owner;
  }
}

}  // namespace
}  // namespace hw::net

// The bot's hands: taps are down for exactly one frame, holds last until let
// go, and the finger begins and ends like a real touch.
#include "game/bots/BotHands.h"

#include <functional>

#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Drives BotHands against the World's real Input and checks what game code would read there. Calls
// on the hands are gathered, Commit() hands them over, and the next step latches them, so each
// Frame() is one input frame. Taps, mouse motion and the end of a touch are over after their
// frames without another call, while fire and movement last until released.
class BotHandsTest : public WorldFixture {
 protected:
  BotHands hands_{world().input()};
  /// What the bot wrote, latched by one frame.
  void Frame() {
    hands_.Commit();
    StepFrames(1);
  }
  Input& in() { return world().input(); }
};

struct TapCase {
  const char* name;
  std::function<void(BotHands&)> tap;
  KeyCode key;
};

TEST_F(BotHandsTest, EachTapIsOnePressAndOneRelease) {
  const TapCase cases[] = {
      {"aim", [](BotHands& h) { h.TapAim(); }, KeyCode::Mouse1},
      {"reload", [](BotHands& h) { h.TapReload(); }, KeyCode::R},
      {"jump", [](BotHands& h) { h.TapJump(); }, KeyCode::Space},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One call covers the whole sequence: down in the first frame, up in the second, and no edge
    // left in the third.
    c.tap(hands_);
    Frame();
    EXPECT_TRUE(in().GetKeyDown(c.key));
    Frame();
    EXPECT_FALSE(in().GetKey(c.key));
    EXPECT_TRUE(in().GetKeyUp(c.key));
    Frame();
    EXPECT_FALSE(in().GetKeyUp(c.key));
  }
}

TEST_F(BotHandsTest, FireAndMovementHoldUntilLetGo) {
  hands_.HoldFire(true);
  hands_.Move({0.5f, -2.0f});
  // HoldFire and Move are not repeated, so the three frames show that both persist. Of the axes,
  // 0.5 passes unchanged and -2 is clamped to -1.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(in().GetMouseButton(0));
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Horizontal"), 0.5f);
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Vertical"), -1.0f) << "an axis stays within the stick's range";
  hands_.ReleaseAll();
  // Steps without Commit(), so ReleaseAll() has to reach the input by itself.
  StepFrames(1);
  EXPECT_FALSE(in().GetMouseButton(0));
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Vertical"), 0.0f);
}

TEST_F(BotHandsTest, TheFingerBeginsStaysAndEndsLikeATouch) {
  hands_.HoldTouch(true, {100.0f, 200.0f});
  Frame();
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(in().GetTouch(0).position, (Vector2{100.0f, 200.0f}));
  // The same position again gives Stationary, not a second Began.
  hands_.HoldTouch(true, {100.0f, 200.0f});
  Frame();
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Stationary);
  hands_.HoldTouch(false);
  Frame();
  // The lifted finger is still listed for one frame, so a reader can see Ended before the count
  // drops to 0.
  ASSERT_EQ(in().touchCount(), 1);
  EXPECT_EQ(in().GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(in().touchCount(), 0);
}

TEST_F(BotHandsTest, MouseMotionIsThisFramesOnly) {
  // The axes read a tenth of the motion given: 30 becomes 3 and -10 becomes -1. With no new Look()
  // the next frame reads 0.
  hands_.Look({30.0f, -10.0f});
  Frame();
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Mouse Y"), -1.0f);
  Frame();
  EXPECT_FLOAT_EQ(in().GetAxisRaw("Mouse X"), 0.0f);
}

}  // namespace
}  // namespace hw::test

// The loop that runs a World in the window: fixed-count runs, and the ways a
// player ends a match (the window's close button, the game quitting).
#include <gtest/gtest.h>

#include "render/FrameLoop.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// Counts what the application tells its components.
class QuitListener : public Component {
 public:
  void OnApplicationQuit() override { ++quits; }
  int quits = 0;
};

class FrameLoopTest : public WorldFixture {
 protected:
  // If the view cannot be opened, the fatal assertion here keeps the test body from running with a
  // null view.
  void SetUp() override {
    view_ = OpenTestView();
    ASSERT_NE(view_, nullptr);
    listener_ = Make("Listener")->AddComponent<QuitListener>();
  }
  std::unique_ptr<render::GameView> view_;
  // Not owned: the component lives in the fixture's World.
  QuitListener* listener_ = nullptr;
};

TEST_F(FrameLoopTest, FixedCountRunsExactlyThatManySixtiethsOfASecond) {
  render::FrameLoopOptions options;
  options.frames = 45;
  int before = 0;
  options.beforeStep = [&](World&) { ++before; };
  const render::FrameLoopResult r = render::FrameLoop(*view_, world()).Run(options);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.frames, 45);
  EXPECT_EQ(r.steps, 45);
  EXPECT_EQ(before, 45);
  EXPECT_EQ(world().time().frameCount, 45);
  // 45 steps of 1/60 s make 0.75 s of game time.
  EXPECT_NEAR(world().time().time, 45.0f / 60.0f, 1e-4f);
  EXPECT_EQ(listener_->quits, 0) << "finishing the frames is not a quit";
}

TEST_F(FrameLoopTest, WhilePausedFramesAreDrawnButTheMatchStandsStill) {
  render::FrameLoopOptions options;
  options.frames = 30;
  int frame = 0;
  // Paused for the middle ten frames, as the Escape menu of a player alone would be.
  options.step = [&] { world().Step(1.0f / 60.0f); };
  options.beforeStep = [&](World&) { ++frame; };
  int asked = 0;
  // Counts its own calls, so it relies on being asked once a frame: calls 11 to 20 say paused. Of
  // 30 frames 10 are paused, which leaves 20 steps.
  options.paused = [&] { return ++asked > 10 && asked <= 20; };
  const render::FrameLoopResult r = render::FrameLoop(*view_, world()).Run(options);
  EXPECT_EQ(r.frames, 30);
  EXPECT_EQ(r.steps, 20);
  EXPECT_EQ(world().time().frameCount, 20);
  // The beforeStep hook must be skipped along with the step, or whatever acts from it would go on
  // during a pause.
  EXPECT_EQ(frame, 20) << "nothing steps the match while paused, bots included";
}

TEST_F(FrameLoopTest, TheCloseButtonEndsThePlayedMatchAsAQuit) {
  render::FrameLoopOptions options;  // played until closed
  int frames = 0;
  options.beforeStep = [&](World&) {
    // The close event is queued just before the tenth step. That step still runs, and the loop
    // ends before an eleventh, so exactly 10 are counted.
    if (++frames == 10) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
  };
  const render::FrameLoopResult r = render::FrameLoop(*view_, world()).Run(options);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.steps, 10);
  EXPECT_TRUE(view_->closeRequested());
  EXPECT_TRUE(world().quitRequested());
  // Closing the window has to reach the components as a quit, and just once.
  EXPECT_EQ(listener_->quits, 1);
}

TEST_F(FrameLoopTest, AGameThatQuitsStopsTheLoopAndAScreenshotIsNotClaimed) {
  TempDir dir;
  render::FrameLoopOptions options;
  options.frames = 100;
  options.screenshotPath = dir.path() + "/never.png";
  options.beforeStep = [&](World& w) {
    // Quits from inside the hook, long before the 100 frames are done and the screenshot is due.
    if (w.time().frameCount == 5) w.Quit();
  };
  const render::FrameLoopResult r = render::FrameLoop(*view_, world()).Run(options);
  // Quitting is no failure in itself, as the close button test shows with ok still true. Here a
  // screenshot was asked for and not taken, so the result must say so instead of reporting
  // success.
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no screenshot"), std::string::npos) << r.error;
  EXPECT_LT(r.frames, 100);
  EXPECT_EQ(listener_->quits, 1);
}

}  // namespace
}  // namespace hw::test

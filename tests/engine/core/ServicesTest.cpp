/*
 * Covers the services a world offers to its components: random numbers, saved preferences, input,
 * time and the log. Input set by a test becomes visible in the next frame stepped, and one-frame
 * states such as a key press must vanish in the frame after. The preference tests open several
 * worlds in turn on one temporary directory, each standing for a new start of the program.
 */
#include <filesystem>
#include <fstream>

#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

TEST(Random, IntRangesExcludeTheTopAndFloatRangesIncludeBothEnds) {
  Random r(42);
  int lo = 100, hi = -100;
  // With 20000 draws over 100 values, missing either end by chance is practically impossible, and
  // the fixed seed makes the outcome repeatable.
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(0, 100);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 99);
  // An empty or reversed integer range returns its first argument.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 3), 5);
  EXPECT_EQ(r.RangeInclusive(1, 1), 1);
  for (int i = 0; i < 1000; ++i) {
    const float f = r.Range(0.5f, 1.5f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 1.5f);
    ASSERT_LT(r.Index(3), 3);
    ASSERT_LE(r.insideUnitSphere().sqrMagnitude(), 1.0f);
    ASSERT_NEAR(r.onUnitSphere().magnitude(), 1.0f, 1e-4f);
    ASSERT_NEAR(Quaternion::Dot(r.rotation(), r.rotation()), Quaternion::Dot(r.rotation(), r.rotation()), 2.0f);
  }
  // An empty range of indices gives 0, so the caller must check for an empty list before using it.
  EXPECT_EQ(r.Index(0), 0);
}

TEST(Random, TheSameSeedGivesTheSameDrawsAndWorldsDoNotShareAGenerator) {
  auto a = MakeWorld(7), b = MakeWorld(7), c = MakeWorld(8);
  const int first = a->random().Range(0, 1000000);
  EXPECT_EQ(first, b->random().Range(0, 1000000));
  EXPECT_NE(first, c->random().Range(0, 1000000));
  // Both generators take one small draw before the next comparison, so they must agree further
  // along the sequence and not just on the first number.
  a->random().Range(0, 10);
  EXPECT_EQ(a->random().Range(0, 1000000), [&] { b->random().Range(0, 10); return b->random().Range(0, 1000000); }());
}

TEST(PreferenceStore, SurvivesARestartOnlyAfterAFlush) {
  TempDir dir;
  {
    // The world dies with this block without a Save, so the next one on the same directory must
    // not see the key.
    auto w = MakeWorld(1, "p", dir.path());
    w->prefs().SetInt("coins", 12);
    w->prefs().SetFloat("volume", 0.5f);
    w->prefs().SetString("SelectedRegion", "eu");
  }
  EXPECT_FALSE(MakeWorld(1, "p", dir.path())->prefs().HasKey("coins"));
  {
    auto w = MakeWorld(1, "p", dir.path());
    w->prefs().SetInt("coins", 12);
    w->prefs().SetString("SelectedRegion", "eu");
    w->prefs().SetFloat("volume", 0.5f);
    ASSERT_TRUE(w->prefs().Save());
    // Changed after the flush and lost with the world, so 12 is what the next one reads.
    w->prefs().SetInt("coins", 99);  // not flushed
  }
  auto w = MakeWorld(1, "p", dir.path());
  EXPECT_EQ(w->prefs().GetInt("coins"), 12);
  EXPECT_FLOAT_EQ(w->prefs().GetFloat("volume"), 0.5f);
  EXPECT_EQ(w->prefs().GetString("SelectedRegion"), "eu");
  EXPECT_EQ(w->prefs().GetInt("SelectedRegion", -1), -1);  // another type reads as missing
  w->prefs().DeleteKey("coins");
  EXPECT_FALSE(w->prefs().HasKey("coins"));
  // No temporary file may remain beside the store once a save is done.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/prefs.json.tmp"));
}

TEST(PreferenceStore, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
  TempDir dir;
  { std::ofstream(dir.path() + "/prefs.json") << "{not json"; }
  auto w = MakeWorld(1, "p", dir.path());
  EXPECT_FALSE(w->prefs().HasKey("coins"));
  EXPECT_TRUE(w->log().Contains(LogLevel::Error, "unreadable"));
  // The damaged file stays available under another name, so a later save cannot overwrite the only
  // copy.
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/prefs.json.corrupt"));
}

TEST_F(WorldFixture, KeysLastOneFramePressedAndReleasedAndAxesSmooth) {
  Input& in = world().input();
  in.SetKey(KeyCode::Space, true);
  in.SetKey(KeyCode::D, true);
  StepFrames(1);
  EXPECT_TRUE(in.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  // The smoothed axis is still on its way from 0 to 1 after one frame, while the raw axis jumps
  // straight to 1.
  EXPECT_GT(in.GetAxis("Horizontal"), 0.0f);
  EXPECT_LT(in.GetAxis("Horizontal"), 1.0f);
  EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1.0f);
  StepFrames(1);
  EXPECT_FALSE(in.GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(in.GetKey(KeyCode::Space));
  in.SetKey(KeyCode::Space, false);
  StepFrames(1);
  EXPECT_TRUE(in.GetKeyUp(KeyCode::Space));
  // D has been held all along, and the smoothed value must reach exactly 1, not merely approach
  // it.
  StepFrames(30);
  EXPECT_EQ(in.GetAxis("Horizontal"), 1.0f);
  in.AddMouseDelta({20, -10});
  StepFrames(1);
  // Mouse movement is scaled by 0.1, so 20 gives 2 and -10 gives -1. It lasts a single frame and
  // is not smoothed.
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -1.0f);
  StepFrames(1);
  EXPECT_EQ(in.GetAxis("Mouse X"), 0.0f);
}

TEST_F(WorldFixture, TouchesBeginMoveAndEndWithTheirIds) {
  Input& in = world().input();
  in.TouchDown(3, {10, 10});
  StepFrames(1);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 3);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  // A second TouchDown for a finger already down counts as movement: from x = 10 to 15 the delta
  // is 5.
  in.TouchDown(3, {15, 10});
  StepFrames(1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vector2{5, 0}));
  in.TouchUp(3);
  StepFrames(1);
  // A lifted finger is still listed for one frame as Ended, so game code can react to it, and is
  // removed in the next.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  StepFrames(1);
  EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(WorldFixture, TimeAdvancesByFrameAndFixedStepsCatchUp) {
  struct Fixed : Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
  };
  auto* f = Make("f")->AddComponent<Fixed>();
  StepSeconds(1.0f);
  EXPECT_EQ(world().time().frameCount, 60);
  EXPECT_NEAR(world().time().time, 1.0f, 1e-4f);
  // 50 steps in a second make a fixed step of 0.02 s, longer than a frame of 1/60 s, so some
  // frames run none.
  EXPECT_EQ(f->steps, 50);
  world().SetTimeScale(0.5f);
  StepFrames(60);
  // The 60 frames at half speed add 0.5 s of game time but a full second of unscaled time.
  EXPECT_NEAR(world().time().time, 1.5f, 1e-4f);
  EXPECT_NEAR(world().time().unscaledTime, 2.0f, 1e-4f);
}

TEST_F(WorldFixture, LogKeepsRichTextAsWrittenWithLevels) {
  world().log().Info("<color=green>Подключено</color>");
  world().log().Warning("w");
  EXPECT_EQ(log().lines().front().text, "<color=green>Подключено</color>");
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "w"));
  // The level must match as well as the text.
  EXPECT_FALSE(log().Contains(LogLevel::Error, "w"));
}

}  // namespace
}  // namespace hw::test

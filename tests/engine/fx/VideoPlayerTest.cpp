// The title-card video player: preparing, the cards shown as time runs, the
// end, looping, skipping, and clips that cannot play or report no length.
#include <gtest/gtest.h>

#include <memory>

#include "engine/fx/VideoPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Gives the tests a player wired to three UI targets, and counters that its event handlers raise.
// The tests compare these counters to tell a start, an end, a skip and an error apart.
class VideoPlayerTest : public WorldFixture {
 protected:
  /// Two cards: 1 s red "One", 2 s blue "Two" / "small", fading 0.25 s at each edge.
  static std::shared_ptr<VideoClip> TwoCards() {
    auto clip = std::make_shared<VideoClip>();
    clip->name = "intro";
    clip->cardFadeSeconds = 0.25f;
    // The third value is the card's length in seconds, the fourth the colour that reaches the
    // image and the sixth the title's font size, as the first test reads back.
    clip->cards.push_back({"One", "", 1.0f, Color::red(), Color::white(), 60.0f, 20.0f});
    clip->cards.push_back({"Two", "small", 2.0f, Color::blue(), Color::white(), 50.0f, 25.0f});
    return clip;
  }
  VideoPlayer* MakePlayer(std::shared_ptr<const VideoClip> clip) {
    // The scope holds back waking until the clip, the targets and the handlers are in place, so no
    // event can be raised before it is counted.
    World::ConstructionScope scope(world());
    GameObject* g = Make("Video");
    auto* player = g->AddComponent<VideoPlayer>();
    player->clip = std::move(clip);
    player->targetImage = Make("Ground", g->transform())->AddComponent<Image>();
    player->targetTitle = Make("Title", g->transform())->AddComponent<Text>();
    player->targetSubtitle = Make("Subtitle", g->transform())->AddComponent<Text>();
    player->started.Add([this] { ++starts; });
    player->loopPointReached.Add([this] { ++ends; });
    player->skipped.Add([this] { ++skips; });
    player->errorReceived.Add([this](const std::string&) { ++errors; });
    return player;
  }
  int starts = 0, ends = 0, skips = 0, errors = 0;
};

TEST_F(VideoPlayerTest, PlaysItsCardsInTurnAndStopsAtTheEnd) {
  VideoPlayer* v = MakePlayer(TwoCards());
  v->prepareFrames = 3;
  int prepared = 0;
  v->prepareCompleted.Add([&] { ++prepared; });
  v->Prepare();
  // With prepareFrames at 3, two frames are not enough and the third completes the preparation.
  StepFrames(2);
  EXPECT_FALSE(v->isPrepared());
  StepFrames(1);
  EXPECT_TRUE(v->isPrepared());
  EXPECT_EQ(prepared, 1);
  EXPECT_FALSE(v->isPlaying()) << "preparing alone does not start it";
  EXPECT_DOUBLE_EQ(v->length(), 3.0);

  v->Play();
  EXPECT_TRUE(v->isPlaying());
  EXPECT_EQ(starts, 1);
  // At 0.5 s the first card is past its 0.25 s fade in and has not reached the fade out that
  // begins at 0.75 s, so its red is at full strength.
  StepSeconds(0.5f);
  EXPECT_EQ(v->currentCard(), 0);
  EXPECT_EQ(v->targetTitle->text, "One");
  EXPECT_FLOAT_EQ(v->targetImage->color.r, 1.0f) << "mid-card, fully shown";
  // The clock is now near 1.1 s, about 0.1 s into the second card. That is within its 0.25 s fade
  // in, so the blue is partly up.
  StepSeconds(0.6f);
  EXPECT_EQ(v->currentCard(), 1);
  EXPECT_EQ(v->targetTitle->text, "Two");
  EXPECT_EQ(v->targetSubtitle->text, "small");
  EXPECT_FLOAT_EQ(v->targetTitle->fontSize, 50.0f);
  EXPECT_LT(v->targetImage->color.b, 1.0f) << "a card fades in from black";
  EXPECT_GT(v->targetImage->color.b, 0.0f);

  // This runs to about 3.1 s, past the end. The reported time stops at the clip's length of 3 s
  // and does not run over.
  StepSeconds(2.0f);
  EXPECT_FALSE(v->isPlaying());
  EXPECT_EQ(ends, 1);
  EXPECT_DOUBLE_EQ(v->time(), 3.0);
  StepSeconds(1.0f);
  EXPECT_EQ(ends, 1) << "the end is raised once";
}

TEST_F(VideoPlayerTest, PlayPreparesFirstAndLoopingStartsOver) {
  VideoPlayer* v = MakePlayer(TwoCards());
  v->isLooping = true;
  v->Play();
  EXPECT_FALSE(v->isPlaying()) << "not before it is prepared";
  // prepareFrames is left alone here, and one frame must be enough to prepare. The earlier Play is
  // remembered and takes effect then.
  StepFrames(1);
  EXPECT_TRUE(v->isPlaying());
  // The clip wraps once at 3 s and is about 0.5 s into the first card again. A looping player
  // raises loopPointReached at the wrap even though it plays on.
  StepSeconds(3.5f);
  EXPECT_TRUE(v->isPlaying());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(v->currentCard(), 0);
  EXPECT_LT(v->time(), 1.0);
}

TEST_F(VideoPlayerTest, PauseHoldsTheTimeAndSkipEndsAtOnce) {
  VideoPlayer* v = MakePlayer(TwoCards());
  v->prepareFrames = 0;
  v->Play();
  StepSeconds(0.5f);
  v->Pause();
  const double held = v->time();
  StepSeconds(1.0f);
  EXPECT_DOUBLE_EQ(v->time(), held);
  EXPECT_TRUE(v->isPaused());
  // Playing again after a pause carries on without preparing anew.
  v->Play();
  EXPECT_TRUE(v->isPlaying());
  v->Skip();
  EXPECT_FALSE(v->isPlaying());
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(ends, 0) << "skipping is not reaching the end";
  // The first skip ended playback, so this one finds nothing playing and raises no event.
  v->Skip();
  EXPECT_EQ(skips, 1) << "nothing left to skip";
  // Stop goes further than Pause: it drops the preparation and puts the time back to 0.
  v->Stop();
  EXPECT_FALSE(v->isPrepared());
  EXPECT_DOUBLE_EQ(v->time(), 0.0);
}

TEST_F(VideoPlayerTest, AClipThatCannotPlayReportsAnErrorAndNeverPrepares) {
  auto empty = std::make_shared<VideoClip>();
  empty->name = "blank";
  empty->cards.push_back({"zero", "", 0.0f});
  // Two ways to have nothing to play: no clip at all, and a clip whose single card lasts 0 s.
  for (std::shared_ptr<const VideoClip> clip : {std::shared_ptr<const VideoClip>(), std::shared_ptr<const VideoClip>(empty)}) {
    // The counter belongs to the fixture and is shared by both rounds, so it has to start from 0
    // each time.
    errors = 0;
    VideoPlayer* v = MakePlayer(clip);
    v->Play();
    // Several frames pass to show that the error is raised once and not again on each frame.
    StepFrames(3);
    EXPECT_FALSE(v->isPrepared());
    EXPECT_TRUE(v->prepareFailed());
    EXPECT_FALSE(v->isPlaying());
    EXPECT_EQ(errors, 1);
  }
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "has no card with a length"));
}

TEST_F(VideoPlayerTest, AClipWithoutALengthStillEnds) {
  auto clip = TwoCards();
  // length() now gives 0, which must not be taken for a clip that is already over. The cards still
  // run for their 3 s and the end is raised, as the 3.2 s step shows.
  clip->reportsLength = false;
  VideoPlayer* v = MakePlayer(clip);
  v->Play();
  StepFrames(1);
  EXPECT_DOUBLE_EQ(v->length(), 0.0);
  StepSeconds(3.2f);
  EXPECT_FALSE(v->isPlaying());
  EXPECT_EQ(ends, 1);
}

TEST_F(VideoPlayerTest, HidingThePlayerStopsIt) {
  VideoPlayer* v = MakePlayer(TwoCards());
  v->Play();
  StepFrames(2);
  ASSERT_TRUE(v->isPlaying());
  // Switching the object off takes effect at once, without a step, and also drops the preparation.
  v->gameObject()->SetActive(false);
  EXPECT_FALSE(v->isPlaying());
  EXPECT_FALSE(v->isPrepared());
}

}  // namespace
}  // namespace hw::test

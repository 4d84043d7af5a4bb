// The start-up intro: the order of the disclaimer and the clips, the second
// clip once per installation, skipping, a clip without a length, a missing
// clip, the fades' smooth step, and the hand-over to the loading screen.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/fx/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/accounts/LogInController.h"
#include "game/online/ConnectToServer.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// `cards` cards of `seconds` each.
std::shared_ptr<VideoClip> Clip(const std::string& name, int cards, float seconds, bool reportsLength = true) {
  // The clip lasts cards × seconds, so 2 cards of 1.5 s make 3 s. Zero cards gives a clip object
  // with nothing to play, which the broken-clip test uses.
  auto clip = std::make_shared<VideoClip>();
  clip->name = name;
  // When false, the cards keep their durations and the clip still ends; only its length is not
  // told to the player.
  clip->reportsLength = reportsLength;
  for (int i = 0; i < cards; ++i) clip->cards.push_back({name + std::to_string(i), "", seconds});
  return clip;
}

// Builds a small start-up scene in code and runs the intro on game time. The checks follow which
// object is active, how dark the fade layer is (alpha 1 is black, 0 is clear) and how often the
// loading screen has run. Call Intro once per test, after setting any preference the intro should
// find.
class LogInControllerTest : public WorldFixture {
 protected:
  /// The intro with two 3 s clips (two cards each) and the loading objects holding the loading screen.
  LogInController& Intro(std::shared_ptr<VideoClip> clip1 = Clip("one", 2, 1.5f),
                         std::shared_ptr<VideoClip> clip2 = Clip("two", 2, 1.5f)) {
    // Stays open until the function returns, so the references and clips below are all in place by
    // the time it closes.
    World::ConstructionScope scope(world());
    GameObject* root = Make("Intro");
    auto* c = root->AddComponent<LogInController>();
    c->disclaimerObject = Make("Disclaimer", root->transform());
    // Puts the player and its target image on one object, so switching that object off hides the
    // picture too. The clip may be null, which stands for a missing video.
    auto video = [&](const std::string& name, std::shared_ptr<VideoClip> clip) {
      GameObject* g = Make(name, root->transform());
      auto* v = g->AddComponent<VideoPlayer>();
      v->clip = std::move(clip);
      v->targetImage = g->AddComponent<Image>();
      return v;
    };
    c->intro1Video = video("Intro1", std::move(clip1));
    c->intro1Object = c->intro1Video->gameObject();
    c->intro2Video = video("Intro2", std::move(clip2));
    c->intro2Object = c->intro2Video->gameObject();
    c->skipIntro1Button = Make("Skip1", root->transform())->AddComponent<Button>();
    c->skipIntro2Button = Make("Skip2", root->transform())->AddComponent<Button>();
    c->fadeGroup = Make("Fade", root->transform())->AddComponent<CanvasGroup>();
    // As the start-up scene has it: the loading screen waits, hidden, in the loading objects.
    GameObject* loading = Make("LoadingObjects");
    screen = loading->AddComponent<ConnectToServer>();
    screen->nameScene = "";
    loading->SetActive(false);
    c->loadingObjects = loading;
    return *c;
  }
  /// Steps until `done` or `seconds` of game time, and tells which.
  template <class Pred>
  bool StepUntilOr(float seconds, Pred done) {
    // The limit is in game time, so a slow machine does not change the result. The condition is
    // tested before the clock, so one that already holds costs no frame, and one that comes true
    // on the frame that passes the limit still counts.
    const float until = world().time().time + seconds;
    while (!done()) {
      if (world().time().time > until) return false;
      StepFrames(1);
    }
    return true;
  }
  // Set by Intro and null until then. It lets a test count loading runs even while the object
  // holding the screen is inactive.
  ConnectToServer* screen = nullptr;
};

// Follows the whole timeline: the disclaimer takes 1 + 4 + 1 = 6 s, then each 3 s clip plays, then
// the loading objects appear and the fade clears. Each object is swapped while the layer is fully
// black, so the change is not seen.
TEST_F(LogInControllerTest, TheFirstRunPlaysBothClipsAndHandsOverOnce) {
  LogInController& c = Intro();
  StepFrames(1);
  EXPECT_NEAR(c.fadeGroup->alpha, 1.0f, 0.01f);
  EXPECT_FALSE(c.loadingObjects->activeSelf());
  EXPECT_TRUE(c.disclaimerObject->activeSelf());
  EXPECT_FALSE(c.intro1Object->activeSelf());
  EXPECT_FALSE(c.skipIntro1Button->gameObject()->activeSelf());

  // Disclaimer: fade in (1 s), 4 s, fade out (1 s).
  StepSeconds(0.5f);
  // Halfway through the fade in, SmoothStep(0.5) is 0.5, so alpha is about 0.5. The tolerance
  // covers the frame or so by which the steps miss the exact moment.
  EXPECT_NEAR(c.fadeGroup->alpha, 1.0f - LogInController::SmoothStep(0.5f), 0.05f);
  // About 5.5 s in, the fade out has begun but is not over, so the disclaimer must still be
  // active.
  StepSeconds(5.0f);
  EXPECT_TRUE(c.disclaimerObject->activeSelf());
  ASSERT_TRUE(StepUntilOr(1.0f, [&] { return c.intro1Object->activeSelf(); }));
  EXPECT_FALSE(c.disclaimerObject->activeSelf());
  EXPECT_FLOAT_EQ(c.fadeGroup->alpha, 1.0f);

  ASSERT_TRUE(StepUntilOr(1.0f, [&] { return c.intro1Video->isPlaying(); }));
  EXPECT_TRUE(c.skipIntro1Button->gameObject()->activeSelf());
  // The clip's last fadeDuration seconds are the fade to black.
  ASSERT_TRUE(StepUntilOr(5.0f, [&] { return c.intro2Object->activeSelf(); }));
  EXPECT_FALSE(c.intro1Object->activeSelf());
  EXPECT_FALSE(c.skipIntro1Button->gameObject()->activeSelf());
  EXPECT_EQ(world().prefs().GetInt(LogInController::SecondIntroKey, 0), 0) << "written once the clip has played";

  ASSERT_TRUE(StepUntilOr(8.0f, [&] { return c.loadingObjects->activeSelf(); }));
  EXPECT_EQ(world().prefs().GetInt(LogInController::SecondIntroKey, 0), 1);
  EXPECT_FALSE(c.finished()) << "the black screen and the fade come first";
  ASSERT_TRUE(StepUntilOr(3.0f, [&] { return c.finished(); }));
  EXPECT_EQ(screen->loadingRuns(), 1);
  EXPECT_FLOAT_EQ(c.fadeGroup->alpha, 0.0f);
  EXPECT_FALSE(c.fadeGroup->blocksRaycasts) << "the clear layer lets the form below take the pointer";
  // Two more seconds after the end show that the hand-over is not repeated on later frames.
  StepSeconds(2.0f);
  EXPECT_EQ(screen->loadingRuns(), 1);
}

TEST_F(LogInControllerTest, OnceShownTheSecondClipIsLeftOutUntilReset) {
  world().prefs().SetInt(LogInController::SecondIntroKey, 1);
  LogInController& c = Intro();
  StepFrames(1);
  // Sampled on each frame, because the second clip's object would be switched off again by the end
  // and a single check there would miss it.
  bool secondShown = false;
  ASSERT_TRUE(StepUntilOr(30.0f, [&] {
    secondShown = secondShown || c.intro2Object->activeSelf();
    return c.finished();
  }));
  EXPECT_FALSE(secondShown);
  EXPECT_EQ(screen->loadingRuns(), 1);
  c.ResetSecondIntro();
  // The reset removes the key instead of storing 0; a read with default 0 then gives the same
  // answer as on a fresh installation.
  EXPECT_FALSE(world().prefs().HasKey(LogInController::SecondIntroKey));
}

// Each clip lasts 60 s while the waits are a few seconds, so the test can pass only if the skips
// work. Each clip has its own skip: 10 s into the second one, the first click has had no effect on
// it.
TEST_F(LogInControllerTest, SkippingEndsAClipEarlyAndOnlyThatClip) {
  LogInController& c = Intro(Clip("long1", 1, 60.0f), Clip("long2", 1, 60.0f));
  ASSERT_TRUE(StepUntilOr(10.0f, [&] { return c.intro1Video->isPlaying(); }));
  StepSeconds(3.0f);
  c.skipIntro1Button->onClick.Invoke();
  // The click sets the flag at once, before any frame; the fade it causes follows over the next
  // frames.
  EXPECT_TRUE(c.skipIntro1);
  ASSERT_TRUE(StepUntilOr(1.5f, [&] { return c.intro2Object->activeSelf(); })) << "one fade, then the next clip";
  ASSERT_TRUE(StepUntilOr(2.0f, [&] { return c.intro2Video->isPlaying(); }));
  StepSeconds(10.0f);
  EXPECT_TRUE(c.intro2Video->isPlaying()) << "the first clip's skip does not skip the second";
  c.skipIntro2Button->onClick.Invoke();
  ASSERT_TRUE(StepUntilOr(5.0f, [&] { return c.finished(); }));
}

// The clip plays for 4 s but reports no length, so a fade cannot be timed to finish with it. The
// intro has to wait for playback to stop and fade afterwards.
TEST_F(LogInControllerTest, AClipWithoutALengthFadesOnlyWhenItStops) {
  world().prefs().SetInt(LogInController::SecondIntroKey, 1);
  LogInController& c = Intro(Clip("stream", 1, 4.0f, false));
  ASSERT_TRUE(StepUntilOr(10.0f, [&] { return c.intro1Video->isPlaying(); }));
  StepSeconds(2.6f);  // past the black screen and the fade in
  ASSERT_FLOAT_EQ(c.fadeGroup->alpha, 0.0f);
  std::vector<float> alphas;
  // Alpha is taken before the step, so each sample belongs to a frame on which the clip was still
  // playing. Sampling after it would include the first frame of the fade and fail.
  while (c.intro1Video->isPlaying()) {
    alphas.push_back(c.fadeGroup->alpha);
    StepFrames(1);
  }
  for (float a : alphas) EXPECT_FLOAT_EQ(a, 0.0f) << "no fade while a clip of unknown length plays";
  StepFrames(2);
  EXPECT_GT(c.fadeGroup->alpha, 0.0f) << "its end starts the fade";
  ASSERT_TRUE(StepUntilOr(5.0f, [&] { return c.finished(); }));
}

TEST_F(LogInControllerTest, AMissingOrBrokenClipIsPassedOver) {
  // Two kinds of unusable video in one run: no clip at all, and a clip without cards. Neither may
  // stop the intro, which still reaches the loading screen once.
  LogInController& c = Intro(nullptr, Clip("empty", 0, 1.0f));
  c.intro1Video->clip = nullptr;
  ASSERT_TRUE(StepUntilOr(20.0f, [&] { return c.finished(); }));
  EXPECT_EQ(screen->loadingRuns(), 1);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "видео не готовится"));
}

TEST_F(LogInControllerTest, TheFadeIsASmoothStep) {
  // The curve is x²(3 - 2x) with x held to 0..1: 0.25 gives 0.0625 × 2.5 = 0.15625, and 0.75 gives
  // 0.5625 × 1.5 = 0.84375. Inputs of -1 and 2 show the clamping, so a frame that runs past the
  // end of a fade cannot overshoot.
  const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.15625f}, {0.5f, 0.5f},
                                           {0.75f, 0.84375f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
  for (const auto& [x, s] : cases) EXPECT_FLOAT_EQ(LogInController::SmoothStep(x), s) << x;
}

}  // namespace
}  // namespace hw::test

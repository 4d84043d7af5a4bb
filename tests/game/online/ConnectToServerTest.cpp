// The start-up loading screen: its two waits, the network check, the
// no-network panel with retry and offline play, and that only one loading
// routine and one transit ever run, whoever asks.
#include "game/online/ConnectToServer.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Builds the loading screen by hand and drives it through its public fields and button events. The
// objects are made in MainLoad, so a test may use these pointers only until MenuScene has replaced
// that scene.
class ConnectToServerTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().RegisterScene("MainLoad", [](World&) {});
    world().RegisterScene("MenuScene", [](World&) {});
    ASSERT_TRUE(world().LoadSceneNow("MainLoad"));
    GameObject* root = Make("LoadingObjects");
    notice_ = Make("LoadingNotice", root->transform());
    panel_ = Make("NoInternetPanel", root->transform());
    retry_ = Make("RetryButton", panel_->transform())->AddComponent<Button>();
    offline_ = Make("OfflineButton", panel_->transform())->AddComponent<Button>();
    sound_ = panel_->AddComponent<AudioSource>();
    // With playOnAwake off, the panel turning active does not start the sound by itself, so a
    // playing source shows that the script played it.
    sound_->playOnAwake = false;
    sound_->clip = world().Local<AudioClipLibrary>().Add("Beep", 0.4f);
    black_ = Make("Black");
    black_->SetActive(false);
    connect_ = root->AddComponent<ConnectToServer>();
    connect_->nameScene = "MenuScene";
    // Only the second wait is set here. With the first at 3..5 s and the fade at 3 s, a networked
    // run takes from 3 + 1 + 3 = 7 s to 5 + 2 + 3 = 10 s, and the step lengths in the tests follow
    // from that.
    connect_->minSecondsLoad = 1.0f;
    connect_->maxSecondsLoad = 2.0f;
    connect_->loadUvedObj = notice_;
    connect_->noInternetPanel = panel_;
    connect_->retryButton = retry_;
    connect_->offlineButton = offline_;
    connect_->audioSource = sound_;
    connect_->black = black_;
  }
  void SetNetwork(bool up) {
    world().Local<NetworkReachability>().SetOverride(up ? NetworkReachabilityState::ReachableViaCarrierDataNetwork
                                                        : NetworkReachabilityState::NotReachable);
  }
  // Counts traced loads rather than looking at the scene name, because a second transit into the
  // same scene would leave the name unchanged.
  int Loads() { return world().Local<MatchTrace>().Count("level_load"); }

  ConnectToServer* connect_ = nullptr;
  GameObject* notice_ = nullptr;
  GameObject* panel_ = nullptr;
  GameObject* black_ = nullptr;
  Button* retry_ = nullptr;
  Button* offline_ = nullptr;
  AudioSource* sound_ = nullptr;
};

TEST_F(ConnectToServerTest, WithANetworkItShowsTheNoticeThenFadesIntoTheNextScene) {
  SetNetwork(true);
  StepFrames(1);
  EXPECT_TRUE(connect_->isLoading);
  EXPECT_FALSE(notice_->activeSelf()) << "the first wait shows only the screen";
  EXPECT_FALSE(panel_->activeSelf());
  StepSeconds(5.05f);  // the first wait is 3..5 s
  EXPECT_TRUE(notice_->activeSelf());
  StepSeconds(2.0f);   // the second is 1..2 s
  EXPECT_FALSE(connect_->isLoading);
  EXPECT_TRUE(black_->activeSelf()) << "the fade has begun";
  EXPECT_EQ(world().activeSceneName(), "MainLoad");
  StepSeconds(3.05f);
  EXPECT_EQ(world().activeSceneName(), "MenuScene");
  EXPECT_EQ(Loads(), 1);
}

TEST_F(ConnectToServerTest, TheBarFollowsTheCheckThenTheFade) {
  SetNetwork(true);
  Image* bar = Make("LoadingBar", notice_->transform())->AddComponent<Image>();
  bar->type = Image::Type::Filled;
  connect_->loadingBar = bar;
  bool formOpen = true;  // the sign-in form holds the fade
  // The lambda captures formOpen by reference, so clearing the variable later releases the fade
  // without touching the component again.
  connect_->holdWhile = [&] { return formOpen; };
  std::vector<float> fills;
  // At 60 frames a second this is 480 frames or 8 s, longer than the 7 s both waits can take, so
  // the last sample is sure to fall in the held fade. Sample 120 is at about 2 s, before the
  // shortest first wait ends.
  for (int f = 0; f < 60 * 8; ++f) {
    StepFrames(1);
    fills.push_back(bar->fillAmount());
  }
  EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end())) << "the bar never runs back";
  EXPECT_FLOAT_EQ(fills[60 * 2], 0.0f) << "empty while the notice is hidden";
  EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [](float v) { return v > 0.05f && v < 0.45f; }))
      << "it moves while the check waits";
  EXPECT_FLOAT_EQ(fills.back(), 0.5f) << "held at the half while the form holds the fade";
  formOpen = false;
  // Half of the 3 s fade fills half of the remaining half: 0.5 + 0.5 * 1.5 / 3 = 0.75.
  StepSeconds(1.5f);
  EXPECT_NEAR(bar->fillAmount(), 0.75f, 0.03f) << "the fade fills the rest";
  // Now 2.95 s into the fade, the bar should be near 0.99. Going past 3 s would load the next
  // scene and take the bar with it.
  StepSeconds(1.45f);
  EXPECT_GT(bar->fillAmount(), 0.97f);
  EXPECT_EQ(world().activeSceneName(), "MainLoad");
}

TEST_F(ConnectToServerTest, WithoutANetworkThePanelShowsWithItsWarningAndSound) {
  SetNetwork(false);
  StepFrames(1);
  // Stops on the very frame the panel appears, since the clip lasts only 0.4 s and a fixed 7.1 s
  // step could find it already finished.
  for (int i = 0; i < 60 * 8 && !panel_->activeSelf(); ++i) StepFrames(1);
  ASSERT_TRUE(panel_->activeSelf());
  EXPECT_FALSE(notice_->activeSelf());
  EXPECT_TRUE(sound_->isPlaying());
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Нет подключения к интернету!"));
  EXPECT_FALSE(connect_->isLoading);
  StepSeconds(10.0f);
  EXPECT_EQ(world().activeSceneName(), "MainLoad") << "nothing else is tried";
}

TEST_F(ConnectToServerTest, NoSecondLoadingRoutineStartsWhileOneRuns) {
  // Whoever asks during a check (the retry button, the intro's Loading()), one routine runs.
  SetNetwork(false);
  StepFrames(1);
  ASSERT_EQ(connect_->loadingRuns(), 1);
  // Forces a state in which the panel is up while the check is still running, so the retry click
  // meets a live routine.
  panel_->SetActive(true);  // left over on screen
  retry_->onClick.Invoke();
  connect_->Loading();
  EXPECT_EQ(connect_->loadingRuns(), 1);
  EXPECT_FALSE(panel_->activeSelf()) << "the retry still swaps the panel for the notice";
  EXPECT_TRUE(notice_->activeSelf());
  // The longest check is 5 + 2 = 7 s, counted from the first start because the retry restarted
  // nothing.
  StepSeconds(7.1f);
  EXPECT_TRUE(panel_->activeSelf()) << "the one check ends with the panel";
  // Once it is over, a retry checks again, and with the network back moves on.
  SetNetwork(true);
  retry_->onClick.Invoke();
  EXPECT_EQ(connect_->loadingRuns(), 2);
  EXPECT_FALSE(panel_->activeSelf());
  // Covers the longest case of both waits and the fade, 10 s.
  StepSeconds(10.1f);
  EXPECT_EQ(world().activeSceneName(), "MenuScene");
  EXPECT_EQ(Loads(), 1);
}

TEST_F(ConnectToServerTest, OfflinePlayIsRememberedAndLoadsTheNextSceneOnce) {
  SetNetwork(false);
  StepSeconds(7.1f);
  ASSERT_TRUE(panel_->activeSelf());
  offline_->onClick.Invoke();
  // The second offline click and the retry both arrive during the fade, and the single load
  // counted at the end shows that neither started another transit.
  offline_->onClick.Invoke();
  retry_->onClick.Invoke();
  EXPECT_EQ(world().prefs().GetInt(ConnectToServer::kOfflineModeKey), 1);
  EXPECT_TRUE(log().Contains("Продолжаем в оффлайн режиме"));
  EXPECT_EQ(connect_->loadingRuns(), 1) << "a retry during the transit checks nothing";
  EXPECT_TRUE(panel_->activeSelf()) << "the panel stays until the scene changes";
  StepSeconds(3.1f);
  EXPECT_EQ(world().activeSceneName(), "MenuScene");
  EXPECT_EQ(Loads(), 1);
}

}  // namespace
}  // namespace hw::test

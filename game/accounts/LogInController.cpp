/*
 * Runs the start-up intro as one coroutine that awaits smaller ones. Objects are swapped while the
 * layer is black, and fades in and out frame what is shown between. The skip buttons only raise
 * flags, which the playing loop looks at once a frame, so a press never cuts into the sequence
 * from outside.
 */
#include "game/accounts/LogInController.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/fx/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "game/online/ConnectToServer.h"

namespace hw {

namespace {

void Show(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

}  // namespace

float LogInController::SmoothStep(float x) {
  // The last frame of a fade usually overshoots, for example 1.02, and the clamp holds the curve
  // at its end. Inside the range, 0.25 gives 0.0625 * 2.5 = 0.156.
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

void LogInController::ResetSecondIntro() {
  world().prefs().DeleteKey(SecondIntroKey);
  world().prefs().Save();
}

void LogInController::Start() {
  Ref<LogInController> self(this);
  if (skipIntro1Button) skipIntro1Button->onClick.AddListener([self] { if (self) self->skipIntro1 = true; });
  if (skipIntro2Button) skipIntro2Button->onClick.AddListener([self] { if (self) self->skipIntro2 = true; });
  HideAll();
  SetBlack(1.0f);
  StartCoroutine(IntroSequence());
}

void LogInController::HideAll() {
  Show(disclaimerObject, false);
  Show(intro1Object, false);
  Show(intro2Object, false);
  Show(loadingObjects, false);
  if (skipIntro1Button) Show(skipIntro1Button->gameObject(), false);
  if (skipIntro2Button) Show(skipIntro2Button->gameObject(), false);
}

void LogInController::SetBlack(float alpha) {
  if (!fadeGroup) return;
  fadeGroup->alpha = alpha;
  // A clear layer lets the pointer through to the form below it.
  fadeGroup->blocksRaycasts = alpha > 0.0f;
}

Routine LogInController::IntroSequence() {
  Show(disclaimerObject, true);
  co_await FadeFromBlack();
  co_await WaitForSeconds(disclaimerTime);
  co_await FadeToBlack();
  Show(disclaimerObject, false);

  co_await PlayIntro(intro1Object, intro1Video, skipIntro1Button, &skipIntro1);
  // The mark is written after PlayIntro returns, so closing the game in mid-clip leaves the clip
  // due again. A skipped clip, or one that could not play, counts as shown.
  if (world().prefs().GetInt(SecondIntroKey, 0) == 0) {
    co_await PlayIntro(intro2Object, intro2Video, skipIntro2Button, &skipIntro2);
    world().prefs().SetInt(SecondIntroKey, 1);
    world().prefs().Save();
  }

  Show(loadingObjects, true);
  co_await WaitForSeconds(blackScreenTime);
  co_await FadeFromBlack();
  HandOverToLoadingScreen();
  finished_ = true;
}

Routine LogInController::PlayIntro(Ref<GameObject> object, Ref<VideoPlayer> player, Ref<Button> skipButton,
                                   bool* skipFlag) {
  if (!player) {
    log().Warning("LogInController: нет видео для " + std::string(object ? object->name() : "заставки") + ", пропускаем");
    co_return;
  }
  Show(object, true);
  player->Prepare();
  while (player && !player->isPrepared() && !player->prepareFailed()) co_await NextFrame();
  // The wait also ends when the player object is destroyed, hence the second null test. The screen
  // is still black here, so the object can be hidden without a fade.
  if (!player || player->prepareFailed()) {
    log().Warning("LogInController: видео не готовится, пропускаем");
    Show(object, false);
    co_return;
  }
  player->Play();
  if (skipButton) Show(skipButton->gameObject(), true);
  co_await WaitForSeconds(blackScreenTime);
  co_await FadeFromBlack();

  bool faded = false;
  while (player && player->isPlaying()) {
    const double length = player->length();
    // The fade starts early enough to end with the clip: with 10 s of video and a 1 s fade, at 9
    // s. Without the length test, a reported length of 0 would end the clip at once.
    if ((length > 0.0 && player->time() >= length - fadeDuration) || *skipFlag) {
      co_await FadeToBlack();
      faded = true;
      break;
    }
    co_await NextFrame();
  }
  // Reached without a fade when the clip stopped by itself or its player went away; the next stage
  // expects a black screen.
  if (!faded) co_await FadeToBlack();
  if (player) player->Stop();
  Show(object, false);
  if (skipButton) Show(skipButton->gameObject(), false);
}

Routine LogInController::FadeFromBlack() { return Fade(true); }
Routine LogInController::FadeToBlack() { return Fade(false); }

// With a fadeDuration of 0 the loop is never entered, so nothing is divided by zero and the last
// line jumps straight to the end value.
Routine LogInController::Fade(bool fromBlack) {
  float t = 0.0f;
  while (fadeDuration > 0.0f && t < fadeDuration) {
    t += world().time().deltaTime;
    const float s = SmoothStep(t / fadeDuration);
    SetBlack(fromBlack ? 1.0f - s : s);
    co_await NextFrame();
  }
  SetBlack(fromBlack ? 0.0f : 1.0f);
}

void LogInController::HandOverToLoadingScreen() {
  if (ConnectToServer* loading = world().FindObjectOfType<ConnectToServer>()) loading->Loading();
}

}  // namespace hw

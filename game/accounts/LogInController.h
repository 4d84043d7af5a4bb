#pragma once
// The intro of the start-up scene: the disclaimer, the first intro clip, the
// second clip once per installation ("SecondIntroShown"), then the loading
// objects and the loading screen's Loading(). Every step is a timed routine on
// the main thread; a full-screen black layer (fadeGroup) fades between them
// with a smooth step over fadeDuration seconds of game time.
//
// A clip that cannot play (none set, or one that fails to prepare) is passed
// over with a warning rather than holding the start-up scene on a black screen.
#include <string>

#include "engine/core/Component.h"

namespace hw {

class Button;
class CanvasGroup;
class GameObject;
class VideoPlayer;

class LogInController : public Component {
 public:
  static constexpr const char* SecondIntroKey = "SecondIntroShown";

  Ref<GameObject> disclaimerObject;
  float disclaimerTime = 4.0f;  ///< Seconds.
  Ref<GameObject> intro1Object;
  Ref<VideoPlayer> intro1Video;
  Ref<Button> skipIntro1Button;
  Ref<GameObject> intro2Object;
  Ref<VideoPlayer> intro2Video;
  Ref<Button> skipIntro2Button;
  Ref<GameObject> loadingObjects;
  Ref<CanvasGroup> fadeGroup;   ///< The black layer; its alpha is driven.
  float fadeDuration = 1.0f;    ///< Seconds.
  float blackScreenTime = 1.5f; ///< Seconds.
  bool skipIntro1 = false;
  bool skipIntro2 = false;

  /// Deletes "SecondIntroShown" and flushes, so the second clip plays again.
  void ResetSecondIntro();

  /// The whole sequence has run and handed over to the loading screen.
  bool finished() const { return finished_; }
  /// The smooth step of the fades: 3x² − 2x³ of x clamped to 0..1.
  static float SmoothStep(float x);

  void Start() override;

 private:
  Routine IntroSequence();
  Routine PlayIntro(Ref<GameObject> object, Ref<VideoPlayer> player, Ref<Button> skipButton, bool* skipFlag);
  Routine FadeFromBlack();
  Routine FadeToBlack();
  Routine Fade(bool fromBlack);
  void SetBlack(float alpha);
  void HideAll();
  void HandOverToLoadingScreen();

  bool finished_ = false;
};

}  // namespace hw

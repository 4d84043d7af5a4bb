/*
 * Takes a clip of title cards through preparing, playing and ending, and writes the current card
 * to the target image and labels. Play starts a prepared clip or leaves a request that
 * FinishPrepare picks up. From then on Update scales the frame time and hands it to Advance, which
 * moves time_ and has ShowFrame work out the card and its fade. Flags change before the matching
 * event is raised, so listeners see the new state.
 */
#include "engine/fx/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hw {

std::string VideoPlayer::Unplayable() const {
  if (!clip) return "no clip";
  if (clip->Duration() <= 0.0) return "the clip \"" + clip->name + "\" has no card with a length";
  return "";
}

void VideoPlayer::Awake() {
  if (playOnAwake) Play();
}

void VideoPlayer::Prepare() {
  if (prepared_ || preparing_) return;
  failed_ = false;
  preparing_ = true;
  prepareLeft_ = std::max(prepareFrames, 0);
  // With no frames to wait, the outcome and its events arrive inside this call instead of in a
  // later Update.
  if (prepareLeft_ == 0) FinishPrepare();
}

void VideoPlayer::FinishPrepare() {
  preparing_ = false;
  const std::string problem = Unplayable();
  if (!problem.empty()) {
    playRequested_ = false;
    failed_ = true;
    log().Warning("VideoPlayer " + name() + ": cannot prepare: " + problem);
    errorReceived.Invoke(problem);
    return;
  }
  // A listener that calls Play finds the clip prepared and starts it at once. That clears
  // playRequested_, so the check below does not start it twice; a listener that calls Stop clears
  // it too.
  prepared_ = true;
  prepareCompleted.Invoke();
  if (playRequested_) StartPlaying();
}

void VideoPlayer::Play() {
  if (playing_) {
    paused_ = false;
    return;
  }
  playRequested_ = true;
  if (prepared_) StartPlaying();
  else Prepare();
}

void VideoPlayer::StartPlaying() {
  playRequested_ = false;
  playing_ = true;
  paused_ = false;
  ShowFrame();
  started.Invoke();
}

void VideoPlayer::Pause() {
  if (playing_) paused_ = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  paused_ = false;
  preparing_ = false;
  prepared_ = false;
  playRequested_ = false;
  time_ = 0.0;
}

void VideoPlayer::Skip() {
  if (!playing_) return;
  // Moving to the end leaves the last card up, faded out if the clip has a fade.
  time_ = clip ? clip->Duration() : 0.0;
  playing_ = false;
  paused_ = false;
  ShowFrame();
  skipped.Invoke();
}

void VideoPlayer::SetTime(double seconds) {
  const double duration = clip ? clip->Duration() : 0.0;
  time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, duration) : 0.0;
  ShowFrame();
}

double VideoPlayer::length() const {
  if (!clip || !clip->reportsLength) return 0.0;
  return clip->Duration();
}

int VideoPlayer::currentCard() const {
  if (!clip) return -1;
  double start = 0.0;
  int last = -1;
  // Walks the cards that have a length. With cards of 2, 0 and 3 seconds, time 2.0 is past card 0,
  // skips card 1 and returns 2, since 2.0 < 5.0.
  for (int i = 0; i < static_cast<int>(clip->cards.size()); ++i) {
    const float seconds = clip->cards[static_cast<size_t>(i)].seconds;
    if (seconds <= 0.0f) continue;
    last = i;
    if (time_ < start + seconds) return i;
    start += seconds;
  }
  return last;  // at the very end the last card stays up
}

void VideoPlayer::Update() {
  // A requested clip that starts here also advances in this same Update.
  if (preparing_ && --prepareLeft_ <= 0) FinishPrepare();
  if (!playing_ || paused_) return;
  const float speed = std::isfinite(playbackSpeed) ? std::max(playbackSpeed, 0.0f) : 0.0f;
  Advance(static_cast<double>(world().time().unscaledDeltaTime) * speed);
}

void VideoPlayer::Advance(double seconds) {
  const double duration = clip ? clip->Duration() : 0.0;
  time_ += seconds;
  if (time_ < duration) {
    ShowFrame();
    return;
  }
  if (isLooping && duration > 0.0) {
    // Keeps the overshoot: 12.5 seconds into a 5 second clip becomes 2.5, and the event is raised
    // once however many rounds were passed.
    time_ = std::fmod(time_, duration);
    ShowFrame();
    loopPointReached.Invoke();
    return;
  }
  time_ = duration;
  playing_ = false;
  ShowFrame();
  loopPointReached.Invoke();
}

void VideoPlayer::ShowFrame() {
  const int index = currentCard();
  if (index < 0) return;
  const TitleCard& card = clip->cards[static_cast<size_t>(index)];
  double start = 0.0;
  for (int i = 0; i < index; ++i) start += std::max(clip->cards[static_cast<size_t>(i)].seconds, 0.0f);
  const double into = time_ - start;
  // Half the card's length caps the fade, so fading in and out cannot overlap: a 0.4 second card
  // with a 0.35 second fade uses 0.2 and is fully shown only at its middle.
  const double fade = std::min<double>(std::max(clip->cardFadeSeconds, 0.0f), card.seconds / 2.0);
  float shown = 1.0f;
  if (fade > 0.0) shown = static_cast<float>(std::clamp(std::min(into, card.seconds - into) / fade, 0.0, 1.0));
  if (Image* image = targetImage.get()) {
    // The ground fades to opaque black by scaling its colour, while the labels below fade through
    // their alpha.
    image->color = {card.background.r * shown, card.background.g * shown, card.background.b * shown, 1.0f};
  }
  auto show = [&](Text* label, const std::string& text, float size) {
    if (!label) return;
    label->SetText(text);
    label->fontSize = size;
    label->color = {card.textColor.r, card.textColor.g, card.textColor.b, card.textColor.a * shown};
  };
  show(targetTitle.get(), card.title, card.titleSize);
  show(targetSubtitle.get(), card.subtitle, card.subtitleSize);
}

void VideoPlayer::OnDisable() {
  // A hidden player does not go on in the dark: it stops as a disabled video player does.
  if (playing_ || preparing_) Stop();
}

}  // namespace hw

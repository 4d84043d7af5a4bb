#pragma once
// Plays a VideoClip onto the interface: the card of the current time goes to
// an image (its ground) and two labels (title and subtitle), faded in and out
// at the card's edges. Playback follows a video player's life: Prepare takes
// `prepareFrames` frames before `prepareCompleted` (a clip that cannot play
// raises `errorReceived` instead and never becomes prepared), Play starts it
// (preparing first when needed), time runs on the World's unscaled frame time,
// and at the end the player stops (or loops) and raises `loopPointReached`.
// Skip ends a playing clip at once and raises `skipped`. A clip that reports
// no length shows length 0 but still ends when its cards are done.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/fx/VideoClip.h"

namespace hw {

class Image;
class Text;

class VideoPlayer : public Component {
 public:
  std::shared_ptr<const VideoClip> clip;
  bool playOnAwake = false;
  bool isLooping = false;
  float playbackSpeed = 1.0f;  ///< [Limit: >= 0]
  int prepareFrames = 1;       ///< [Limit: >= 0] frames a prepare takes.
  Ref<Image> targetImage;      ///< Shows the card's ground.
  Ref<Text> targetTitle;
  Ref<Text> targetSubtitle;

  Event<> prepareCompleted;
  Event<> started;
  Event<> loopPointReached;
  Event<> skipped;
  Event<const std::string&> errorReceived;

  void Prepare();
  bool isPrepared() const { return prepared_; }
  /// The last prepare ended in `errorReceived`; cleared by the next Prepare or Play.
  bool prepareFailed() const { return failed_; }
  void Play();
  void Pause();
  /// Stops, rewinds and lets go of the prepared clip.
  void Stop();
  /// Ends a playing (or paused) clip now, as if it had reached its end without looping.
  void Skip();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  /// Seconds into the clip.
  double time() const { return time_; }
  /// [Limit: 0..duration] clamped.
  void SetTime(double seconds);
  /// Seconds the clip lasts; 0 when there is no clip or it reports none.
  double length() const;
  /// The card shown at the current time, -1 with nothing to show.
  int currentCard() const;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  /// Why the clip cannot play, empty when it can.
  std::string Unplayable() const;
  void FinishPrepare();
  void StartPlaying();
  void Advance(double seconds);
  void ShowFrame();

  bool preparing_ = false;
  int prepareLeft_ = 0;
  bool prepared_ = false;
  bool failed_ = false;
  bool playRequested_ = false;
  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0.0;
};

}  // namespace hw

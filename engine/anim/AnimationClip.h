#pragma once
// A clip as the animator sees it: a length, looping or not, and the events it
// raises at set times. There are no curves or bones; the window poses models
// from the state name and time.
#include <memory>
#include <string>
#include <vector>

namespace hw {

/// Calls `functionName` on the animated object when the clip's play time passes `time`.
struct AnimationEvent {
  float time = 0.0f;  ///< Seconds into the clip. [Limit: 0..length] clamped when added.
  std::string functionName;
  int intParameter = 0;
  float floatParameter = 0.0f;
  std::string stringParameter;
};

class AnimationClip {
 public:
  /// Shortest clip; a shorter length is raised to this so a loop always takes time.
  static constexpr float kMinLength = 1.0f / 1000.0f;

  AnimationClip(std::string name, float length, bool loop = false);
  static std::shared_ptr<AnimationClip> Create(std::string name, float length, bool loop = false);

  std::string name;
  bool isLooping = false;
  float frameRate = 30.0f;  ///< For events placed by frame. [Limit: > 0]

  float length() const { return length_; }
  /// [Limit: >= kMinLength] events beyond the new length move to its end.
  void SetLength(float seconds);

  /// Keeps the events in time order; events at the same time keep the order they were added in.
  AnimationClip& AddEvent(AnimationEvent e);
  AnimationClip& AddEvent(float time, std::string functionName);
  /// At `frame` / `frameRate` seconds, as an artist marks the frame a clip fires on.
  AnimationClip& AddEventAtFrame(int frame, std::string functionName);
  void SetEvents(std::vector<AnimationEvent> events);
  const std::vector<AnimationEvent>& events() const { return events_; }

 private:
  float ClampTime(float t) const;
  void Sort();

  float length_ = 1.0f;
  std::vector<AnimationEvent> events_;
};

}  // namespace hw

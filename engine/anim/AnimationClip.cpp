/*
 * Holds a clip's length and its events, and keeps both fit for the animator: the length is at
 * least kMinLength, event times are finite and lie within the clip, and events stay sorted by
 * time. Each way of adding events ends in a clamp and a stable sort.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace hw {

namespace {
float SaneLength(float seconds) {
  if (!std::isfinite(seconds) || seconds < AnimationClip::kMinLength) return AnimationClip::kMinLength;
  return seconds;
}
}  // namespace

AnimationClip::AnimationClip(std::string n, float length, bool loop)
    : name(std::move(n)), isLooping(loop), length_(SaneLength(length)) {}

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length, bool loop) {
  return std::make_shared<AnimationClip>(std::move(name), length, loop);
}

void AnimationClip::SetLength(float seconds) {
  length_ = SaneLength(seconds);
  // Clamping keeps the order, so no new sort is needed: events at 1 and 3 cut to a length of 2
  // land on 1 and 2.
  for (auto& e : events_) e.time = ClampTime(e.time);
}

float AnimationClip::ClampTime(float t) const {
  if (!std::isfinite(t) || t < 0.0f) return 0.0f;
  return std::min(t, length_);
}

void AnimationClip::Sort() {
  std::stable_sort(events_.begin(), events_.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

AnimationClip& AnimationClip::AddEvent(AnimationEvent e) {
  e.time = ClampTime(e.time);
  events_.push_back(std::move(e));
  Sort();
  return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string functionName) {
  AnimationEvent e;
  e.time = time;
  e.functionName = std::move(functionName);
  return AddEvent(std::move(e));
}

AnimationClip& AnimationClip::AddEventAtFrame(int frame, std::string functionName) {
  const float rate = frameRate > 0.0f ? frameRate : 30.0f;
  return AddEvent(static_cast<float>(frame) / rate, std::move(functionName));
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
  events_ = std::move(events);
  // Before the sort, as a NaN time would break its comparison.
  for (auto& e : events_) e.time = ClampTime(e.time);
  Sort();
}

}  // namespace hw

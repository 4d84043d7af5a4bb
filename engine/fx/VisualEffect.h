#pragma once
// A visual-effect graph as state: the named events sent to it, in order, and
// the properties game code set. "OnPlay" and "OnStop" switch it on and off as a
// graph's spawn events do; other events are only recorded for the window.
#include <deque>
#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace hw {

struct VisualEffectEventRecord {
  std::string name;
  int frame = 0;
  float time = 0.0f;
};

class VisualEffect : public Component {
 public:
  /// The log keeps the newest events only; `sentEventCount` counts all.
  static constexpr int kEventLogLimit = 256;

  /// Sent each time the effect is enabled; empty sends nothing.
  std::string initialEventName = "OnPlay";
  float playRate = 1.0f;
  bool pause = false;

  void SendEvent(const std::string& eventName);
  void Play() { SendEvent("OnPlay"); }
  void Stop() { SendEvent("OnStop"); }
  /// Starts over: stopped, with the log kept.
  void Reinit() { playing_ = false; }
  bool isPlaying() const { return playing_ && !pause; }

  const std::deque<VisualEffectEventRecord>& sentEvents() const { return events_; }
  long long sentEventCount() const { return sentCount_; }
  /// How many of the logged events carry this name.
  int CountSent(const std::string& eventName) const;
  const std::string& lastEvent() const;

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  float GetFloat(const std::string& name) const;
  void SetInt(const std::string& name, int v) { ints_[name] = v; }
  bool HasInt(const std::string& name) const { return ints_.count(name) != 0; }
  int GetInt(const std::string& name) const;
  void SetBool(const std::string& name, bool v) { bools_[name] = v; }
  bool HasBool(const std::string& name) const { return bools_.count(name) != 0; }
  bool GetBool(const std::string& name) const;
  void SetVector3(const std::string& name, Vector3 v) { vectors_[name] = v; }
  bool HasVector3(const std::string& name) const { return vectors_.count(name) != 0; }
  Vector3 GetVector3(const std::string& name) const;

  void OnEnable() override;
  void OnDisable() override { playing_ = false; }

 private:
  bool playing_ = false;
  long long sentCount_ = 0;
  std::deque<VisualEffectEventRecord> events_;
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, bool> bools_;
  std::map<std::string, Vector3> vectors_;
};

}  // namespace hw

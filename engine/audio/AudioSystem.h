#pragma once
// Advances every audio source of a World at the start of each frame, by the
// frame's game time, so a source asked about during Update has caught up with
// the frame's clock. A source that began playing in the frame being counted is
// left alone until the next one.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/WorldSystem.h"

namespace hw {

class AudioSource;
class World;

class AudioSystem final : public WorldSystem {
 public:
  static constexpr int kOrder = -100;

  explicit AudioSystem(World& world) : world_(world) {}

  float listenerVolume = 1.0f;  ///< The master volume of everything heard. [Limit: 0..1]

  void Register(AudioSource* s) { sources_.Add(s); }
  void Unregister(AudioSource* s) { sources_.Remove(s); }
  int sourceCount() const { return sources_.count(); }
  template <class F> void ForEachSource(F&& f) const {
    for (const auto& ref : sources_.items()) if (const AudioSource* s = ref.get()) f(*s);
  }

  void OnFrameStart(float deltaTime) override;
  void HashState(StateHasher& h) const override;
  int systemOrder() const override { return kOrder; }

 private:
  World& world_;
  ComponentRegistry<AudioSource> sources_;
};

}  // namespace hw

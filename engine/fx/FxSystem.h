#pragma once
// Advances a World's particle systems and trails once a frame, after animation
// (whose events often start effects) and before LateUpdate.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/WorldSystem.h"

namespace hw {

class ParticleSystem;
class TrailRenderer;
class World;

class FxSystem final : public WorldSystem {
 public:
  static constexpr int kOrder = 300;

  explicit FxSystem(World& world) : world_(world) {}

  void Register(ParticleSystem* p);
  void Unregister(ParticleSystem* p);
  void Register(TrailRenderer* t);
  void Unregister(TrailRenderer* t);
  int particleSystemCount() const;

  void OnAfterUpdate(float deltaTime) override;
  void HashState(StateHasher& h) const override;
  int systemOrder() const override { return kOrder; }

 private:
  World& world_;
  ComponentRegistry<ParticleSystem> particles_;
  ComponentRegistry<TrailRenderer> trails_;
};

}  // namespace hw

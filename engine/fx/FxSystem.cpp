/*
 * Steps the registered particle systems, then the trails, on each OnAfterUpdate, and feeds both
 * registries into the state hash in the same order. Particle systems join in Awake and leave in
 * OnDestroy; a reference that yields null is skipped.
 */
#include "engine/fx/FxSystem.h"

#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"

namespace hw {

void FxSystem::Register(ParticleSystem* p) { particles_.Add(p); }
void FxSystem::Unregister(ParticleSystem* p) { particles_.Remove(p); }
void FxSystem::Register(TrailRenderer* t) { trails_.Add(t); }
void FxSystem::Unregister(TrailRenderer* t) { trails_.Remove(t); }
int FxSystem::particleSystemCount() const { return particles_.count(); }

void FxSystem::OnAfterUpdate(float deltaTime) {
  // Snapshots: a finished effect may destroy or switch off its object.
  for (const auto& ref : particles_.Snapshot()) {
    ParticleSystem* p = ref.get();
    // Tested at this system's turn, since the stop action of one advanced earlier may have
    // switched it off.
    if (p && p->isActiveAndEnabled()) p->Advance(deltaTime);
  }
  for (const auto& ref : trails_.Snapshot()) {
    if (TrailRenderer* t = ref.get()) t->Advance(deltaTime);
  }
  particles_.Compact();
  trails_.Compact();
}

void FxSystem::HashState(StateHasher& h) const {
  for (const auto& ref : particles_.items()) {
    if (const ParticleSystem* p = ref.get()) p->HashInto(h);
  }
  for (const auto& ref : trails_.items()) {
    if (const TrailRenderer* t = ref.get()) t->HashInto(h);
  }
}

}  // namespace hw

/*
 * Drives particle systems, visual effects, lines and trails through a test World and checks what
 * they report after a known stretch of game time. A test builds its component, changes settings,
 * then steps frames or seconds; nothing moves on between steps, so counts can be worked out by
 * hand from rates, bursts and lifetimes. The particle tests start from a system that is held
 * silent until Play or Emit is called. Tests that expect an object to remove itself hold it by
 * Ref, which turns false once the object is gone.
 */
#include <gtest/gtest.h>

#include "engine/fx/FxSystem.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/fx/VisualEffect.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class EffectsTest : public WorldFixture {
 protected:
  // The scope lasts until the function returns, so the system wakes with playOnAwake already off.
  // Settings a test makes afterwards come after waking but before Play, which is early enough
  // because nothing has been emitted yet.
  ParticleSystem* MakeParticles(const std::string& name, Transform* parent = nullptr) {
    // Built like a template, so the settings are in place before the system wakes.
    World::ConstructionScope scope(world());
    auto* ps = Make(name, parent)->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    return ps;
  }
};

TEST_F(EffectsTest, RateAndBurstsEmitWhilePlaying) {
  ParticleSystem* ps = MakeParticles("Flames");
  ps->main.duration = 1.0f;
  // Ten seconds outlast the whole test, so no particle dies and the live count equals what was
  // emitted.
  ps->main.startLifetime = 10.0f;
  ps->emission.rateOverTime = 20.0f;
  ps->emission.bursts.push_back({0.5f, 7});
  // Time passes before Play to show that a stopped system emits nothing, neither by rate nor by
  // burst.
  StepSeconds(0.5f);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(ps->isEmitting());
  StepSeconds(2.0f);
  // Two cycles of 1 s give 2 * 20 = 40 by rate, and the burst at 0.5 s fires at 0.5 and 1.5,
  // adding 14, so 54 in total. The tolerance of 1 allows for rounding at a frame's edge.
  EXPECT_NEAR(ps->particleCount(), 2 * 20 + 2 * 7, 1) << "the burst fires once a cycle";
  ps->Pause();
  // A running system would add about 27 more in this second, so a count still at 54 shows that the
  // pause holds.
  StepSeconds(1.0f);
  EXPECT_TRUE(ps->isPaused());
  EXPECT_NEAR(ps->particleCount(), 54, 1);
  ps->Play();
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_TRUE(ps->isStopped());
  EXPECT_EQ(ps->particleCount(), 0);
  // Clearing removes the live particles but leaves the running total.
  EXPECT_NEAR(static_cast<double>(ps->emittedCount()), 54, 1);
}

TEST_F(EffectsTest, OneShotEffectStopsAfterItsDurationAndItsParticlesDie) {
  ParticleSystem* ps = MakeParticles("Puff");
  ps->main.loop = false;
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 1.0f;
  ps->main.stopAction = ParticleSystemStopAction::Destroy;
  ps->emission.rateOverTime = 0.0f;
  ps->emission.bursts.push_back({0.0f, 12});
  // The stop action destroys the object, so the last check must go through this Ref; ps must not
  // be used after that point.
  Ref<GameObject> holder = ps->gameObject();
  ps->Play();
  StepFrames(1);
  EXPECT_EQ(ps->particleCount(), 12);
  // A little over 0.6 s in, the 0.5 s duration has ended but the particles, born at time 0, live
  // until about 1 s. The next 0.5 s takes the clock past that.
  StepSeconds(0.6f);
  EXPECT_FALSE(ps->isEmitting()) << "past its duration";
  EXPECT_TRUE(ps->isPlaying()) << "its particles still live";
  StepSeconds(0.5f);
  EXPECT_FALSE(holder) << "the stop action removed the object once the last particle died";
}

TEST_F(EffectsTest, StopLetsParticlesLiveOutAndEmitRespectsTheCap) {
  ParticleSystem* ps = MakeParticles("Smoke");
  ps->main.startLifetime = 0.5f;
  ps->main.maxParticles = 10;
  ps->Emit(4);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting()) << "Emit does not start the system's own emission";
  // With 4 alive and a cap of 10, just 6 of these 20 are made. The refused 14 do not enter
  // emittedCount either.
  ps->Emit(20);
  EXPECT_EQ(ps->particleCount(), 10);
  EXPECT_EQ(ps->emittedCount(), 10);
  // Past the 0.5 s lifetime the particles from Emit are gone, and a system with no emission and
  // nothing alive counts as stopped.
  StepSeconds(0.6f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
  ps->Play();
  // The emission rate is not set in this test, so this relies on the default rate producing a
  // particle within 0.2 s.
  StepSeconds(0.2f);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_TRUE(ps->HasLiveParticles());
  StepSeconds(0.6f);
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(EffectsTest, ChildSystemsFollowTheParentAndPlayOnAwake) {
  ParticleSystem* parent = MakeParticles("Blast");
  ParticleSystem* sparks = MakeParticles("Sparks", parent->transform());
  parent->Play();
  EXPECT_TRUE(sparks->isPlaying());
  parent->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_TRUE(sparks->isPlaying()) << "without children only the parent stops";
  // Called without arguments, Stop reaches the children and ends their emission.
  parent->Stop();
  EXPECT_FALSE(sparks->isEmitting());
  // Made outside a ConstructionScope, this system wakes while it is being added and is already
  // playing when the call returns.
  auto* fresh = Make("Auto")->AddComponent<ParticleSystem>();
  EXPECT_TRUE(fresh->isPlaying()) << "playOnAwake is on by default";
  fresh->gameObject()->SetActive(false);
  EXPECT_TRUE(fresh->isStopped());
  // The count includes the system whose object was just switched off.
  EXPECT_EQ(world().Local<FxSystem>().particleSystemCount(), 3);
}

TEST_F(EffectsTest, VisualEffectRecordsEventsAndProperties) {
  auto* vfx = Make("Goop")->AddComponent<VisualEffect>();
  EXPECT_TRUE(vfx->isPlaying()) << "the initial event plays it";
  vfx->SendEvent("OnStop");
  EXPECT_FALSE(vfx->isPlaying());
  StepFrames(2);
  vfx->SendEvent("OnPlay");
  vfx->SendEvent("Burst");
  // The log holds the initial event, OnStop, OnPlay and Burst in that order, so OnPlay is at index
  // 2. It was sent after two steps and carries frame 2. Burst is recorded without changing whether
  // the effect plays.
  ASSERT_EQ(vfx->sentEvents().size(), 4u);
  EXPECT_EQ(vfx->sentEvents()[2].name, "OnPlay");
  EXPECT_EQ(vfx->sentEvents()[2].frame, 2);
  EXPECT_EQ(vfx->lastEvent(), "Burst");
  EXPECT_TRUE(vfx->isPlaying());
  vfx->SetFloat("Size", 2.5f);
  vfx->SetVector3("Target", {1, 2, 3});
  EXPECT_TRUE(vfx->HasFloat("Size"));
  EXPECT_FALSE(vfx->HasFloat("Rate"));
  EXPECT_EQ(vfx->GetFloat("Size"), 2.5f);
  EXPECT_EQ(vfx->GetVector3("Target"), (Vector3{1, 2, 3}));
  // A property that was never set reads as zero, so HasFloat is needed to tell it from one set to
  // zero.
  EXPECT_EQ(vfx->GetFloat("Rate"), 0.0f);
  for (int i = 0; i < VisualEffect::kEventLogLimit + 10; ++i) vfx->SendEvent("Hit");
  EXPECT_EQ(static_cast<int>(vfx->sentEvents().size()), VisualEffect::kEventLogLimit);
  // The four earlier events plus kEventLogLimit + 10 hits make the limit + 14. The list is
  // bounded, while the count goes on past it.
  EXPECT_EQ(vfx->sentEventCount(), VisualEffect::kEventLogLimit + 14);
}

TEST_F(EffectsTest, LineRendererKeepsItsPointsAndRefusesBadIndices) {
  auto* beam = Make("Laser")->AddComponent<LineRenderer>();
  beam->SetPositionCount(2);
  beam->SetPosition(0, {0, 1, 0});
  beam->SetPosition(1, {0, 1, 20});
  // With two points the valid indices are 0 and 1. The write is dropped and the line does not
  // grow; reading a bad index gives a zero vector.
  beam->SetPosition(2, {9, 9, 9});
  EXPECT_EQ(beam->positionCount(), 2);
  EXPECT_EQ(beam->GetPosition(1), (Vector3{0, 1, 20}));
  EXPECT_EQ(beam->GetPosition(-1), Vector3{});
  EXPECT_TRUE(log().Contains(LogLevel::Error, "out of bounds"));
  beam->startWidth = 0.2f;
  beam->endWidth = 0.0f;
  // Halfway between 0.2 and 0 the width is 0.1.
  EXPECT_FLOAT_EQ(beam->WidthAt(0.5f), 0.1f);
  beam->SetPositionCount(-3);
  EXPECT_EQ(beam->positionCount(), 0);
}

TEST_F(EffectsTest, TrailFollowsItsObjectAndFadesOut) {
  GameObject* pea = Make("Pea");
  auto* trail = pea->AddComponent<TrailRenderer>();
  trail->time = 0.25f;
  trail->minVertexDistance = 0.5f;
  trail->autodestruct = true;
  // The object moves 0.2 a frame, from z 0 to 1.8. Points at least 0.5 apart fall at 0, 0.6, 1.2
  // and 1.8, so about four are kept. The ten frames must fit inside the 0.25 s point life, or the
  // point at z 0 would be gone before it is checked.
  for (int i = 0; i < 10; ++i) {
    pea->transform()->SetPosition({0, 0, 0.2f * static_cast<float>(i)});
    StepFrames(1);
  }
  EXPECT_GE(trail->positionCount(), 3);
  EXPECT_LE(trail->positionCount(), 5) << "points closer than the minimum distance are skipped";
  EXPECT_EQ(trail->GetPosition(0).z, 0.0f) << "oldest first";
  trail->emitting = false;
  Ref<GameObject> holder = pea;
  // With emission off no new points replace the old ones, and 0.3 s outlasts their 0.25 s life.
  // The empty trail then triggers autodestruct.
  StepSeconds(0.3f);
  EXPECT_FALSE(holder) << "a faded trail removes its object";
}

}  // namespace
}  // namespace hw::test

// Sounds of the garden heard from where they happen: near is loud, across the
// map is faint, and the side they come from is the side they are heard on.
#include <gtest/gtest.h>

#include "content/sounds/WorldSound.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioGraph.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class WorldSoundTest : public WorldFixture {};

TEST_F(WorldSoundTest, NearIsFullFarIsFaintAndTheSideIsHeard) {
  Make("Ears")->AddComponent<AudioListener>();
  AudioClip clip("Steady", 10.0f);
  clip.SetSamples(std::vector<float>(16, 0.5f), 1000);
  AudioGraph& graph = world().Local<AudioGraph>();
  graph.KeepOutput(true);
  struct Case {
    Vector3 at;
    float left, right;
  };
  const float far = kWorldSoundNear / kWorldSoundFar;
  for (const Case& c : {Case{{0, 0, 2}, 1.0f, 1.0f}, Case{{0, 0, 40}, 0.1f, 0.1f}, Case{{0, 0, 200}, far, far},
                        Case{{-8, 0, 0}, 0.5f, 0.0f}, Case{{20, 0, 0}, 0.0f, 0.2f}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
    GameObject* g = Make("Hero");
    g->transform()->SetPosition(c.at);
    AudioSource* s = AddWorldSound(*g);
    EXPECT_FALSE(s->playOnAwake);
    s->clip = &clip;
    s->Play();
    StepFrames(2);
    const std::vector<float> out = graph.output();
    EXPECT_NEAR(out[out.size() - 2], 0.5f * c.left, 1e-4f);
    EXPECT_NEAR(out[out.size() - 1], 0.5f * c.right, 1e-4f);
    s->Stop();
    StepFrames(1);
  }
}

}  // namespace
}  // namespace hw::test

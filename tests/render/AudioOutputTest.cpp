// The speakers' side of the sound: without a device the match is silent, says
// so once, and its audio graph keeps rendering headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/audio/AudioGraph.h"
#include "render/AudioOutput.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// rfind from position 0 can match only at the start of the line, so this is a prefix test; each
// match adds 1.
int AudioLines(const Log& log) {
  int n = 0;
  for (const auto& line : log.lines()) n += line.text.rfind("audio: ", 0) == 0;
  return n;
}

TEST(AudioOutputTest, WithoutADeviceTheGameRunsSilentAndSaysSoOnce) {
  struct Case {
    const char* driver;
    bool wantDevice;
    const char* says;
  };
  // The first two cases want a device but name a driver that must not count as one; the third
  // wants none, as in a fixed-count run. The description has to give the matching reason.
  for (const Case& c : {Case{"dummy", true, "driver \"dummy\""}, Case{"disk", true, "driver \"disk\""},
                        Case{"dummy", false, "fixed-count run"}}) {
    SCOPED_TRACE(c.driver);
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    auto world = MakeWorld();
    {
      // Built after the driver variable is set, and scoped so that it is destroyed before the
      // World it refers to.
      render::AudioOutput output(*world, c.wantDevice);
      EXPECT_FALSE(output.deviceOpen());
      EXPECT_NE(output.description().find(c.says), std::string::npos) << output.description();
      EXPECT_EQ(AudioLines(world->log()), 1);
      AudioGraph& graph = world->Local<AudioGraph>();
      EXPECT_FALSE(graph.deviceAttached());
      world->StepFrames(6, kFrame);
      // Six frames of 1/60 s are a tenth of a second of samples.
      EXPECT_EQ(graph.framesRendered(), 6 * AudioGraph::kDefaultSampleRate / 60) << "headless, in game time";
    }
    ::unsetenv("SDL_AUDIODRIVER");
  }
}

}  // namespace
}  // namespace hw::test

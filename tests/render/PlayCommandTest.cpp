// `hedgewatch play` as a program: its flags, and a short offscreen match that
// leaves a screenshot, as CI runs it on a machine without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "render/Picture.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Runs the built program through the shell and judges it from outside, by its exit code, its
// printed text and the PNG it leaves. Binary finds the executable, Hedgewatch runs it to its end
// and returns an Outcome, and the fixture first makes sure the executable exists. Each test has
// its own temporary folder for pictures. Runs share nothing else here, so two of them can be
// compared byte for byte.
struct Outcome {
  // Stays -1 when the pipe cannot be opened, and is -1 when a signal ended the program. A normal
  // exit gives 0 to 255, so the two cannot be confused.
  int exitCode = -1;
  std::string output;  ///< stdout and stderr together.
};

// Without HW_TEST_BIN_DIR the path is relative to the current folder, so the tests then have to
// run from the build's root.
std::string Binary() {
  const char* dir = std::getenv("HW_TEST_BIN_DIR");
  return std::string(dir ? dir : ".") + "/apps/hedgewatch/hedgewatch";
}

/// `environment` is env(1)'s part of the command line; by default the offscreen
/// driver unless the run chose one (Xvfb).
Outcome Hedgewatch(const std::string& args,
                   const std::string& environment = "SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}") {
  Outcome out;
  // The shell splits and expands this line: that is how the default environment falls back to
  // offscreen, and why arguments must come already quoted where they need it.
  const std::string command = "env " + environment + " " + Binary() + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  // A longer line arrives in several pieces, which the appending joins again.
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out.output += buffer;
  // Waits for the program to end, so it comes after the output has been read to its end.
  const int status = pclose(pipe);
  out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

class PlayCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(Binary())) << Binary() << " is not built (HW_TEST_BIN_DIR names the build)";
  }
  TempDir dir_;
};

TEST_F(PlayCommandTest, RefusesBadFlagsWithAReason) {
  struct Case {
    const char* args;
    const char* says;  ///< Part of the message.
  };
  // The third case names --frames because a screenshot needs a frame count. In the fifth,
  // /dev/full is refused for its name, before a write could fail.
  const Case cases[] = {
      {"play --width 10", "--width"},
      {"play --frames 0", "--frames"},
      {"play --screenshot x.png", "--frames"},
      {"play --frames 2 --screenshot shot.jpg", ".png"},
      {"play --frames 2 --screenshot /dev/full", ".png"},
      {"play --bots -1", "--bots"},
      {"play --seed banana", "--seed"},
      {"play --no-such-flag", "no-such-flag"},
      {"fly", "unknown command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = Hedgewatch(c.args);
    EXPECT_NE(o.exitCode, 0);
    EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
  }
  const Outcome help = Hedgewatch("play --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--screenshot"), std::string::npos);
}

TEST_F(PlayCommandTest, FixedFramesOffscreenSaveAScreenshot) {
  const std::string shot = dir_.path() + "/shot.png";
  const Outcome o = Hedgewatch("play --scene NoSuchScene --frames 30 --width 320 --height 240 --screenshot " + shot);
  ASSERT_EQ(o.exitCode, 0) << o.output;
  EXPECT_NE(o.output.find("NoSuchScene"), std::string::npos) << "says it fell back to the demo scene";
  render::Picture img;
  std::string error;
  ASSERT_TRUE(render::Picture::LoadPng(shot, img, error)) << error;
  EXPECT_EQ(img.width(), 320);
  EXPECT_EQ(img.height(), 240);
  const Color32 corner = img.At(0, 0);
  // More than 320 * 240 / 4 = 19200 pixels must differ from the corner's colour.
  EXPECT_GT(CountPixels(img, Whole(img), [&](Color32 c) { return !(c == corner); }), 320 * 240 / 4) << "not blank";

  // A second process with the same flags. No seed is given, so the default one has to be the same
  // on each run.
  const Outcome again = Hedgewatch("play --scene NoSuchScene --frames 30 --width 320 --height 240 --screenshot " + dir_.path() + "/again.png");
  ASSERT_EQ(again.exitCode, 0);
  render::Picture second;
  ASSERT_TRUE(render::Picture::LoadPng(dir_.path() + "/again.png", second, error));
  EXPECT_EQ(second.bytes(), img.bytes()) << "same seed, same frames, same picture";
}

TEST_F(PlayCommandTest, BotsBesideThePlayerPlantTheGardenInOneRoom) {
  const std::string shot = dir_.path() + "/bots.png";
  const Outcome o = Hedgewatch("play --scene Garden --bots 2 --frames 600 --width 640 --height 360 --screenshot " + shot);
  ASSERT_EQ(o.exitCode, 0) << o.output;
  render::Picture img;
  std::string error;
  ASSERT_TRUE(render::Picture::LoadPng(shot, img, error)) << error;
  // The garden's health bar runs along the top once the garden stands.
  auto barGreen = [](Color32 c) { return c.g > 180 && c.r < 130 && c.b < 120; };
  // The region is 200 by 12 pixels at the top middle, 2400 in all; more than 200 green ones are
  // enough, so a partly drained bar still passes.
  EXPECT_GT(CountPixels(img, {220, 0, 420, 12}, barGreen), 200) << "the garden's health bar";
}

TEST_F(PlayCommandTest, AScreenshotThatCannotBeWrittenFailsTheRun) {
  // A missing folder, and a name that leads to a full disk.
  const std::string full = dir_.path() + "/full.png";
  // The link's name ends in .png and so passes the flag check; the device opens normally but fails
  // each write as if the disk were full.
  std::filesystem::create_symlink("/dev/full", full);
  for (const std::string& target : {dir_.path() + "/missing/shot.png", full}) {
    SCOPED_TRACE(target);
    const Outcome o = Hedgewatch("play --scene NoSuchScene --frames 2 --width 320 --height 240 --screenshot " + target);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.output.find("could not write"), std::string::npos) << o.output;
  }
  // The check follows the link. Had the program put a regular file in the link's place, it would
  // be false.
  EXPECT_TRUE(std::filesystem::is_character_file(full)) << "the device is written to, not replaced";
}

// The second argument replaces the default environment, so offscreen is forced and both display
// variables are removed even when the tests run under Xvfb.
TEST_F(PlayCommandTest, WithoutADisplayAPlayedMatchIsRefused) {
  // No --frames and no display: a run that would never show or end.
  const Outcome o = Hedgewatch("play --scene NoSuchScene", "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_NE(o.output.find("no display"), std::string::npos) << o.output;
  EXPECT_NE(o.output.find("--frames"), std::string::npos) << "says how to run offscreen";
}

}  // namespace
}  // namespace hw::test

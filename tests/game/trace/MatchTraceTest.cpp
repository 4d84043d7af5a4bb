/*
 * Runs two worlds that share one file sink, then checks both the raw lines of the file and the
 * events that each world keeps for itself.
 */
#include "game/trace/MatchTrace.h"

#include <fstream>

#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

TEST(MatchTrace, LinesCarryTimeClientAndEventFirstAndReachTheSinkInOrder) {
  TempDir dir;
  const std::string path = dir.path() + "/trace.jsonl";
  auto sink = std::make_shared<FileTraceSink>(path);
  auto a = MakeWorld(1), b = MakeWorld(2);
  a->Local<MatchTrace>().SetSink(sink);
  b->Local<MatchTrace>().SetSink(sink);
  b->Local<MatchTrace>().SetClient(1);
  // Only world a advances: its 30 frames make the 0.5 expected as its time, while b stays at 0.0.
  a->StepFrames(30, kFrame);
  a->Local<MatchTrace>().Record("wave_start", {{"wave", 1}});
  b->Local<MatchTrace>().Record("countdown", {{"wave", 1}, {"seconds", 20.0}});
  // The local pointer goes first and both traces follow, so no holder here still has the sink when
  // the file is read.
  sink.reset();
  a->Local<MatchTrace>().SetSink(nullptr);
  b->Local<MatchTrace>().SetSink(nullptr);
  std::ifstream in(path);
  std::string l1, l2;
  std::getline(in, l1);
  std::getline(in, l2);
  EXPECT_EQ(l1, R"({"t":0.5,"client":0,"event":"wave_start","wave":1})");
  EXPECT_EQ(l2, R"({"t":0.0,"client":1,"event":"countdown","wave":1,"seconds":20.0})");
  EXPECT_EQ(a->Local<MatchTrace>().Count("wave_start"), 1);
  EXPECT_EQ(b->Local<MatchTrace>().Named("countdown").front()["seconds"], 20.0);
}

}  // namespace
}  // namespace hw::test

/*
 * Tests coroutines that components start and the world resumes: waits in game and real time, end
 * of frame, nesting, stopping, repeated calls and exceptions. A routine runs at once up to its
 * first wait when started, which is why the expected counts are one higher than the number of
 * frames stepped. Stopping it, deactivating or destroying its object, or an exception ends it for
 * good.
 */
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

struct Host : Component {};

Routine WaitThenMark(float seconds, int* mark, int value) {
  co_await WaitForSeconds(seconds);
  *mark = value;
}

// Counts once when started and once per frame after that, so n frames give n + 1.
Routine CountFrames(int* counter) {
  for (;;) {
    ++*counter;
    co_await NextFrame();
  }
}

TEST_F(WorldFixture, WaitForSecondsResumesInTheFirstFrameAtOrPastTheTime) {
  auto* host = Make("h")->AddComponent<Host>();
  int mark = 0;
  host->StartCoroutine(WaitThenMark(0.5f, &mark, 1));
  StepFrames(29);  // 0.483 s
  EXPECT_EQ(mark, 0);
  StepFrames(1);   // 0.5 s
  EXPECT_EQ(mark, 1);
}

TEST_F(WorldFixture, RealtimeWaitIgnoresTimeScale) {
  auto* host = Make("h")->AddComponent<Host>();
  int game = 0, real = 0;
  // Game time stands still from here, so the first routine can never finish, while 13 real frames
  // of 1/60 s pass the 0.2 s of the second.
  world().SetTimeScale(0.0f);
  host->StartCoroutine(WaitThenMark(0.2f, &game, 1));
  // The pointer is passed as a parameter because parameters are copied into the coroutine's frame.
  // A capture would live in the temporary lambda, which is gone before the routine resumes.
  host->StartCoroutine([](int* r) -> Routine {
    co_await WaitForSecondsRealtime(0.2f);
    *r = 1;
  }(&real));
  StepSeconds(0.0f);
  StepFrames(13);
  EXPECT_EQ(game, 0);
  EXPECT_EQ(real, 1);
}

TEST_F(WorldFixture, EndOfFrameRunsAfterLateUpdate) {
  std::vector<std::string> order;
  struct Late : Component {
    std::vector<std::string>* order;
    void LateUpdate() override { order->push_back("late"); }
  };
  auto* l = Make("h")->AddComponent<Late>();
  l->order = &order;
  l->StartCoroutine([](std::vector<std::string>* o) -> Routine {
    co_await WaitForEndOfFrame();
    o->push_back("end");
  }(&order));
  StepFrames(1);
  EXPECT_EQ(order, (std::vector<std::string>{"late", "end"}));
}

TEST_F(WorldFixture, StoppingOneAllAndByDeactivation) {
  GameObject* g = Make("h");
  auto* host = g->AddComponent<Host>();
  int a = 0, b = 0;
  RoutineHandle ha = host->StartCoroutine(CountFrames(&a));
  host->StartCoroutine(CountFrames(&b));
  StepFrames(2);
  host->StopCoroutine(ha);
  EXPECT_FALSE(host->IsCoroutineRunning(ha));
  StepFrames(2);
  // The first routine ran at its start and in two frames, the second in two frames more.
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 5);
  host->StopAllCoroutines();
  StepFrames(1);
  EXPECT_EQ(b, 5);

  int c = 0;
  host->StartCoroutine(CountFrames(&c));
  g->SetActive(false);
  StepFrames(3);
  g->SetActive(true);
  StepFrames(3);
  // Deactivation ends the routine; activating the object again does not resume it, so only the run
  // at the start counted.
  EXPECT_EQ(c, 1);
  EXPECT_FALSE(host->StartCoroutine(CountFrames(&c)) == RoutineHandle{});
  g->SetActive(false);
  // On an inactive object nothing is started: the caller gets an empty handle and the log a
  // warning.
  EXPECT_EQ(host->StartCoroutine(CountFrames(&c)), RoutineHandle{});
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "inactive"));
}

TEST_F(WorldFixture, RoutineCanStopItselfAndDestroyingItsObjectEndsIt) {
  GameObject* g = Make("h");
  auto* host = g->AddComponent<Host>();
  int steps = 0;
  host->StartCoroutine([](Host* h, int* s) -> Routine {
    ++*s;
    co_await NextFrame();
    ++*s;
    // Stopping from inside does not cut the routine off here; it runs on to its next wait and is
    // never resumed, so the last increment is not reached.
    h->StopAllCoroutines();
    co_await NextFrame();
    ++*s;
  }(host, &steps));
  StepFrames(3);
  EXPECT_EQ(steps, 2);

  int d = 0;
  host->StartCoroutine(CountFrames(&d));
  world().Destroy(g);
  StepFrames(3);
  EXPECT_EQ(d, 2);  // the object lives to the end of the frame its destruction was asked in
}

TEST_F(WorldFixture, AwaitingAChildRoutineWaitsForItsEnd) {
  auto* host = Make("h")->AddComponent<Host>();
  std::vector<int> order;
  host->StartCoroutine([](std::vector<int>* o) -> Routine {
    o->push_back(1);
    // The inner routine starts at once, which puts 2 in the list before any frame is stepped; 4
    // has to wait until the inner one has ended.
    co_await [](std::vector<int>* o2) -> Routine {
      o2->push_back(2);
      co_await WaitForSeconds(0.1f);
      o2->push_back(3);
    }(o);
    o->push_back(4);
  }(&order));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  StepSeconds(0.2f);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(WorldFixture, InvokeAndInvokeRepeating) {
  auto* host = Make("h")->AddComponent<Host>();
  int once = 0, repeated = 0;
  host->Invoke([&] { ++once; }, 0.25f);
  RoutineHandle rep = host->InvokeRepeating([&] { ++repeated; }, 0.0f, 0.1f);
  StepSeconds(0.55f);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 6);  // 0, 0.1, ... 0.5
  // Repeated calls are stopped through the same kind of handle as routines.
  host->StopCoroutine(rep);
  StepSeconds(0.3f);
  EXPECT_EQ(repeated, 6);
}

TEST_F(WorldFixture, AnExceptionInARoutineIsLoggedAndEndsOnlyThatRoutine) {
  auto* host = Make("h")->AddComponent<Host>();
  int ticks = 0;
  host->StartCoroutine(CountFrames(&ticks));
  host->StartCoroutine([]() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("boom");
  }());
  StepFrames(3);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "boom"));
  // The counter started beside the failing routine goes on: one run at the start plus three
  // frames.
  EXPECT_EQ(ticks, 4);
}

}  // namespace
}  // namespace hw::test

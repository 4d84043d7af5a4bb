/*
 * Steps worlds with Animator components and checks the states they reach, the events they raise
 * and the parameters they keep. A test builds a controller, often with ShooterController, puts it
 * on an object, sets parameters, steps the world and reads the state or the calls an EventEar
 * wrote down. Triggers and bools set between steps are acted on in the next step, so how far a
 * test steps is part of what it checks. MakeAnimated points the shared ear at its newest EventEar,
 * so a test that needs an earlier one must save it first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

struct Heard {
  std::string name;
  float time = 0.0f;  ///< World time when the handler ran.
  int frame = 0;
  // Held by value, so it can be read long after the event is over.
  MessageArgument arg;
};

/// Registers one handler per listed function name and writes down every call.
class EventEar : public Component {
 public:
  // The names come through the constructor because Awake already needs them to register the
  // handlers.
  explicit EventEar(std::vector<std::string> names) : names_(std::move(names)) {}
  void Awake() override {
    for (const auto& n : names_) {
      // The name is captured by copy, since the handler runs long after this loop. onHeard is
      // looked up at each call, so a test may set it after the component has woken. The call is
      // written down before onHeard runs, so it counts even if onHeard switches the animator off.
      RegisterAnimationEvent(n, [this, n](const MessageArgument& a) {
        heard.push_back({n, world().time().time, world().time().frameCount, a});
        if (onHeard) onHeard(n);
      });
    }
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& h : heard) out.push_back(h.name);
    return out;
  }
  int Count(const std::string& n) const {
    int c = 0;
    for (const auto& h : heard) c += h.name == n;
    return c;
  }
  std::vector<Heard> heard;
  std::function<void(const std::string&)> onHeard;

 private:
  std::vector<std::string> names_;
};

/// Idle (looping) with a trigger "Shoot" into a one-second "Shoot" clip that fires
/// "CanShoot" at frame 12 of 30 and returns to Idle at its end.
std::shared_ptr<AnimatorController> ShooterController() {
  auto idle = AnimationClip::Create("Idle", 2.0f, true);
  auto shoot = AnimationClip::Create("Shoot", 1.0f);
  // Frame 12 at 30 frames a second is 0.4 seconds into the clip.
  shoot->AddEventAtFrame(12, "CanShoot");
  shoot->AddEvent(1.0f, "EndShoot");
  auto c = AnimatorController::Create("Shooter");
  // Some tests edit this controller by index, so the order counts: "Shoot" must stay parameter 0,
  // "Idle" state 0 with its way to Shoot as transition 0, and "Shoot" state 1.
  c->AddTrigger("Shoot");
  c->AddBool("IsAim");
  // An int that shares its name with a state; parameters and states are looked up separately.
  c->AddInt("Idle");
  c->AddFloat("X");
  c->AddState("Idle", idle);
  c->AddState("Shoot", shoot);
  c->AddTransition("Idle", "Shoot").If("Shoot");
  // Has no condition, so reaching the end of the clip is enough to leave.
  c->AddTransition("Shoot", "Idle").ExitTime(1.0f);
  return c;
}

class AnimatorTest : public WorldFixture {
 protected:
  // Every call makes a new object and points ear at its EventEar, so the ear of an earlier call is
  // lost unless the test keeps it. Several animators may share one controller.
  Animator* MakeAnimated(std::shared_ptr<AnimatorController> c, std::vector<std::string> events = {}) {
    GameObject* g = Make("Hero");
    ear = g->AddComponent<EventEar>(std::move(events));
    return g->AddComponent<Animator>(std::move(c));
  }
  // During a cross fade this is still the state being left; the coming one is read with
  // GetNextAnimatorStateInfo.
  std::string StateOf(const Animator* a, int layer = 0) { return a->GetCurrentAnimatorStateInfo(layer).name; }
  EventEar* ear = nullptr;
};

TEST_F(AnimatorTest, TriggerFiresItsTransitionInTheSameFrameAndIsConsumed) {
  Animator* a = MakeAnimated(ShooterController());
  StepFrames(1);
  EXPECT_EQ(StateOf(a), "Idle");
  a->SetTrigger("Shoot");
  EXPECT_TRUE(a->IsTriggerSet("Shoot"));
  StepFrames(1);
  EXPECT_EQ(StateOf(a), "Shoot");
  EXPECT_FALSE(a->IsTriggerSet("Shoot")) << "the transition uses the trigger up";
  // A trigger set while no transition can use it waits for one.
  a->SetTrigger("Shoot");
  // Ten frames are about 0.17 seconds of a one-second clip, so Shoot is still playing and nothing
  // can use the trigger yet.
  StepFrames(10);
  EXPECT_EQ(StateOf(a), "Shoot");
  EXPECT_TRUE(a->IsTriggerSet("Shoot"));
  StepSeconds(1.0f);  // Shoot ends, back to Idle, the waiting trigger shoots again at once
  EXPECT_EQ(StateOf(a), "Shoot");
  EXPECT_FALSE(a->IsTriggerSet("Shoot"));
  a->SetTrigger("Shoot");
  // Takes the trigger back before a frame can use it, so when the second Shoot runs out there is
  // nothing to start a third.
  a->ResetTrigger("Shoot");
  StepSeconds(1.1f);
  EXPECT_EQ(StateOf(a), "Idle");
}

// Each case builds a controller with one transition from A to B, sets at most one parameter and
// steps a single frame. Parameters left alone start as false or 0, which is why "bool not" fires
// without setting anything, and "all must hold" fails: Y is 0 and so not greater than 0.
// Comparisons are strict, so 0.5 is not greater than 0.5.
TEST_F(AnimatorTest, ConditionsOnBoolsIntsAndFloats) {
  struct Case {
    const char* name;
    // Puts the tested condition on the transition before any animator uses the controller.
    std::function<void(AnimatorStateTransition&)> condition;
    std::function<void(Animator&)> set;
    bool fires;
  };
  const std::vector<Case> cases = {
      {"bool true", [](auto& t) { t.If("Dead"); }, [](Animator& a) { a.SetBool("Dead", true); }, true},
      {"bool false", [](auto& t) { t.If("Dead"); }, [](Animator& a) { a.SetBool("Dead", false); }, false},
      {"bool not", [](auto& t) { t.IfNot("Dead"); }, [](Animator&) {}, true},
      {"int equals", [](auto& t) { t.Equals("Idle", 1); }, [](Animator& a) { a.SetInteger("Idle", 1); }, true},
      {"int not equal", [](auto& t) { t.NotEqual("Idle", 0); }, [](Animator& a) { a.SetInteger("Idle", 0); }, false},
      {"int greater", [](auto& t) { t.Greater("Idle", 0); }, [](Animator& a) { a.SetInteger("Idle", 2); }, true},
      {"float greater", [](auto& t) { t.Greater("Y", 0.5f); }, [](Animator& a) { a.SetFloat("Y", 0.5f); }, false},
      {"float less", [](auto& t) { t.Less("Y", 0.1f); }, [](Animator& a) { a.SetFloat("Y", -1.0f); }, true},
      {"all must hold", [](auto& t) { t.If("Dead").Greater("Y", 0); },
       [](Animator& a) { a.SetBool("Dead", true); }, false},
      {"unknown parameter", [](auto& t) { t.If("Nope"); }, [](Animator&) {}, false},
  };
  for (const auto& c : cases) {
    auto ctl = AnimatorController::Create();
    ctl->AddBool("Dead");
    ctl->AddInt("Idle");
    ctl->AddFloat("Y");
    ctl->AddState("A", AnimationClip::Create("A", 1.0f, true));
    ctl->AddState("B", AnimationClip::Create("B", 1.0f, true));
    // A new controller for every case keeps the conditions of one out of the next.
    c.condition(ctl->AddTransition("A", "B"));
    Animator* a = Make(c.name)->AddComponent<Animator>(ctl);
    c.set(*a);
    StepFrames(1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo().IsName("B"), c.fires) << c.name;
  }
}

TEST_F(AnimatorTest, ExitTimeTransitionLeavesOnlyAtAnExitPointWhileItsConditionsHold) {
  auto ctl = AnimatorController::Create();
  ctl->AddBool("Go");
  ctl->AddState("A", AnimationClip::Create("A", 1.0f, true));
  ctl->AddState("B", AnimationClip::Create("B", 1.0f, true));
  // The clip loops every second, so the exit points lie at 0.5, 1.5 and so on. Go is switched on
  // at 0.7, after the first has passed. At 1.3 the animator must still be in A, and at 1.6 the
  // second point has been passed and it is in B.
  ctl->AddTransition("A", "B").ExitTime(0.5f).If("Go");
  ctl->AddTransition("A", "B").If("Missing");  // an unknown name never fires and is reported
  Animator* a = Make("Looping")->AddComponent<Animator>(ctl);
  StepSeconds(0.7f);
  EXPECT_EQ(StateOf(a), "A") << "the exit point passed while Go was off";
  a->SetBool("Go", true);
  StepSeconds(0.6f);
  EXPECT_EQ(StateOf(a), "A") << "Go alone does not leave before the next exit point";
  StepSeconds(0.3f);
  EXPECT_EQ(StateOf(a), "B");
  // The transition is looked at frame after frame, but the missing name is reported a single time
  // so it cannot flood the log.
  EXPECT_EQ(log().Count("unknown parameter 'Missing'"), 1);
}

TEST_F(AnimatorTest, DampedFloatEasesTowardsTheTargetWithoutOvershoot) {
  Animator* a = MakeAnimated(ShooterController());
  float previous = 0.0f;
  for (int i = 0; i < 60; ++i) {
    // A damped set moves the value only part of the way, by the time passed in, so it has to be
    // called again every frame.
    a->SetFloat("X", 1.0f, 0.15f, kFrame);
    const float v = a->GetFloat("X");
    // Strictly greater: a value that stalls short of the target fails just as one that falls back
    // does.
    EXPECT_GT(v, previous) << "frame " << i;
    EXPECT_LE(v, 1.0f) << "frame " << i;
    previous = v;
  }
  EXPECT_NEAR(previous, 1.0f, 0.01f) << "a second is several damping times";
  // Half way after about one damping time, as a critically damped spring gives.
  a->SetFloat("X", 0.0f);
  // Nine frames of a sixtieth of a second make 0.15 seconds, which is one damping time. The bounds
  // are wide, as only the shape of the curve matters here.
  for (int i = 0; i < 9; ++i) a->SetFloat("X", 1.0f, 0.15f, kFrame);
  EXPECT_GT(a->GetFloat("X"), 0.35f);
  EXPECT_LT(a->GetFloat("X"), 0.75f);
  a->SetFloat("X", -3.0f, 0.0f, kFrame);
  EXPECT_EQ(a->GetFloat("X"), -3.0f) << "no damping time sets at once";
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersWarnOnceAndChangeNothing) {
  Animator* a = MakeAnimated(ShooterController());
  a->SetBool("Missing", true);
  // Repeated on purpose, to show that the second call adds no second warning.
  a->SetBool("Missing", true);
  // A float written to a bool is refused and not converted: 2.0 does not turn IsAim on.
  a->SetFloat("IsAim", 2.0f);
  EXPECT_FALSE(a->GetBool("Missing"));
  EXPECT_FALSE(a->GetBool("IsAim"));
  EXPECT_EQ(log().Count("'Missing' does not exist"), 1);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "'IsAim' is a bool"));
  // Both the name and the type have to match.
  EXPECT_TRUE(a->HasParameter("Idle", AnimatorControllerParameterType::Int));
  EXPECT_FALSE(a->HasParameter("Idle", AnimatorControllerParameterType::Float));
  // An animator without a controller must put up with calls and frames, and reports a state with
  // an empty name.
  Animator* bare = Make("Bare")->AddComponent<Animator>();
  bare->SetTrigger("Shoot");
  StepFrames(2);
  EXPECT_EQ(bare->GetCurrentAnimatorStateInfo().name, "");
}

TEST_F(AnimatorTest, ShootClipRaisesCanShootAtItsFireFrameOnce) {
  Animator* a = MakeAnimated(ShooterController(), {"CanShoot", "EndShoot"});
  StepFrames(3);
  // Taken before the step that starts the clip, so the times below count from the trigger.
  const float triggeredAt = world().time().time;
  a->SetTrigger("Shoot");
  StepSeconds(1.5f);
  ASSERT_EQ(ear->Names(), (std::vector<std::string>{"CanShoot", "EndShoot"}));
  const float fireFrame = 12.0f / 30.0f;
  const float elapsed = ear->heard[0].time - triggeredAt;
  // An event can only be raised on a frame, so it comes on the first one that reaches 0.4 seconds
  // and less than a frame late. The small allowance covers rounding in the summed time.
  EXPECT_GE(elapsed, fireFrame - 1e-4f);
  EXPECT_LT(elapsed, fireFrame + kFrame);
  // The end event fires before the exit-time transition leaves the clip.
  EXPECT_NEAR(ear->heard[1].time - triggeredAt, 1.0f, kFrame + 1e-4f);
  EXPECT_EQ(StateOf(a), "Idle");
}

TEST_F(AnimatorTest, EventsPassedInOneFrameFireEachOnceInTimeOrder) {
  auto clip = AnimationClip::Create("Combo", 1.0f);
  // Added out of order on purpose; the clip keeps them sorted.
  clip->AddEvent(0.30f, "C");
  clip->AddEvent(0.10f, "A");
  clip->AddEvent(0.20f, "B");
  AnimationEvent withArgs;
  withArgs.time = 0.25f;
  withArgs.functionName = "Hit";
  withArgs.intParameter = 7;
  withArgs.floatParameter = 2.5f;
  withArgs.stringParameter = "left";
  clip->AddEvent(withArgs);
  auto c = AnimatorController::Create();
  c->AddState("Combo", clip);
  Animator* a = MakeAnimated(c, {"A", "B", "C", "Hit"});
  world().Step(0.5f);  // one long frame over all four
  EXPECT_EQ(ear->Names(), (std::vector<std::string>{"A", "B", "Hit", "C"}));
  // Index 2 is Hit, whose time of 0.25 puts it between B and C although it was added last.
  EXPECT_EQ(ear->heard[2].arg.intParameter, 7);
  EXPECT_EQ(ear->heard[2].arg.floatParameter, 2.5f);
  EXPECT_EQ(ear->heard[2].arg.stringParameter, "left");
  StepSeconds(2.0f);
  EXPECT_EQ(ear->heard.size(), 4u) << "a clip that does not loop raises its events once";
  // Time goes on counting after the end of a clip that does not loop: after 2.5 seconds the
  // one-second clip is well past 1.
  EXPECT_GT(a->GetCurrentAnimatorStateInfo().normalizedTime, 1.0f);
}

TEST_F(AnimatorTest, LoopingClipRaisesItsEventsEveryLoopIncludingStartAndEnd) {
  auto walk = AnimationClip::Create("Walk", 0.5f, true);
  walk->AddEvent(0.0f, "Start");
  walk->AddEvent(0.25f, "Step");
  walk->AddEvent(0.5f, "End");
  auto c = AnimatorController::Create();
  c->AddState("Walk", walk);
  MakeAnimated(c, {"Start", "Step", "End"});
  // The third Step is due at 1.25 seconds, so the extra hundredth makes sure it is reached. The
  // end of one loop and the start of the next fall on the same moment, and End has to be heard
  // first.
  StepSeconds(1.26f);  // two full loops and a quarter of the third
  EXPECT_EQ(ear->Names(), (std::vector<std::string>{"Start", "Step", "End", "Start", "Step", "End", "Start", "Step"}));
  // A frame longer than a loop still raises each event of every loop it covers.
  ear->heard.clear();
  // Three steps make one second, which takes the clock from about 1.26 to 2.26. In that span lie
  // End and Start at 1.5 and 2.0 and Step at 1.75 and 2.25, two of each.
  world().Step(1.0f / 3.0f);
  world().Step(1.0f / 3.0f);
  world().Step(1.0f / 3.0f);
  EXPECT_EQ(ear->Count("Step"), 2);
  EXPECT_EQ(ear->Count("End"), 2);
  EXPECT_EQ(ear->Count("Start"), 2);
}

TEST_F(AnimatorTest, ControllerSwapRestartsWithTheNewDefaultsAndClips) {
  Animator* a = MakeAnimated(ShooterController(), {"CanShoot", "Groan"});
  a->SetBool("IsAim", true);
  a->SetTrigger("Shoot");
  // Five frames are well short of the 0.4 seconds at which CanShoot is due, so the event is still
  // ahead when the controller is swapped.
  StepFrames(5);
  ASSERT_EQ(StateOf(a), "Shoot");

  auto groan = AnimationClip::Create("Groan", 0.6f, true);
  groan->AddEvent(0.3f, "Groan");
  auto plain = AnimatorController::Create("Plain");
  plain->AddBool("IsAim", false);
  plain->AddState("Shamble", groan);
  a->SetRuntimeAnimatorController(plain);
  EXPECT_EQ(a->runtimeAnimatorController(), plain);
  // Read without a step in between: the swap itself puts the animator into the first state of the
  // new controller and gives the parameters their new defaults.
  EXPECT_EQ(StateOf(a), "Shamble");
  EXPECT_FALSE(a->GetBool("IsAim"));
  StepSeconds(1.0f);
  EXPECT_EQ(ear->Count("CanShoot"), 0) << "the old clip stops raising events";
  // The clip loops every 0.6 seconds with its event at 0.3, so one second holds the events at 0.3
  // and 0.9.
  EXPECT_EQ(ear->Count("Groan"), 2);
}

TEST_F(AnimatorTest, HandlerThatSwitchesTheAnimatorOffStopsTheRestOfThePass) {
  auto clip = AnimationClip::Create("Die", 1.0f);
  clip->AddEvent(0.1f, "RagdollEvent");
  clip->AddEvent(0.2f, "After");
  auto c = AnimatorController::Create();
  c->AddState("Die", clip);
  Animator* a = MakeAnimated(c, {"RagdollEvent", "After"});
  ear->onHeard = [a](const std::string& n) {
    if (n == "RagdollEvent") a->SetEnabled(false);
  };
  // A single step passes both events, so After is already due when the first handler switches the
  // animator off. The frames that follow show it is not caught up later either.
  world().Step(0.3f);
  StepFrames(30);
  EXPECT_EQ(ear->Names(), (std::vector<std::string>{"RagdollEvent"}));
}

// Animators read a controller's names through an index the controller keeps; an
// edit must still be followed from the next frame on, or, when it adds to the
// controller, at once by the animators that come later in the same pass.
TEST_F(AnimatorTest, ControllerEditedDuringPlayIsFollowed) {
  struct Case {
    const char* what;
    std::function<void(AnimatorController&, Animator&)> edit;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"a transition led to another state",
       [](AnimatorController& c, Animator& a) {
         c.AddState("Wave", nullptr);
         // Transition 0 of state 0 is the way from Idle to Shoot, so the same trigger must now
         // lead to Wave. Wave has no clip, which a state is allowed.
         c.layers[0].states[0].transitions[0].destinationState = "Wave";
         a.SetTrigger("Shoot");
       },
       "Wave"},
      {"a condition on another parameter of the same count",
       [](AnimatorController& c, Animator& a) {
         // Nothing is added or removed here, so a check that only compares counts would miss this
         // edit.
         c.layers[0].states[0].transitions[0].conditions[0].parameter = "IsAim";
         a.SetBool("IsAim", true);
       },
       "Shoot"},
      {"the destination state renamed (the transition still names the old one)",
       [](AnimatorController& c, Animator& a) {
         // The transition looks for "Shoot", which no state is called any more, so it leads
         // nowhere and the animator stays in Idle.
         c.layers[0].states[1].name = "Fire";
         a.SetTrigger("Shoot");
       },
       "Idle"},
      {"the tested parameter renamed (the condition still names the old one)",
       [](AnimatorController& c, Animator& a) {
         // The trigger is set under its new name, but the condition asks for "Shoot", which no
         // longer exists, so it cannot hold.
         c.parameters[0].name = "Fire";
         a.SetTrigger("Fire");
       },
       "Idle"},
      {"a parameter and a transition added",
       [](AnimatorController& c, Animator& a) {
         c.AddTrigger("Wave");
         c.AddState("Wave", nullptr);
         c.AddTransition("Idle", "Wave").If("Wave");
         a.SetTrigger("Wave");
       },
       "Wave"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The edits change the controller itself, so each case needs its own.
    auto c = ShooterController();
    Animator* a = MakeAnimated(c);
    // Lets the animator read the controller before the edit; otherwise it would simply start with
    // the edited one and prove nothing.
    StepFrames(2);
    k.edit(*c, *a);
    StepFrames(1);
    EXPECT_EQ(StateOf(a), k.expected);
  }
}

TEST_F(AnimatorTest, TransitionAddedByAHandlerServesLaterAnimatorsOfTheSamePass) {
  auto c = ShooterController();
  Animator* shooter = MakeAnimated(c, {"CanShoot"});
  // Saved now, because the next MakeAnimated points ear at the waver's.
  EventEar* shooterEar = ear;
  // Made second, and animators step in the order of their creation, so the waver's turn comes
  // after the handler has run in the same frame.
  Animator* waver = MakeAnimated(c);
  // No transition tests IsAim yet, so the waver stays in Idle until the handler adds one.
  waver->SetBool("IsAim", true);
  shooter->SetTrigger("Shoot");
  // Below zero means the handler has not run. The loop further down ends with the frame in which
  // it does, or gives up at frame 120.
  int addedAt = -1;
  shooterEar->onHeard = [&](const std::string&) {
    c->AddState("Wave", nullptr);
    c->AddTransition("Idle", "Wave").If("IsAim");
    addedAt = world().time().frameCount;
  };
  while (addedAt < 0 && world().time().frameCount < 120) StepFrames(1);
  ASSERT_GE(addedAt, 0) << "CanShoot was raised";
  // No further frame was stepped after the handler ran, so the waver took the new transition
  // within that very pass.
  EXPECT_EQ(StateOf(waver), "Wave");
}

TEST_F(AnimatorTest, EventsReachDisabledReceiversAndEveryComponentThatRegistered) {
  auto c = ShooterController();
  Animator* a = MakeAnimated(c, {"CanShoot"});
  auto* second = a->gameObject()->AddComponent<EventEar>(std::vector<std::string>{"CanShoot"});
  // Being disabled stops a component's updates, not the events it has registered for.
  ear->SetEnabled(false);
  a->SetTrigger("Shoot");
  StepSeconds(0.5f);
  EXPECT_EQ(ear->Count("CanShoot"), 1);
  EXPECT_EQ(second->Count("CanShoot"), 1);
  // SendMessage returns how many receivers it reached.
  EXPECT_EQ(a->gameObject()->SendMessage("Nobody"), 0);
  // A receiver that throws is logged; the others still hear the event.
  second->RegisterAnimationEvent("CanShoot", [] { throw std::runtime_error("bad handler"); });
  a->SetTrigger("Shoot");
  // Shoot is half over when the trigger is set, so it waits for the end at 1.0. The second run
  // then raises CanShoot at about 1.4, well inside the two seconds stepped in all.
  StepSeconds(1.5f);
  EXPECT_EQ(ear->Count("CanShoot"), 2);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "bad handler"));
  a->gameObject()->SetActive(false);
  EXPECT_EQ(a->gameObject()->SendMessage("CanShoot"), 0) << "nothing reaches an inactive object";
}

TEST_F(AnimatorTest, AnyStateTransitionInterruptsAndMayRestartItsState) {
  auto c = ShooterController();
  c->AddTrigger("Hurt");
  c->AddState("Pain", AnimationClip::Create("Pain", 1.0f));
  // Can be taken from whichever state is playing, Pain itself included, and does not wait for the
  // clip to end.
  c->AddAnyStateTransition("Pain").If("Hurt");
  c->AddTransition("Pain", "Idle").ExitTime(1.0f);
  Animator* a = MakeAnimated(c);
  a->SetTrigger("Shoot");
  StepFrames(3);
  a->SetTrigger("Hurt");
  // Twenty frames bring Pain to about a third of its length, far enough for the restart below to
  // show as a clear step back.
  StepFrames(20);
  EXPECT_EQ(StateOf(a), "Pain");
  const float before = a->GetCurrentAnimatorStateInfo().normalizedTime;
  a->SetTrigger("Hurt");
  StepFrames(1);
  EXPECT_LT(a->GetCurrentAnimatorStateInfo().normalizedTime, before) << "a second hit restarts the pain";
  // Counted from the restart, this is longer than the one second of Pain, so the exit at its end
  // has been taken.
  StepSeconds(1.1f);
  EXPECT_EQ(StateOf(a), "Idle");
}

TEST_F(AnimatorTest, PlayCrossFadeAndStateInfo) {
  Animator* a = MakeAnimated(ShooterController());
  StepSeconds(0.5f);
  a->Play("Idle");
  // Half a second of the two-second Idle clip is 0.25. Had Play started the state over, this would
  // be 0.
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.25f, 0.01f) << "playing the current state keeps its time";
  // The name may carry its layer in front, and the last argument is the start as a share of the
  // clip: 0.5 is its middle.
  a->Play("Base Layer.Shoot", 0, 0.5f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Shoot"));
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Base Layer.Shoot"));
  EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f);
  // The fade length is in seconds here, so the 0.25 seconds stepped below are enough to finish it.
  a->CrossFadeInFixedTime("Idle", 0.2f);
  EXPECT_TRUE(a->IsInTransition());
  EXPECT_EQ(a->GetNextAnimatorStateInfo().name, "Idle");
  StepSeconds(0.25f);
  EXPECT_FALSE(a->IsInTransition());
  EXPECT_EQ(StateOf(a), "Idle");
  // An unknown name is logged and the playing state is left as it was.
  a->Play("NoSuchState");
  EXPECT_TRUE(log().Contains("'NoSuchState' could not be found"));
  EXPECT_EQ(StateOf(a), "Idle");
}

TEST_F(AnimatorTest, SwitchingTheObjectOffAndOnRestartsUnlessAskedToKeepState) {
  for (const bool keep : {false, true}) {
    Animator* a = MakeAnimated(ShooterController());
    a->keepAnimatorStateOnDisable = keep;
    a->SetTrigger("Shoot");
    a->SetBool("IsAim", true);
    StepFrames(2);
    a->gameObject()->SetActive(false);
    StepFrames(2);
    a->gameObject()->SetActive(true);
    // Checked right after the object comes back, before any frame: without the flag the state and
    // the parameters are already back at their defaults, with it both are as they were left.
    EXPECT_EQ(StateOf(a), keep ? "Shoot" : "Idle") << keep;
    EXPECT_EQ(a->GetBool("IsAim"), keep) << keep;
  }
}

TEST_F(AnimatorTest, SpeedUpdateModeAndDisabledAnimators) {
  Animator* fast = MakeAnimated(ShooterController());
  Animator* off = MakeAnimated(ShooterController());
  Animator* menu = MakeAnimated(ShooterController());
  fast->speed = 2.0f;
  off->SetEnabled(false);
  menu->updateMode = AnimatorUpdateMode::UnscaledTime;
  world().SetTimeScale(0.5f);
  // Half a second of world time at half speed is one second of real time. The fast animator plays
  // 0.5 times 2, the menu one the full real second; either way that is 1 second of the two-second
  // Idle, so both read 0.5.
  StepSeconds(0.5f);
  EXPECT_NEAR(fast->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.01f);
  EXPECT_EQ(off->GetCurrentAnimatorStateInfo().normalizedTime, 0.0f);
  EXPECT_NEAR(menu->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.01f) << "a second of real time";
}

TEST_F(AnimatorTest, AnimatorsStepInCreationOrderAfterUpdateBeforeLateUpdate) {
  // Notes when its updates run in the same journal the event handlers write to, so one list shows
  // the order of all three phases.
  struct Order : Component {
    std::vector<std::string>* journal = nullptr;
    void Update() override { journal->push_back("Update"); }
    void LateUpdate() override { journal->push_back("LateUpdate"); }
  };
  std::vector<std::string> journal;
  auto tick = AnimationClip::Create("Tick", 1.0f, true);
  // An event at time 0 is raised in the very first frame, so a single step is enough to place the
  // animators between the two updates.
  tick->AddEvent(0.0f, "Tick");
  auto c = AnimatorController::Create();
  c->AddState("Tick", tick);
  for (const char* name : {"first", "second", "third"}) {
    GameObject* g = Make(name);
    g->AddComponent<Order>()->journal = &journal;
    g->AddComponent<Animator>(c);
    // The name is captured by copy because the loop variable changes; the journal outlives the
    // handlers' only call and is taken by reference.
    g->AddComponent<EventEar>(std::vector<std::string>{"Tick"})->onHeard = [&journal, name](const std::string&) {
      journal.push_back(name);
    };
  }
  StepFrames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"Update", "Update", "Update", "first", "second", "third", "LateUpdate",
                                               "LateUpdate", "LateUpdate"}));
  EXPECT_EQ(world().Local<AnimationSystem>().animatorCount(), 3);
}

TEST_F(AnimatorTest, IKPassHandsGoalsToHandlersAndStartsFromTheAnimatedPose) {
  // Sets its goals through the animator on its own object, and notes the layer of each call.
  struct FootPlanter : Component, IAnimatorIKHandler {
    std::vector<int> layers;
    void OnAnimatorIK(int layer) override {
      layers.push_back(layer);
      auto* a = GetComponent<Animator>();
      // Beyond the allowed range on purpose; it has to read back as 1.
      a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, 2.0f);
      a->SetIKPosition(AvatarIKGoal::LeftFoot, {1, 0, 0});
      // Relative to the current value, so it would sink a little further each frame if the pass
      // did not start again from the pose.
      a->SetBodyPosition(a->bodyPosition() + Vector3{0, -0.1f, 0});
      a->SetLookAtPosition({0, 2, 5});
      a->SetLookAtWeight(1.0f);
    }
  };
  auto c = ShooterController();
  // The layer has to ask for the pass, or the handlers are not called.
  c->layers[0].iKPass = true;
  GameObject* hero = Make("Hero");
  GameObject* foot = Make("LeftFoot", hero->transform());
  foot->transform()->SetLocalPosition({0.2f, 0.05f, 0});
  hero->transform()->SetPosition({0, 1, 0});
  Animator* a = hero->AddComponent<Animator>(c);
  a->SetBoneTransform(HumanBodyBones::LeftFoot, foot->transform());
  auto* planter = hero->AddComponent<FootPlanter>();
  StepFrames(2);
  EXPECT_EQ(planter->layers, (std::vector<int>{0, 0}));
  EXPECT_EQ(a->GetIKPosition(AvatarIKGoal::LeftFoot), (Vector3{1, 0, 0}));
  EXPECT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftFoot), 1.0f) << "weights are clamped";
  // RightFoot was given no bone, so its goal is where the hero stands, at height 1.
  EXPECT_EQ(a->GetIKPosition(AvatarIKGoal::RightFoot), (Vector3{0, 1, 0})) << "an unmapped bone starts at the root";
  // Two frames have run: 1 minus 0.1 is 0.9, while lowering that added up would have given 0.8.
  EXPECT_NEAR(a->bodyPosition().y, 0.9f, 1e-5f) << "the body starts from the pose every pass";
  EXPECT_EQ(a->lookAt().weight, 1.0f);
}

TEST_F(AnimatorTest, SameInputsGiveTheSameAnimatorState) {
  auto run = [](std::uint64_t seed) {
    auto w = MakeWorld(seed);
    Animator* a = w->CreateGameObject("z")->AddComponent<Animator>(ShooterController());
    for (int i = 0; i < 200; ++i) {
      // 37 frames are about 0.6 seconds, shorter than the Shoot clip, so some triggers have to
      // wait. That brings waiting triggers into the compared state as well.
      if (i % 37 == 0) a->SetTrigger("Shoot");
      // The target jumps between 0 and 4, so the damping never settles and any drift between the
      // runs would stay visible.
      a->SetFloat("X", static_cast<float>(i % 5), 0.15f, kFrame);
      w->Step(kFrame);
    }
    return w->StateHash();
  };
  // Two separate worlds with the same seed and the same calls must end in the same hash, which
  // covers more than the state name alone would.
  EXPECT_EQ(run(3), run(3));
}

}  // namespace
}  // namespace hw::test

// What the presentation layer costs a frame: animators with damped locomotion
// floats, triggers and footstep events; pointer raycasts over a screen full of
// buttons; particle systems; and parsing a rich-text chat line.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Covers the kinds of transition the benchmark has to evaluate: one on a trigger, one on exit time
// and one from any state.
std::shared_ptr<hw::AnimatorController> ZombieController() {
  auto walk = hw::AnimationClip::Create("Walk", 1.2f, true);
  walk->AddEvent(0.3f, "Footstep");
  walk->AddEvent(0.9f, "Footstep");
  auto attack = hw::AnimationClip::Create("Attack", 1.0f);
  attack->AddEvent(0.45f, "DealDamageEvent");
  attack->AddEvent(1.0f, "EndAttack");
  auto c = hw::AnimatorController::Create("Zombie");
  c->AddFloat("X");
  c->AddFloat("Y");
  c->AddTrigger("Attack");
  c->AddBool("IsDie");
  c->AddState("Walk", walk);
  c->AddState("Attack", attack);
  c->AddState("Die", hw::AnimationClip::Create("Die", 2.0f));
  c->AddTransition("Walk", "Attack").If("Attack");
  c->AddTransition("Attack", "Walk").ExitTime(1.0f);
  // IsDie is a bool and stays set, so without this flag Die could be entered again from itself.
  // Driver never sets IsDie, so here the transition is checked but not taken.
  c->AddAnyStateTransition("Die").If("IsDie").canTransitionToSelf = false;
  return c;
}

/// Drives its animator as a zombie's behaviour would.
class Driver : public hw::Component {
 public:
  void Awake() override {
    // The animator has to be on the object before this component; BM_AnimatedZombies adds them in
    // that order.
    animator_ = GetComponent<hw::Animator>();
    RegisterAnimationEvent("Footstep", [this] { ++steps; });
    RegisterAnimationEvent("DealDamageEvent", [this] { ++hits; });
    RegisterAnimationEvent("EndAttack", [] {});
  }
  void Update() override {
    // The id shifts the phase by 0 to 16 s, so the animators do not all get the same values in a
    // frame.
    const float t = world().time().time + static_cast<float>(GetInstanceID() % 17);
    animator_->SetFloat("X", std::sin(t), 0.15f, world().time().deltaTime);
    animator_->SetFloat("Y", std::cos(t), 0.15f, world().time().deltaTime);
    // Each object attacks once in 90 frames, 1.5 s at this frame length, on a frame picked by its
    // id. Id 200 fires on frames 20, 110 and 200, so attacks are spread out.
    if (world().time().frameCount % 90 == GetInstanceID() % 90) animator_->SetTrigger("Attack");
  }
  long steps = 0, hits = 0;

 private:
  hw::Animator* animator_ = nullptr;
};

void BM_AnimatedZombies(benchmark::State& state) {
  hw::World world;
  const auto controller = ZombieController();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    hw::GameObject* g = world.CreateGameObject("Zombie");
    g->AddComponent<hw::Animator>(controller);
    g->AddComponent<Driver>();
  }
  // The first step, with its one-time set-up, is left out of the timing.
  world.Step(kFrame);
  for (auto _ : state) world.Step(kFrame);
  state.counters["animators"] = n;
  state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatedZombies)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// A 1920x1080 canvas tiled with `n` buttons, with a label each.
hw::Canvas* ButtonWall(hw::World& world, int n) {
  hw::GameObject* root = world.CreateGameObject("Canvas");
  root->AddComponent<hw::RectTransform>();
  auto* canvas = root->AddComponent<hw::Canvas>();
  root->AddComponent<hw::CanvasScaler>();
  const int columns = 20;
  for (int i = 0; i < n; ++i) {
    hw::GameObject* g = world.CreateGameObject("Button", root->transform());
    auto* r = g->AddComponent<hw::RectTransform>();
    // With anchors and pivot all at zero, anchoredPosition is measured from the parent's zero
    // corner to the button's own.
    r->anchorMin = r->anchorMax = r->pivot = hw::Vector2::zero();
    r->sizeDelta = {90, 50};
    // 20 columns of 96 and 20 rows of 54 fill 1920 x 1080. Button 45 lands in column 5, row 2, at
    // (480, 108). Rows wrap after 20, so buttons past 400 would lie on top of earlier ones.
    r->anchoredPosition = {static_cast<float>(i % columns) * 96.0f, static_cast<float>(i / columns % 20) * 54.0f};
    g->AddComponent<hw::Image>();
    g->AddComponent<hw::Button>();
    hw::GameObject* label = world.CreateGameObject("Label", g->transform());
    label->AddComponent<hw::RectTransform>()->Stretch();
    // The label is stretched over its button, so it must not take the pointer's hits itself.
    label->AddComponent<hw::Image>()->raycastTarget = false;
  }
  return canvas;
}

void BM_PointerRaycast(benchmark::State& state) {
  hw::World world;
  ButtonWall(world, static_cast<int>(state.range(0)));
  auto& events = world.Local<hw::EventSystem>();
  float x = 0.0f;
  for (auto _ : state) {
    // Sweeps the pointer in steps of 7 up to 1274 and then starts again at 0, so the hits move
    // across buttons and the gaps between them.
    x = x > 1270.0f ? 0.0f : x + 7.0f;
    benchmark::DoNotOptimize(events.Raycast({x, 360.0f}));
  }
  state.counters["buttons"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PointerRaycast)->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_FrameWithMovingMouse(benchmark::State& state) {
  hw::World world;
  ButtonWall(world, 200);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    world.input().SetMousePosition({static_cast<float>(frame % 1280), 300.0f});
    // The button is down for 3 frames in every 20, such as 20 to 22, so presses and releases are
    // part of the cost as well as hovering.
    world.input().SetMouseButton(0, frame % 20 < 3);
    world.Step(kFrame);
  }
}
BENCHMARK(BM_FrameWithMovingMouse)->Unit(benchmark::kMicrosecond);

void BM_ParticleSystems(benchmark::State& state) {
  hw::World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* ps = world.CreateGameObject("Flames")->AddComponent<hw::ParticleSystem>();
    ps->main.startLifetime = 1.5f;
    ps->emission.rateOverTime = 40.0f;
  }
  // Two seconds outlast the 1.5 s lifetime, so timing starts at a steady load of about 40 * 1.5 =
  // 60 live particles per system.
  world.StepSeconds(2.0f, kFrame);
  for (auto _ : state) world.Step(kFrame);
  state.counters["systems"] = n;
}
BENCHMARK(BM_ParticleSystems)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_RichTextChatLine(benchmark::State& state) {
  // Only the message is escaped: its color tags are to be shown as text, while the bold tags
  // around the name remain markup. Escaping happens once, outside the timed loop.
  const std::string line = "<b>Садовник_42:</b> " + hw::RichText::Escape("держите <color=red>левый</color> фланг!");
  for (auto _ : state) benchmark::DoNotOptimize(hw::RichText::Parse(line));
}
BENCHMARK(BM_RichTextChatLine);

}  // namespace

BENCHMARK_MAIN();

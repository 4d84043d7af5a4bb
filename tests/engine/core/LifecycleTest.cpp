/*
 * Checks when components receive their hooks, by having a component write each one into a journal
 * that tests compare with the expected order. Awake and OnEnable come as soon as a component is
 * added to an active object, Start waits for the next frame, and destruction and scene loads wait
 * for the end of one. Other tests cover templates, delayed and cascading destruction, and
 * singletons that live on across scenes.
 */
#include <string>
#include <vector>

#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// Writes every hook it receives into a shared journal.
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>* journal, std::string id = "r") : journal_(journal), id_(std::move(id)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate();
  }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Ping() { Note("Ping"); }
  // Optional action run inside Update after the hook is noted, which lets a test create or destroy
  // objects in the middle of a frame.
  std::function<void()> onUpdate;

 private:
  void Note(const char* hook) { journal_->push_back(id_ + ":" + hook); }
  std::vector<std::string>* journal_;
  std::string id_;
};

// Picks the entries of one recorder and strips its id, so "c:Awake" becomes "Awake" for the id
// "c". Matching the colon too keeps an id from picking up longer ids that begin with it.
std::vector<std::string> Only(const std::vector<std::string>& j, const std::string& id) {
  std::vector<std::string> out;
  for (auto& e : j) if (e.rfind(id + ":", 0) == 0) out.push_back(e.substr(id.size() + 1));
  return out;
}

using Journal = std::vector<std::string>;

/// The journal outlives the World, which still sends OnDisable/OnDestroy as it goes.
class Lifecycle : public WorldFixture {
 protected:
  // A derived class's members are destroyed before those of its base, so without this reset the
  // journal would be gone when the world sends its last hooks.
  ~Lifecycle() override { world_.reset(); }
  Journal j;
};

TEST_F(Lifecycle, AwakeAndEnableAtOnceThenStartBeforeFirstUpdate) {
  Make("a")->AddComponent<Recorder>(&j);
  EXPECT_EQ(j, (Journal{"r:Awake", "r:OnEnable"}));
  world().SetFixedDeltaTime(1.0f);  // no fixed step in a 1/60 s frame
  StepFrames(2);
  EXPECT_EQ(j, (Journal{"r:Awake", "r:OnEnable", "r:Start", "r:Update", "r:LateUpdate", "r:Update", "r:LateUpdate"}));
}

TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsBeforeItsOwnFirstUpdate) {
  auto* spawner = Make("spawner")->AddComponent<Recorder>(&j, "s");
  bool spawned = false;
  spawner->onUpdate = [&] {
    if (spawned) return;
    spawned = true;
    world().CreateGameObject("child")->AddComponent<Recorder>(&j, "c");
  };
  world().SetFixedDeltaTime(1.0f);
  StepFrames(1);
  // The child wakes inside the spawner's Update but gets neither Start nor Update in that frame,
  // even though the frame is still running.
  EXPECT_EQ(Only(j, "c"), (Journal{"Awake", "OnEnable"}));
  StepFrames(1);
  EXPECT_EQ(Only(j, "c"), (Journal{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST_F(Lifecycle, DisabledComponentSkipsUpdatesButRunsRoutinesAndTakesCalls) {
  auto* r = Make("a")->AddComponent<Recorder>(&j);
  int ticks = 0;
  struct Ticker {
    static Routine Run(int* t) {
      for (;;) {
        ++*t;
        co_await NextFrame();
      }
    }
  };
  r->StartCoroutine(Ticker::Run(&ticks));
  r->SetEnabled(false);
  // Drops the hooks from creation and from disabling, so the journal holds only what arrives while
  // the component is disabled.
  j.clear();
  StepFrames(3);
  r->Ping();
  EXPECT_EQ(j, (Journal{"r:Ping"}));
  EXPECT_EQ(ticks, 4);  // once at start, then once a frame
}

TEST_F(Lifecycle, InactiveObjectWaitsForActivationBeforeAwake) {
  GameObject* parent = Make("parent");
  parent->SetActive(false);
  // The child is active itself, but its parent is not, so adding the component sends no hook until
  // the parent is activated.
  Make("child", parent->transform())->AddComponent<Recorder>(&j);
  StepFrames(1);
  EXPECT_TRUE(j.empty());
  parent->SetActive(true);
  EXPECT_EQ(j, (Journal{"r:Awake", "r:OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(j.back(), "r:OnDisable");
}

TEST_F(WorldFixture, TemplateFieldsAreSetBeforeAwake) {
  struct Probe : Component {
    int value = 0;
    int seenInAwake = -1;
    void Awake() override { seenInAwake = value; }
  };
  // The value is set after AddComponent returns, yet Awake must see 7, so hooks have to wait until
  // the template function has finished. Outside a template Awake would already have run inside
  // AddComponent.
  world().RegisterTemplate("Probe", [](GameObject& root) { root.AddComponent<Probe>()->value = 7; });
  GameObject* g = world().Instantiate("Probe", {1, 2, 3}, Quaternion::identity());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetComponent<Probe>()->seenInAwake, 7);
  EXPECT_EQ(g->transform()->position(), (Vector3{1, 2, 3}));
  // An unknown template gives null and an error that names it.
  EXPECT_EQ(world().Instantiate("Missing"), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Missing"));
}

TEST_F(Lifecycle, DestroyIsDeferredToFrameEndAndSafeToRepeat) {
  GameObject* g = Make("a");
  g->AddComponent<Recorder>(&j);
  Ref<GameObject> ref(g);
  auto* killer = Make("killer")->AddComponent<Recorder>(&j, "k");
  killer->onUpdate = [&] {
    if (GameObject* target = ref.get()) {
      world().Destroy(target);
      // The repeated request must not lead to a second OnDestroy, which the count at the end
      // checks.
      world().Destroy(target);
      EXPECT_TRUE(ref);  // still there until the frame ends
    }
  };
  StepFrames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(Only(j, "r").back(), "OnDestroy");
  EXPECT_EQ(std::count(j.begin(), j.end(), "r:OnDestroy"), 1);
}

TEST_F(WorldFixture, DelayedDestroyWaitsGameSeconds) {
  Ref<GameObject> ref(Make("a"));
  world().Destroy(ref.get(), 0.5f);
  // 0.45 s is short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 s and past it.
  StepSeconds(0.45f);
  EXPECT_TRUE(ref);
  StepSeconds(0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(WorldFixture, DestroyingParentDestroysChildrenAndTheirComponents) {
  GameObject* parent = Make("p");
  GameObject* child = Make("c", parent->transform());
  Ref<Component> comp(child->AddComponent<Component>());
  world().Destroy(parent);
  StepFrames(1);
  EXPECT_FALSE(comp);
  // Counts both objects, so a child left behind as a new root would show here.
  EXPECT_EQ(world().objectCount(), 0);
}

TEST_F(WorldFixture, DestroyingOneComponentKeepsTheObject) {
  GameObject* g = Make("a");
  Ref<Component> c(g->AddComponent<Component>());
  world().Destroy(c.get());
  StepFrames(1);
  EXPECT_FALSE(c);
  EXPECT_EQ(g->GetComponent<Component>(), g->transform());  // only the transform is left
  // An object cannot exist without its transform, so the request is refused with an error.
  world().Destroy(g->transform());
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Transform cannot be destroyed"));
}

TEST_F(WorldFixture, ScenesReplaceObjectsButKeepPersistentOnesAndFirstSingletonWins) {
  struct Service : Component {
    bool claimed = false;
    void Awake() override {
      // The first instance to wake gets the claim, and later ones remove their whole object.
      // Nothing else here marks the winner as persistent, so the claim must also carry it across
      // scene loads.
      claimed = world().ClaimSingleton(this);
      if (!claimed) world().Destroy(gameObject());
    }
  };
  world().RegisterScene("One", [](World& w) {
    w.CreateGameObject("level-one");
    w.CreateGameObject("service")->AddComponent<Service>();
  });
  world().RegisterScene("Two", [](World& w) {
    w.CreateGameObject("level-two");
    w.CreateGameObject("service")->AddComponent<Service>();
  });
  ASSERT_TRUE(world().LoadSceneNow("One"));
  Service* first = world().Instance<Service>();
  ASSERT_NE(first, nullptr);
  world().LoadScene("Two");
  EXPECT_NE(world().Find("level-one"), nullptr);  // deferred to the end of the frame
  // The load happens as the first frame ends. The new scene's Service then fails its claim and
  // asks to be destroyed, and the second frame gives that time to take effect.
  StepFrames(2);
  EXPECT_EQ(world().activeSceneName(), "Two");
  EXPECT_EQ(world().Find("level-one"), nullptr);
  EXPECT_NE(world().Find("level-two"), nullptr);
  EXPECT_EQ(world().Instance<Service>(), first);
  EXPECT_EQ(world().FindObjectsOfType<Service>().size(), 1u);
  // Loading a scene that was never registered reports failure through its result.
  EXPECT_FALSE(world().LoadSceneNow("Nowhere"));
}

}  // namespace
}  // namespace hw::test

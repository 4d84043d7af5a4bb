/*
 * Exercises scene lookups, parenting, activation and dead references against small hierarchies
 * built in each test. Expected lists are written in scene order: an object first, then its
 * children, then its next sibling. The type searches are checked twice over, first by hand-picked
 * edits and then by random edits compared with a plain walk of the scene. Destruction takes effect
 * only when a frame ends, so tests step a frame before they expect an object to be gone.
 */
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Compares each axis on its own, so a failure names the axis that is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(WorldFixture, FindByTagListsActiveObjectsInSceneOrder) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  GameObject* a1 = Make("a1", a->transform());
  GameObject* hidden = Make("hidden");
  // Tags are given in an order unlike the scene's, so the expected a, a1, b can only come from
  // hierarchy order, not from the order of tagging.
  for (GameObject* g : {b, a1, a, hidden}) g->SetTag("Zombie");
  hidden->SetActive(false);
  EXPECT_EQ(world().FindGameObjectsWithTag("Zombie"), (std::vector<GameObject*>{a, a1, b}));
  EXPECT_EQ(world().FindWithTag("Zombie"), a);
  // A tag belongs to one object: the child a1 is still found after its parent loses the tag.
  a->SetTag("Untagged");
  EXPECT_EQ(world().FindGameObjectsWithTag("Zombie"), (std::vector<GameObject*>{a1, b}));
  // Destroying a takes its child a1 along, which leaves b as the one active tagged object.
  world().Destroy(a);
  StepFrames(1);
  EXPECT_EQ(world().FindGameObjectsWithTag("Zombie"), (std::vector<GameObject*>{b}));
}

TEST_F(WorldFixture, FindByNameActiveOnlyOrInactiveTooAndByPath) {
  GameObject* root = Make("Canvas");
  GameObject* panel = Make("Panel", root->transform());
  panel->SetActive(false);
  // The world's search by name skips inactive objects, while a transform's search among its
  // children finds them.
  EXPECT_EQ(world().Find("Panel"), nullptr);
  EXPECT_EQ(world().FindIncludingInactive("Panel"), panel);
  EXPECT_EQ(root->transform()->Find("Panel"), panel->transform());
  panel->SetActive(true);
  EXPECT_EQ(world().Find("Canvas/Panel"), panel);
}

TEST_F(WorldFixture, FindByTypeAndComponentsUpAndDownTheHierarchy) {
  struct Health : Component {};
  struct Head : Component {};
  GameObject* body = Make("body");
  GameObject* head = Make("head", body->transform());
  auto* health = body->AddComponent<Health>();
  auto* headPart = head->AddComponent<Head>();
  EXPECT_EQ(head->GetComponentInParent<Health>(), health);
  EXPECT_EQ(body->GetComponentInChildren<Head>(), headPart);
  // Deactivating the object hides its components from searches unless the caller passes true to
  // include inactive ones.
  head->SetActive(false);
  EXPECT_EQ(body->GetComponentInChildren<Head>(), nullptr);
  EXPECT_EQ(body->GetComponentInChildren<Head>(true), headPart);
  EXPECT_EQ(world().FindObjectOfType<Head>(), nullptr);
  EXPECT_EQ(world().FindObjectOfType<Head>(true), headPart);
  EXPECT_EQ(world().FindObjectsOfType<Health>().size(), 1u);
}

// A type search is remembered between calls; each change below must show in the next one.
TEST_F(WorldFixture, RepeatedTypeSearchFollowsEveryChangeInSceneOrder) {
  struct Eye : Component {};
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  auto* eyeA = a->AddComponent<Eye>();
  auto* eyeB = b->AddComponent<Eye>();
  using Eyes = std::vector<Eye*>;
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), (Eyes{eyeA, eyeB}));

  a->SetActive(false);
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), (Eyes{eyeB}));
  EXPECT_EQ(world().FindObjectOfType<Eye>(), eyeB);
  EXPECT_EQ(world().FindObjectsOfType<Eye>(true), (Eyes{eyeA, eyeB}));
  a->SetActive(true);

  // Only the order of the roots changes here, with no component added or removed, so remembered
  // results must also react to sibling moves.
  b->transform()->SetSiblingIndex(0);
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), (Eyes{eyeB, eyeA}));
  // With a now under b, b is the only root left, and asking for index 1 moves it past nothing. The
  // order stays parent before child.
  a->transform()->SetParent(b->transform());
  b->transform()->SetSiblingIndex(1);
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), (Eyes{eyeB, eyeA}));

  // An object's own components come in the order they were added and before those of its children,
  // so second lands between eyeB and eyeA.
  auto* second = b->AddComponent<Eye>();
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), (Eyes{eyeB, second, eyeA}));
  world().Destroy(eyeB);
  StepFrames(1);
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), (Eyes{second, eyeA}));
  // The component eyeA goes with its object although it was never destroyed by name.
  world().Destroy(a);
  StepFrames(1);
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), (Eyes{second}));
  GameObject* c = Make("c");
  auto* eyeC = c->AddComponent<Eye>();
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), (Eyes{second, eyeC}));
}

// Lookups remember each class's casts; a class that reaches a type through a second base sits at
// another address than its Component part, and the remembered answer must still point at it.
TEST_F(WorldFixture, ComponentLookupsThroughBasesAndSecondBasesStayRightWhenRemembered) {
  // Not a Component itself, so lookups by this type must cast across to the second base of Rifle
  // and Scope.
  struct Aim {
    virtual ~Aim() = default;
    int range = 7;
  };
  struct Gun : Component {};
  struct Rifle : Gun, Aim {};
  struct Scope : Component, Aim {};
  struct Wheel : Component {};
  auto check = [](World& w) {
    GameObject* a = w.CreateGameObject("a");
    GameObject* b = w.CreateGameObject("b");
    for (int round = 0; round < 3; ++round) {  // the first round casts, the later ones remember
      // Every round adds one more of each to the same objects, so back() is the newest component
      // while GetComponent still returns the first.
      auto* rifle = a->AddComponent<Rifle>();
      auto* scope = b->AddComponent<Scope>();
      EXPECT_EQ(a->GetComponents<Gun>().back(), rifle);
      // Comparing with the static_cast catches an answer that reuses the Component address;
      // reading range through it in the next line would then give something other than 7.
      EXPECT_EQ(a->GetComponents<Aim>().back(), static_cast<Aim*>(rifle));
      EXPECT_EQ(a->GetComponents<Aim>().back()->range, 7);
      EXPECT_EQ(b->GetComponent<Aim>(), static_cast<Aim*>(b->GetComponent<Scope>()));
      EXPECT_EQ(b->GetComponents<Aim>().back(), static_cast<Aim*>(scope));
      // Misses are repeated in each round as well, so a remembered "no" is tested like a
      // remembered "yes".
      EXPECT_EQ(b->GetComponent<Gun>(), nullptr);
      EXPECT_EQ(a->GetComponent<Wheel>(), nullptr);
      EXPECT_EQ(a->GetComponent<Transform>(), a->transform());
      // One Rifle and one Scope are added per round, and both are Aims: 2, 4, then 6.
      EXPECT_EQ(w.FindObjectsOfType<Aim>(true).size(), static_cast<size_t>(2 * (round + 1)));
    }
  };
  check(world());
  // A second world meets the same classes after the first has looked them up, so whatever is
  // remembered must not depend on the world it was learned in.
  World other;
  check(other);
}

// The search keeps its lists as components come and go; after any mix of hierarchy edits it must
// give what a walk of the whole scene gives, in the same order. Edits are drawn from a seeded
// generator so that a failure replays.
TEST_F(WorldFixture, TypeSearchAgreesWithAWalkOfTheSceneAfterEveryEdit) {
  struct Eye : Component {};
  struct NightEye : Eye {};
  struct Ear : Component {};
  using Eyes = std::vector<Eye*>;
  // The reference answer, built from a visit to every object without the type search. NightEye
  // derives from Eye, so it is listed here too.
  auto walked = [&](bool includeInactive) {
    Eyes out;
    world().ForEachObject([&](GameObject* g) {
      if (!includeInactive && !g->activeInHierarchy()) return;
      for (Eye* e : g->GetComponents<Eye>()) out.push_back(e);
    });
    return out;
  };
  // Edits may destroy an object or one of its ancestors, and a Ref then reads as null where a raw
  // pointer would dangle. live() drops such entries before each count.
  std::vector<Ref<GameObject>> objects;
  auto live = [&] {
    std::erase_if(objects, [](const Ref<GameObject>& g) { return !g; });
    return static_cast<int>(objects.size());
  };
  // live() runs before the element is read, so the index is drawn for the list as it stands after
  // dead entries are dropped. The list must not be empty.
  auto pick = [&] { return objects[static_cast<size_t>(world().random().Index(live()))].get(); };
  for (int i = 0; i < 4; ++i) objects.push_back(Make("start" + std::to_string(i)));
  objects[1]->AddComponent<Eye>();
  EXPECT_EQ(world().FindObjectsOfType<Eye>(), walked(false));  // the search starts from a walk

  Random& draw = world().random();
  for (int step = 0; step < 600; ++step) {
    // Keeps something for pick() to choose: a destroyed parent can take many objects at once, and
    // one new object per step is enough to avoid an empty list.
    if (live() < 3) objects.push_back(Make("refill"));
    const int edit = draw.Index(9);
    GameObject* g = pick();
    switch (edit) {
      case 0: objects.push_back(Make("new", draw.Index(2) ? g->transform() : nullptr)); break;
      case 1: g->AddComponent<Eye>(); break;
      case 2: g->AddComponent<NightEye>(); break;
      case 3: g->AddComponent<Ear>(); break;
      case 4: {
        GameObject* parent = pick();
        // Moving g under itself or under one of its own descendants would make a cycle, so in
        // those cases it becomes a root instead.
        if (parent != g && !parent->transform()->IsChildOf(g->transform())) g->transform()->SetParent(parent->transform());
        else g->transform()->SetParent(nullptr);
        break;
      }
      case 5: g->transform()->SetSiblingIndex(draw.Index(4)); break;
      case 6: g->SetActive(!g->activeSelf()); break;
      case 7: {
        const auto eyes = g->GetComponents<Eye>();
        // Takes any one of the object's eyes, not just the first, so gaps open in the middle of
        // the kept lists as well.
        if (!eyes.empty()) world().Destroy(eyes[static_cast<size_t>(draw.Index(static_cast<int>(eyes.size())))]);
        break;
      }
      case 8: world().Destroy(g); break;
    }
    // Stepping after about one edit in three lets several destructions wait together, so the
    // searches are compared both while they are pending and after they happen.
    if (draw.Index(3) == 0) StepFrames(1);
    ASSERT_EQ(world().FindObjectsOfType<Eye>(), walked(false)) << "after edit " << edit << " at step " << step;
    ASSERT_EQ(world().FindObjectsOfType<Eye>(true), walked(true)) << "after edit " << edit << " at step " << step;
    // The same check for the derived class: its own search must equal the walk narrowed by
    // dynamic_cast. Results are stored as Eye pointers so that the two lists have one type.
    const Eyes nights = [&] {
      Eyes out;
      for (NightEye* n : world().FindObjectsOfType<NightEye>(true)) out.push_back(n);
      return out;
    }();
    Eyes walkedNights;
    for (Eye* e : walked(true)) if (dynamic_cast<NightEye*>(e)) walkedNights.push_back(e);
    ASSERT_EQ(nights, walkedNights) << "after edit " << edit << " at step " << step;
    const Eyes active = walked(false);
    // The single-object search must give the head of the active list, or null when that list is
    // empty.
    ASSERT_EQ(world().FindObjectOfType<Eye>(), active.empty() ? nullptr : active.front());
  }
}

TEST_F(WorldFixture, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
  GameObject* p = Make("p");
  p->transform()->SetPosition({10, 0, 0});
  p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  p->transform()->SetLocalScale({2, 2, 2});
  GameObject* c = Make("c");
  c->transform()->SetPosition({1, 2, 3});
  c->transform()->SetRotation(Quaternion::Euler(10, 20, 30));
  // By default the world pose is kept and the local one recomputed: under a parent scaled by 2, a
  // world scale of 1 needs a local scale of 0.5.
  c->transform()->SetParent(p->transform());
  ExpectNear(c->transform()->position(), {1, 2, 3});
  EXPECT_LT(Quaternion::Angle(c->transform()->rotation(), Quaternion::Euler(10, 20, 30)), 0.01f);
  ExpectNear(c->transform()->lossyScale(), {1, 1, 1});

  GameObject* d = Make("d");
  d->transform()->SetLocalPosition({1, 0, 0});
  d->transform()->SetParent(p->transform(), false);
  ExpectNear(d->transform()->localPosition(), {1, 0, 0});
  // Y rotated 90 degrees turns local +X into world -Z, scaled by 2.
  ExpectNear(d->transform()->position(), {10, 0, -2});
  // The way back undoes each part in turn: subtracting the parent's position gives (0, 0, -2), the
  // inverse rotation (2, 0, 0), and halving (1, 0, 0).
  ExpectNear(p->transform()->InverseTransformPoint(d->transform()->position()), {1, 0, 0});
  // A direction is only rotated, so unlike the point above it is not halved.
  ExpectNear(p->transform()->InverseTransformDirection(Vector3{0, 0, -1}), {1, 0, 0});
  ExpectNear(p->transform()->forward(), {1, 0, 0});
  ExpectNear(p->transform()->right(), {0, 0, -1});

  // An object cannot be its own parent; the call leaves the old parent in place.
  d->transform()->SetParent(d->transform());
  EXPECT_EQ(d->transform()->parent(), p->transform());
}

TEST_F(WorldFixture, DeactivatingAParentHidesChildrenAndReparentingUnderAHiddenOneToo) {
  GameObject* p = Make("p");
  GameObject* c = Make("c", p->transform());
  p->SetActive(false);
  // The child's own flag is untouched; it is hidden only because an ancestor is inactive.
  EXPECT_TRUE(c->activeSelf());
  EXPECT_FALSE(c->activeInHierarchy());
  GameObject* loose = Make("loose");
  // Moving an active object under a hidden parent must update its effective state at once, with no
  // SetActive call and no frame step.
  loose->transform()->SetParent(p->transform());
  EXPECT_FALSE(loose->activeInHierarchy());
  loose->transform()->SetParent(nullptr);
  EXPECT_TRUE(loose->activeInHierarchy());
}

TEST_F(WorldFixture, DeadReferencesReadAsGone) {
  Ref<GameObject> r(Make("x"));
  // The transform has its own reference, since it must read as gone together with the object that
  // owns it.
  Ref<Transform> t(r->transform());
  world().Destroy(r.get());
  StepFrames(1);
  EXPECT_TRUE(r == nullptr);
  EXPECT_FALSE(t);
  EXPECT_EQ(t.get(), nullptr);
}

}  // namespace
}  // namespace hw::test

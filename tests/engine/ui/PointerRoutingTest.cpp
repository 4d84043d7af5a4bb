/*
 * Plays mouse and finger input against small UI scenes and checks where it lands: which object a
 * raycast returns, which buttons click, and what a press, drag or release does to a button's
 * state. Scenes are put together with the fixture's helpers, input is set on the world, and a
 * stepped frame lets the event system route it to the handlers. Clicks come back as button names
 * in one list on the fixture, so a test can compare their order and number as well as the target.
 * Sizes and offsets are in canvas units, pointer positions in pixels, one canvas unit being 2/3 of
 * a pixel.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

namespace hw::test {
namespace {

class PointerRoutingTest : public UiFixture {
 protected:
  // Adds a listener that writes `name` into `clicks`. The name is captured by value because the
  // listener outlives this call; `this` is the fixture, which holds the list.
  Button* CountedButton(const std::string& name, Component* parent, Vector2 size = {300, 120}, Vector2 pos = {}) {
    auto* b = MakeControl<Button>(name, parent, size, pos);
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  std::vector<std::string> clicks;
  // In pixels: the middle of the 1280x720 screen, where a control with the default `pos` under a
  // canvas is centred.
  const Vector2 centre{640, 360};
};

// "under" (300x120) and "over" (200x80) share a centre, and "over" is made second, so it is drawn
// on top. An empty `clicked` means the hit was swallowed or nothing was there to hit; {"under"}
// means the pointer went through "over".
TEST_F(PointerRoutingTest, ClickGoesToTheTopmostTarget) {
  struct Case {
    const char* name;
    std::function<void(PointerRoutingTest&, Button& under, Button& over)> arrange;
    std::vector<std::string> clicked;
  };
  const std::vector<Case> cases = {
      {"later sibling on top", [](auto&, Button&, Button&) {}, {"over"}},
      {"non-interactable on top blocks", [](auto&, Button&, Button& over) { over.interactable = false; }, {}},
      {"hidden panel lets it through", [](auto&, Button&, Button& over) { over.gameObject()->SetActive(false); },
       {"under"}},
      {"not a raycast target", [](auto&, Button&, Button& over) { over.GetComponent<Image>()->raycastTarget = false; },
       {"under"}},
      {"group that lets pointers pass",
       [](auto&, Button&, Button& over) { over.gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
       {"under"}},
      {"group that locks its controls",
       [](auto&, Button&, Button& over) { over.gameObject()->AddComponent<CanvasGroup>()->interactable = false; },
       {}},
      {"disabled button component still blocks", [](auto&, Button&, Button& over) { over.SetEnabled(false); }, {}},
      {"canvas drawn above wins",
       [](PointerRoutingTest& t, Button& under, Button&) {
         // Sorting order 5 beats the default 0 of the buttons' canvas. The image covers the whole
         // 1920x1080 layout and has no click handler, so the click ends there and does not fall
         // through to the canvas below.
         Canvas* top = t.MakeCanvas("Popup", 5);
         t.MakeRect("Blocker", top, {2000, 2000})->gameObject()->AddComponent<Image>();
         (void)under;
       },
       {}},
      {"switched-off canvas draws nothing",
       [](PointerRoutingTest&, Button& under, Button& over) {
         // Both buttons hang under this one canvas, so switching it off takes "under" away as
         // well.
         over.GetComponentInParent<Canvas>()->SetEnabled(false);
         (void)under;
       },
       {}},
  };
  for (const auto& c : cases) {
    // A fresh world for each case keeps one arrangement from leaking into the next. Swapping it
    // into `world_` makes the fixture's helpers build and click in it, while `w` keeps the
    // fixture's own world until the swap at the end of the loop.
    auto w = MakeWorld();
    std::swap(world_, w);
    // The list belongs to the fixture, not to the world, so the new world does not empty it.
    clicks.clear();
    Canvas* canvas = MakeCanvas("Canvas");
    Button* under = CountedButton("under", canvas);
    Button* over = CountedButton("over", canvas, {200, 80});
    c.arrange(*this, *under, *over);
    Click(centre);
    EXPECT_EQ(clicks, c.clicked) << c.name;
    std::swap(world_, w);
  }
}

// The hit test keeps its list of targets and its last answer between passes: every
// change made after a raycast, to a field or to the hierarchy, must show in the next one.
TEST_F(PointerRoutingTest, RaycastFollowsChangesMadeSinceTheLastOne) {
  // The pointer stays at the centre throughout. "holder" is 300 wide with its right edge at x =
  // 150, so it spans -150 to 150, and "over" inside it spans -100 to 100, covering the middle of
  // "under".
  struct Scene {
    Canvas* lower;   ///< Sorting order 0, holding "under".
    Canvas* upper;   ///< Sorting order 1, holding "holder" (with a group; pivot on its right edge) and in it "over".
    RectTransform* holder;
    RectTransform* over;
  };
  struct Case {
    const char* name;
    // Changes the scene after the first raycast has already answered "over".
    std::function<void(PointerRoutingTest&, Scene&)> edit;
    const char* topmost;  ///< Null: nothing under the pointer.
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](auto&, Scene&) {}, "over"},
      {"the top rectangle moved away", [](auto&, Scene& s) { s.over->anchoredPosition = {600, 0}; }, "under"},
      {"its parent moved away", [](auto&, Scene& s) { s.holder->anchoredPosition = {750, 0}; }, "under"},
      {"its parent shrunk towards its right edge",
       [](auto&, Scene& s) { s.holder->transform()->SetLocalScale({0.1f, 0.1f, 1.0f}); }, "under"},
      {"no longer a raycast target", [](auto&, Scene& s) { s.over->GetComponent<Image>()->raycastTarget = false; }, "under"},
      {"its group stops blocking",
       [](auto&, Scene& s) { s.holder->GetComponent<CanvasGroup>()->blocksRaycasts = false; }, "under"},
      {"the lower canvas sorted above", [](auto&, Scene& s) { s.lower->sortingOrder = 2; }, "under"},
      {"the upper canvas moved to world space", [](auto&, Scene& s) { s.upper->renderMode = RenderMode::WorldSpace; },
       "under"},
      {"the upper canvas switched off", [](auto&, Scene& s) { s.upper->SetEnabled(false); }, "under"},
      {"the top image switched off", [](auto&, Scene& s) { s.over->GetComponent<Image>()->SetEnabled(false); }, "under"},
      {"the top object hidden", [](auto&, Scene& s) { s.over->gameObject()->SetActive(false); }, "under"},
      {"the top object destroyed",
       [](auto&, Scene& s) {
         // The world is fetched before the object is destroyed, so that `s.over` is not used
         // afterwards. This edit also steps a frame before the second raycast, which the other
         // cases do not.
         World& w = s.over->world();
         w.Destroy(s.over->gameObject());
         w.Step(1.0f / 60.0f);
       },
       "under"},
      {"a panel added on top",
       [](PointerRoutingTest& t, Scene& s) { t.MakeRect("panel", s.upper, {400, 400})->gameObject()->AddComponent<Image>(); },
       "panel"},
      {"the top object moved under the lower canvas, before its sibling",
       [](auto&, Scene& s) {
         s.over->transform()->SetParent(s.lower->transform());
         // As the first sibling it is drawn before "under", which is then the later of two
         // overlapping siblings and takes the hit.
         s.over->transform()->SetAsFirstSibling();
       },
       "under"},
      {"everything moved away",
       [](auto&, Scene& s) {
         // "over" now spans 500 to 700 and "under" -750 to -450, which leaves the centre empty.
         s.over->anchoredPosition = {600, 0};
         s.lower->transform()->Find("under")->GetComponent<RectTransform>()->anchoredPosition = {-600, 0};
       },
       nullptr},
  };
  for (const auto& c : cases) {
    auto w = MakeWorld();
    std::swap(world_, w);
    Scene s;
    s.lower = MakeCanvas("Lower", 0);
    s.upper = MakeCanvas("Upper", 1);
    MakeRect("under", s.lower, {300, 120})->gameObject()->AddComponent<Image>();
    s.holder = MakeRect("holder", s.upper, {300, 120}, {150, 0});
    // With the pivot on the right edge, scaling by 0.1 shrinks "holder" to 120..150 and "over" to
    // 125..145, so the pointer at 0 misses both. With a pivot in the middle they would shrink
    // around the pointer and still be hit.
    s.holder->pivot = {1.0f, 0.5f};
    // Added before the first raycast, so that the group case changes a field on a group the hit
    // test has already met.
    s.holder->gameObject()->AddComponent<CanvasGroup>();
    s.over = MakeRect("over", s.holder, {200, 80});
    s.over->gameObject()->AddComponent<Image>();
    StepFrames(1);
    // This raycast gives the hit test something to remember. It must not be null, as the next line
    // reads the name through the pointer.
    ASSERT_NE(events().Raycast(centre), nullptr) << c.name;
    EXPECT_EQ(events().Raycast(centre)->name(), "over") << c.name;
    c.edit(*this, s);
    // No frame is stepped here after the edit, so the raycast itself has to notice the change.
    GameObject* top = events().Raycast(centre);
    // A miss is turned into text, so that a null on either side compares and prints like a name.
    EXPECT_EQ(top ? top->name() : "(nothing)", c.topmost ? c.topmost : "(nothing)") << c.name;
    std::swap(world_, w);
  }
}

// Controls are placed from the canvas centre but `Px` counts from its lower-left corner: an offset
// of -400 is 960 - 400 = 560, and a height of 0 is 540.
TEST_F(PointerRoutingTest, ClickNeedsPressAndReleaseOnTheSameControl) {
  Canvas* canvas = MakeCanvas("Canvas");
  CountedButton("left", canvas, {300, 200}, {-400, 0});
  CountedButton("right", canvas, {300, 200}, {400, 0});
  const Vector2 left = Px({560, 540}), right = Px({1360, 540});
  MouseDown(left);
  MouseUp(right);
  EXPECT_TRUE(clicks.empty());
  // A label inside the button takes the hit; the click still reaches the button.
  Button* labelled = CountedButton("labelled", canvas, {300, 200}, {0, -300});
  // The label is 250x80 inside a 300x200 button and shares its centre, so it lies over the point
  // clicked below.
  MakeRect("Label", labelled, {250, 80})->gameObject()->AddComponent<Image>();
  Click(Px({960, 240}));
  EXPECT_EQ(clicks, (std::vector<std::string>{"labelled"}));
  EXPECT_EQ(events().Raycast(Px({960, 240}))->name(), "Label");
  EXPECT_TRUE(events().IsPointerOverGameObject());
}

// `isPressed` needs the button held and the pointer inside; `isPointerDown` only the former. The
// trace shows that leaving and coming back sends no extra down or up.
TEST_F(PointerRoutingTest, PressAndHoldFollowsThePointer) {
  Canvas* canvas = MakeCanvas("Canvas");
  Button* hold = CountedButton("hold", canvas);
  std::vector<std::string> trace;
  auto* trigger = hold->gameObject()->AddComponent<EventTrigger>();
  trigger->AddListener(EventTriggerType::PointerDown, [&](PointerEventData&) { trace.push_back("down"); });
  trigger->AddListener(EventTriggerType::PointerUp, [&](PointerEventData&) { trace.push_back("up"); });
  EXPECT_FALSE(hold->isPressed());
  MouseDown(centre);
  StepFrames(5);
  EXPECT_TRUE(hold->isPressed());
  // The button covers 540..740 by 320..400 pixels, so this corner is well outside. The mouse
  // button stays held.
  MouseTo({5, 5});
  StepFrames(1);
  EXPECT_FALSE(hold->isPressed()) << "held, but the pointer has left";
  EXPECT_TRUE(hold->isPointerDown());
  MouseTo(centre);
  StepFrames(1);
  EXPECT_TRUE(hold->isPressed());
  MouseUp(centre);
  EXPECT_FALSE(hold->isPressed());
  EXPECT_EQ(trace, (std::vector<std::string>{"down", "up"}));
  // The trip outside does not spoil the click, because the release happens back on the button.
  EXPECT_EQ(clicks.size(), 1u);
  // Wiring again replaces the old handlers, as the garden button does on every hero.
  trigger->RemoveEntries(EventTriggerType::PointerDown);
  EXPECT_EQ(trigger->EntryCount(EventTriggerType::PointerDown), 0);
  Click(centre);
  EXPECT_EQ(trace.back(), "up");
  // The pointer-up entry was not removed, so the trace is now down, up, up.
  EXPECT_EQ(trace.size(), 3u);

  // A finger works the same, and lifting it leaves the button.
  world().input().TouchDown(3, centre);
  StepFrames(2);
  EXPECT_TRUE(hold->isPressed());
  world().input().TouchUp(3);
  StepFrames(1);
  EXPECT_FALSE(hold->isPressed());
  EXPECT_FALSE(hold->isPointerInside());
  // One click from the held press, one from `Click` and one from the finger.
  EXPECT_EQ(clicks.size(), 3u);
}

// The press starts on a button inside the scroll view. Once the pointer travels far enough the
// view takes the drag, and the button must lose its press so that the release does not click.
TEST_F(PointerRoutingTest, DragTakenByAScrollViewCancelsTheButtonPress) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* view = MakeRect("View", canvas, {600, 400});
  view->gameObject()->AddComponent<Image>();
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = MakeRect("Content", view, {600, 1200});
  // Pivot and anchors are both at the top centre, so the content hangs from the view's upper edge.
  // At 1200 high in a view of 400 it has 800 units to scroll, and its top shows first, which is
  // position 1.
  content->pivot = {0.5f, 1.0f};
  content->anchorMin = content->anchorMax = {0.5f, 1.0f};
  scroll->content = content;
  scroll->horizontal = false;
  Button* item = CountedButton("item", content, {500, 100}, {0, -60});
  // Asked from the rectangle, since it depends on the content's anchoring and scroll position. It
  // is read again below after the content has been moved.
  const Vector2 onItem = item->GetComponent<RectTransform>()->screenPosition();
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-3f) << "starts showing the top";
  MouseDown(onItem);
  EXPECT_TRUE(item->isPressed());
  // 100 pixels up are 150 canvas units, out of the 800 that can be scrolled, so the position must
  // fall below 1.
  MouseTo(onItem + Vector2{0, 100});
  StepFrames(1);
  EXPECT_TRUE(scroll->isDragging());
  EXPECT_FALSE(item->isPointerDown()) << "the drag took the pointer";
  MouseUp(onItem + Vector2{0, 100});
  EXPECT_TRUE(clicks.empty());
  EXPECT_LT(scroll->verticalNormalizedPosition(), 1.0f);
  scroll->SetVerticalNormalizedPosition(0.0f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-3f);
  EXPECT_NEAR(content->screenRect().yMin(), view->screenRect().yMin(), 0.01f) << "bottom of the content shows";
  // Small jitters under the drag threshold still click.
  scroll->SetVerticalNormalizedPosition(1.0f);
  const Vector2 again = item->GetComponent<RectTransform>()->screenPosition();
  MouseDown(again);
  // About 3.6 pixels of travel, against the 100 that started a drag above.
  MouseTo(again + Vector2{3, 2});
  StepFrames(1);
  MouseUp(again + Vector2{3, 2});
  EXPECT_EQ(clicks.size(), 1u);
}

// The drag begins while the mouse button is still held, so the release has to come from the
// handler and not from the input.
TEST_F(PointerRoutingTest, AnEventSentToAnObjectCanReleaseAPressWithoutAClick) {
  // What a drag-to-release button does: on the start of a drag it sends itself a pointer-up.
  struct ReleaseOnDrag : Component, IBeginDragHandler, IDragHandler {
    void OnBeginDrag(PointerEventData& e) override {
      // Runs the pointer-up handlers of this same object, the button's among them, which ends its
      // press early.
      ExecuteEvents::Execute<IPointerUpHandler>(gameObject(), e, &IPointerUpHandler::OnPointerUp);
      // The real release comes later on the same button; clearing this keeps it from counting as a
      // click.
      e.eligibleForClick = false;
    }
    void OnDrag(PointerEventData&) override {}
  };
  Canvas* canvas = MakeCanvas("Canvas");
  // 600 units are 400 pixels, so a move of 40 stays inside. The missing press and click are then
  // due to the handler and not to the pointer leaving.
  Button* b = CountedButton("b", canvas, {600, 600});
  b->gameObject()->AddComponent<ReleaseOnDrag>();
  MouseDown(centre);
  MouseTo(centre + Vector2{40, 0});
  StepFrames(1);
  EXPECT_FALSE(b->isPressed());
  MouseUp(centre + Vector2{40, 0});
  EXPECT_TRUE(clicks.empty());
}

// Reaching `MouseUp` already shows that the exception did not escape from the stepped frame; the
// log check shows that its text was kept.
TEST_F(PointerRoutingTest, HandlersThatThrowAreLoggedAndTheFrameGoesOn) {
  Canvas* canvas = MakeCanvas("Canvas");
  struct Thrower : Component, IPointerDownHandler {
    void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
  };
  MakeRect("t", canvas, {400, 400})->gameObject()->AddComponent<Image>()->gameObject()->AddComponent<Thrower>();
  MouseDown(centre);
  MouseUp(centre);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "boom"));
}

}  // namespace
}  // namespace hw::test

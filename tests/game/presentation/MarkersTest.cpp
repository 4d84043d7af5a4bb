// Screen-edge markers: registration, where a marker sits on the screen, when
// it hides, and the billboards that turn objects towards a camera.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/MarkerConditions.h"
#include "game/presentation/PlayerBillboardController.h"
#include "game/presentation/UIMarkerManager.h"
#include "game/presentation/WorldObjectMarker.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Places marked objects around a camera at the origin and checks where UIMarkerManager puts their
// interface elements and when it switches them off. SetUp builds a canvas, a container stretched
// over it and settings for two marker types. Marked adds an object with a marker, stepping frames
// lets the manager register and place it, and Ui and ScreenAt read the result back in screen
// pixels. Other tests change types, conditions or the canvas layout between frames, while pinning
// and the camera-facing billboards are tested without this fixture.
constexpr const char* kMarkerUi = "TestMarkerUi";

class MarkersTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().RegisterTemplate(kMarkerUi, [](GameObject& root) {
      root.AddComponent<RectTransform>()->sizeDelta = {20.0f, 20.0f};
      root.AddComponent<Image>();
    });
    GameObject* eye = Make("Main Camera");
    eye->SetTag("MainCamera");
    camera_ = eye->AddComponent<Camera>();  // At the origin, looking along +z.
    GameObject* canvas = Make("MarkersCanvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* container = Make("MarkersContainer", canvas->transform());
    container->AddComponent<RectTransform>()->Stretch();
    manager_ = canvas->AddComponent<UIMarkerManager>();
    manager_->_markersContainer = container->transform();
    // The names differ in case from those the tests use, and both types share one template, so
    // colour is what sets their elements apart.
    manager_->_markerSettings = {{"zombie", kMarkerUi, Color(1.0f, 0.2f, 0.2f)}, {"Garden", kMarkerUi, Color::green()}};
  }
  // The type is set before any frame has run, so the manager first meets the marker with its final
  // type. Step the world before asking for its element.
  WorldObjectMarker* Marked(Vector3 at, WorldObjectMarker::MarkerType type = WorldObjectMarker::MarkerType::Zombie) {
    GameObject* g = Make("Thing");
    g->transform()->SetPosition(at);
    auto* m = g->AddComponent<WorldObjectMarker>();
    m->_markerType = type;
    return m;
  }
  // Null for a marker that was given no element, such as one whose type has no settings.
  GameObject* Ui(const WorldObjectMarker* m) { return manager_->InterfaceMarkerOf(m); }
  // Converts the centre of the element's own rectangle to pixels, so the answer holds whatever the
  // anchors and scales above it. The element must exist, as it is used without a null check.
  Vector2 ScreenAt(const WorldObjectMarker* m) {
    const auto* rect = Ui(m)->GetComponent<RectTransform>();
    return rect->LocalToScreen(rect->rect().center());
  }

  Camera* camera_ = nullptr;
  UIMarkerManager* manager_ = nullptr;
};

TEST_F(MarkersTest, AMarkerOnScreenSitsOverItsObjectOneOffScreenIsPinnedFiftyPixelsInsideTheNearestBorder) {
  const Screen& screen = world().Local<Screen>();
  WorldObjectMarker* ahead = Marked({0.0f, -1.0f, 10.0f});         // Its marker 1 unit up: the middle.
  // At depth 10 a 60-degree view reaches only about 5.8 units up or down from the middle, so 60 to
  // the side and 40 down are far outside the picture.
  WorldObjectMarker* farRight = Marked({60.0f, -1.0f, 10.0f});
  WorldObjectMarker* farLeftLow = Marked({-60.0f, -40.0f, 10.0f});
  WorldObjectMarker* behind = Marked({0.0f, 0.0f, -10.0f});
  StepFrames(2);
  ASSERT_NE(Ui(ahead), nullptr);
  EXPECT_TRUE(Ui(ahead)->activeSelf());
  EXPECT_NEAR(ScreenAt(ahead).x, screen.width * 0.5f, 0.5f);
  EXPECT_NEAR(ScreenAt(ahead).y, screen.height * 0.5f, 0.5f);
  EXPECT_NEAR(ScreenAt(farRight).x, screen.width - 50.0f, 0.5f);
  EXPECT_NEAR(ScreenAt(farRight).y, screen.height * 0.5f, 0.5f);
  EXPECT_NEAR(ScreenAt(farLeftLow).x, 50.0f, 0.5f);
  EXPECT_NEAR(ScreenAt(farLeftLow).y, 50.0f, 0.5f);
  // An object behind the camera keeps its element, merely switched off; a projected point behind
  // the camera could otherwise appear mirrored on the screen.
  EXPECT_FALSE(Ui(behind)->activeSelf());
  // Tinted with its kind's colour.
  EXPECT_FLOAT_EQ(Ui(ahead)->GetComponent<Image>()->color.g, 0.2f);
}

// Nothing moves, so the markers' interface must not change from frame to frame: a marker behind
// the camera switched on and off again each frame made the hit test rebuild its lists.
TEST_F(MarkersTest, StillMarkersLeaveTheirInterfaceUnchangedFrameToFrame) {
  WorldObjectMarker* ahead = Marked({0.0f, 0.0f, 10.0f});
  WorldObjectMarker* behind = Marked({0.0f, 0.0f, -10.0f});
  // Two frames let registration and the first placement finish, so the stamp taken next does not
  // include those changes.
  StepFrames(2);
  // The stamp is read at the root of the tree, above both elements, so switching either of them
  // would be noticed there.
  const Transform* top = Ui(ahead)->transform()->root();
  const std::uint64_t settled = top->structureStamp();
  StepFrames(3);
  EXPECT_EQ(top->structureStamp(), settled);
  // Confirms that the stamp held still with one marker shown and one hidden, and not because
  // neither was ever set up.
  EXPECT_TRUE(Ui(ahead)->activeSelf());
  EXPECT_FALSE(Ui(behind)->activeSelf());
}

TEST_F(MarkersTest, MarkersOfATypeWithoutSettingsOrSwitchedOffOrFailingTheirConditionAreNotShown) {
  // A type without settings gets no element at all, unlike the markers below that are switched off
  // or fail their condition, whose elements exist but are inactive.
  WorldObjectMarker* chest = Marked({0.0f, 0.0f, 10.0f}, WorldObjectMarker::MarkerType::Chest);
  WorldObjectMarker* custom = Marked({0.0f, 0.0f, 10.0f}, WorldObjectMarker::MarkerType::Custom);
  custom->SetCustomMarkerType("GARDEN");  // Matched without regard to case.
  WorldObjectMarker* off = Marked({1.0f, 0.0f, 10.0f});
  off->SetShowMarker(false);
  // The reader captures this variable by reference, so the test can flip the condition without
  // registering again. It has to stay in scope for as long as frames are stepped.
  bool alive = true;
  world().Local<MarkerConditions>().Register("Life", "isAlive", [&alive](const GameObject&) -> std::optional<bool> {
    return alive;
  });
  WorldObjectMarker* conditional = Marked({-1.0f, 0.0f, 10.0f});
  conditional->_useCustomCondition = true;
  conditional->_conditionObject = conditional->gameObject();
  conditional->_conditionComponentName = "Life";
  conditional->_conditionFieldName = "isAlive";
  // No reader is registered for this component name, and a condition that cannot be read counts as
  // not met, so the marker hides.
  WorldObjectMarker* unknown = Marked({-2.0f, 0.0f, 10.0f});
  unknown->_useCustomCondition = true;
  unknown->_conditionObject = unknown->gameObject();
  unknown->_conditionComponentName = "NoSuchComponent";
  unknown->_conditionFieldName = "isAlive";
  StepFrames(2);

  EXPECT_EQ(Ui(chest), nullptr);
  ASSERT_NE(Ui(custom), nullptr);
  EXPECT_TRUE(Ui(custom)->activeSelf());
  EXPECT_FALSE(Ui(off)->activeSelf());
  EXPECT_TRUE(Ui(conditional)->activeSelf());
  EXPECT_FALSE(Ui(unknown)->activeSelf());
  alive = false;
  // One frame is enough, since the condition is read again for a marker that is already registered
  // and on show.
  StepFrames(1);
  EXPECT_FALSE(Ui(conditional)->activeSelf());
}

// What a marker looked up once (its type's settings, its condition's reader) is looked up again
// when the type, the condition's names or the registered readers change after the first frames.
TEST_F(MarkersTest, ChangesAfterTheFirstFramesReachTypesAndConditionsLookedUpBefore) {
  WorldObjectMarker* retyped = Marked({0.0f, 0.0f, 10.0f});
  WorldObjectMarker* custom = Marked({0.0f, 0.0f, 10.0f}, WorldObjectMarker::MarkerType::Custom);
  custom->SetCustomMarkerType("garden");
  WorldObjectMarker* conditional = Marked({0.0f, 0.0f, 10.0f});
  conditional->_useCustomCondition = true;
  conditional->_conditionObject = conditional->gameObject();
  conditional->_conditionComponentName = "Life";
  conditional->_conditionFieldName = "isAlive";
  // Registers a reader for the same component but another field, so the marker stays hidden
  // because both names have to match.
  world().Local<MarkerConditions>().Register("Life", "isDead", [](const GameObject&) -> std::optional<bool> { return false; });
  StepFrames(2);
  ASSERT_NE(Ui(conditional), nullptr);
  EXPECT_FALSE(Ui(conditional)->activeSelf());  // No reader of that name yet.
  auto* rect = Ui(retyped)->GetComponent<RectTransform>();
  auto* customRect = Ui(custom)->GetComponent<RectTransform>();
  // One starting position serves for both elements, as their objects stand at the same point.
  const Vector2 placed = rect->anchoredPosition;

  world().Local<MarkerConditions>().Register("Life", "isAlive", [](const GameObject&) -> std::optional<bool> { return true; });
  // The types lose their settings in the same step as the objects move 3 to the right, so an
  // unchanged x shows that placing has stopped.
  retyped->SetMarkerType(WorldObjectMarker::MarkerType::Chest);  // No settings: shown where it was, not placed.
  custom->SetCustomMarkerType("Chest");
  retyped->transform()->SetPosition({3.0f, 0.0f, 10.0f});
  custom->transform()->SetPosition({3.0f, 0.0f, 10.0f});
  StepFrames(1);
  EXPECT_TRUE(Ui(conditional)->activeSelf());
  EXPECT_EQ(rect->anchoredPosition.x, placed.x);
  EXPECT_EQ(customRect->anchoredPosition.x, placed.x);

  // The isAlive reader still returns true, so the marker can only hide if the changed field name
  // leads to the isDead reader, which returns false.
  conditional->_conditionFieldName = "isDead";
  retyped->SetMarkerType(WorldObjectMarker::MarkerType::Zombie);
  custom->SetCustomMarkerType("GARDEN");
  StepFrames(1);
  EXPECT_FALSE(Ui(conditional)->activeSelf());
  // The objects have not moved since the last check; the elements catch up with the earlier move
  // only because the settings are found again.
  EXPECT_GT(rect->anchoredPosition.x, placed.x);
  EXPECT_GT(customRect->anchoredPosition.x, placed.x);
}

// Markers are placed through their container's layout, worked out once a frame: under a scaled
// canvas and a container moved off the canvas's middle they still land on their object's pixel.
TEST_F(MarkersTest, MarkersLandOnTheirPixelUnderAScaledCanvasAndAMovedContainer) {
  const Screen& screen = world().Local<Screen>();
  Transform* container = manager_->_markersContainer.get();
  container->parent()->gameObject()->GetComponent<Canvas>()->SetScaleFactor(2.0f);
  auto* containerRect = container->gameObject()->GetComponent<RectTransform>();
  // The container now covers the lower left quarter, shifted and with unequal x and y scales, so
  // its origin and units differ from the screen's. Writing screen pixels straight into
  // anchoredPosition would miss on both axes.
  containerRect->anchorMin = {0.0f, 0.0f};
  containerRect->anchorMax = {0.5f, 0.5f};
  containerRect->anchoredPosition = {37.0f, -21.0f};
  container->SetLocalScale({1.5f, 0.5f, 1.0f});
  WorldObjectMarker* ahead = Marked({0.0f, -1.0f, 10.0f});
  WorldObjectMarker* farRight = Marked({60.0f, -1.0f, 10.0f});
  StepFrames(3);
  EXPECT_NEAR(ScreenAt(ahead).x, screen.width * 0.5f, 0.5f);
  EXPECT_NEAR(ScreenAt(ahead).y, screen.height * 0.5f, 0.5f);
  // The margin is still 50 screen pixels; counted in canvas units it would be 100 at this scale
  // factor.
  EXPECT_NEAR(ScreenAt(farRight).x, screen.width - 50.0f, 0.5f);
  EXPECT_NEAR(ScreenAt(farRight).y, screen.height * 0.5f, 0.5f);
}

TEST_F(MarkersTest, MarkersMadeLaterAreFoundByTheSearchAndADestroyedObjectTakesItsMarkerAlong) {
  // The manager runs with no markers at first, so the late one cannot be picked up by anything
  // done at the start.
  StepFrames(2);
  GameObject* late = Make("Late");
  late->transform()->SetPosition({0.0f, 0.0f, 10.0f});
  auto* marker = late->AddComponent<WorldObjectMarker>();
  // Clears the marker's own link to the manager, leaving the manager's search to find it.
  marker->_markerManager = nullptr;
  // Gives the search 0.2 s, since it need not run in the first frame after the marker appears.
  StepSeconds(0.2f);
  ASSERT_EQ(manager_->registeredCount(), 1);
  // A Ref turns false once the element is destroyed, so the last check shows that it is gone and
  // not just hidden.
  Ref<GameObject> ui = Ui(marker);
  world().Destroy(late);
  StepFrames(2);
  EXPECT_EQ(manager_->registeredCount(), 0);
  EXPECT_FALSE(ui);
}

TEST(MarkerPinTest, EachCoordinateIsHeldTheMarginInsideTheScreen) {
  const struct {
    Vector3 in;
    Vector2 out;
  } cases[] = {{{640, 360, 5}, {640, 360}}, {{-300, 360, 5}, {50, 360}}, {{2000, 900, 5}, {1230, 670}},
               {{40, -10, 5}, {50, 50}}};
  // With a margin of 50 the limits are 50 to 1230 across and 50 to 670 down, so {2000, 900}
  // becomes {1230, 670}. In the last case x = 40 is on the screen but inside the margin, so it
  // moves to 50 as well.
  for (const auto& c : cases) {
    const Vector2 at = UIMarkerManager::PinInsideScreen(c.in, 1280, 720, 50);
    EXPECT_FLOAT_EQ(at.x, c.out.x);
    EXPECT_FLOAT_EQ(at.y, c.out.y);
  }
}

TEST(BillboardTest, EachKindTurnsItsObjectsTowardsTheCameraAndInvertedShowsTheBack) {
  auto world = MakeWorld();
  GameObject* eye = world->CreateGameObject("Eye");
  eye->transform()->SetPosition({0.0f, 5.0f, -10.0f});
  // Aimed after being positioned, as the direction depends on where the camera stands. Looking
  // down at a slant gives the three billboard kinds different answers.
  eye->transform()->LookAt(Vector3{});
  auto* cam = eye->AddComponent<Camera>();
  struct Case {
    PlayerBillboardController::BillboardType type;
    bool invert;
    Vector3 forward;  ///< The object's forward afterwards.
  };
  // About {0, 0.447, -0.894}, the direction from the plate at the origin to the camera.
  const Vector3 toCamera = (Vector3{0.0f, 5.0f, -10.0f}).normalized();
  // The full kind copies the camera's forward, the vertical kind drops the height and keeps {0, 0,
  // -1}, and the look-at kind points at the camera itself. The camera looks straight at the plate,
  // so the inverted look-at result equals the full one.
  const Case cases[] = {
      {PlayerBillboardController::BillboardType::FullBillboard, false, eye->transform()->forward()},
      {PlayerBillboardController::BillboardType::VerticalBillboard, false, {0.0f, 0.0f, -1.0f}},
      {PlayerBillboardController::BillboardType::LookAtCamera, false, toCamera},
      {PlayerBillboardController::BillboardType::LookAtCamera, true, toCamera * -1.0f},
  };
  for (const Case& c : cases) {
    GameObject* plate = world->CreateGameObject("Plate");
    // The component sits on an object of its own, and the plate turns because it is listed in
    // billboardObjects.
    auto* billboard = world->CreateGameObject("Billboard")->AddComponent<PlayerBillboardController>();
    billboard->billboardType = c.type;
    billboard->invertDirection = c.invert;
    // Assigned by hand because no camera in this world is tagged as the main one.
    billboard->targetCamera = cam;
    billboard->billboardObjects = {plate->transform()};
    world->StepFrames(2, kFrame);
    const Vector3 f = plate->transform()->forward();
    EXPECT_NEAR(Vector3::Dot(f, c.forward), 1.0f, 1e-4f) << static_cast<int>(c.type) << " " << c.invert;
  }
  // With no target camera and the main camera not allowed, the component has nothing to face; it
  // logs the fact and disables itself within one frame.
  auto* blind = world->CreateGameObject("Blind")->AddComponent<PlayerBillboardController>();
  blind->useMainCamera = false;
  world->StepFrames(1, kFrame);
  EXPECT_FALSE(blind->enabled());
  EXPECT_TRUE(world->log().Contains("Камера не назначена для билбординга!"));
}

}  // namespace
}  // namespace hw::test

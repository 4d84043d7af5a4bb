/*
 * Checks how a drag position becomes stick input and a handle position, and that releasing the
 * stick resets both. Each row builds its own canvas and stick, then passes pointer events straight
 * to the handlers without stepping a frame.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/heroes/movement/JoystickController.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class JoystickControllerTest : public WorldFixture {
 protected:
  /// A stick whose 240-unit background is centred on pixel (200, 200) of a canvas drawn at `scale`.
  JoystickController* Stick(float scale) {
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->SetScaleFactor(scale);
    GameObject* back = Make("Background", canvas->transform());
    auto* rect = back->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.0f, 0.0f};
    // Both anchors sit in the canvas corner, so this offset is in canvas units and must be divided
    // by the scale. At scale 2, 100 units are drawn at pixel 200.
    rect->anchoredPosition = {200.0f / scale, 200.0f / scale};
    rect->sizeDelta = {240.0f, 240.0f};
    auto* handle = Make("Handle", back->transform())->AddComponent<RectTransform>();
    auto* stick = back->AddComponent<JoystickController>();
    stick->joystickBackground = rect;
    stick->joystickHandle = handle;
    return stick;
  }
  static PointerEventData At(Vector2 p) {
    PointerEventData e;
    e.pointerId = 0;
    e.position = p;
    return e;
  }
};

TEST_F(JoystickControllerTest, DragGivesTheOffsetOverHalfTheBackgroundAtMostOne) {
  struct Case {
    float scale;
    Vector2 pointer;
    Vector2 input;
  };
  // Half the background is 120 units. Pointer (260, 140) is off centre by (60, -60), which gives
  // (0.5, -0.5). Pointer (500, 500) gives (2.5, 2.5), cut back to length one. At scale 2, 240
  // pixels are 120 units, so the input is 1.
  const Case cases[] = {
      {1.0f, {320.0f, 200.0f}, {1.0f, 0.0f}},
      {1.0f, {260.0f, 140.0f}, {0.5f, -0.5f}},
      {1.0f, {500.0f, 500.0f}, {0.70710677f, 0.70710677f}},
      // On a canvas drawn at twice the size the stick travels as far on the screen.
      {2.0f, {440.0f, 200.0f}, {1.0f, 0.0f}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.pointer.x << "," << tc.pointer.y << " at " << tc.scale);
    JoystickController* stick = Stick(tc.scale);
    PointerEventData e = At(tc.pointer);
    stick->OnDrag(e);
    EXPECT_NEAR(stick->GetInput().x, tc.input.x, 1e-4f);
    EXPECT_NEAR(stick->GetInput().y, tc.input.y, 1e-4f);
    EXPECT_LE(stick->GetInput().magnitude(), 1.0f + 1e-6f);
    // The handle moves in canvas units, so its expected offset is the same at either scale.
    EXPECT_NEAR(stick->joystickHandle->anchoredPosition.x, tc.input.x * 120.0f, 1e-2f);
    EXPECT_NEAR(stick->joystickHandle->anchoredPosition.y, tc.input.y * 120.0f, 1e-2f);
    stick->OnEndDrag(e);
    EXPECT_EQ(stick->GetInput(), Vector2::zero());
    EXPECT_EQ(stick->joystickHandle->anchoredPosition, Vector2::zero());
  }
}

}  // namespace
}  // namespace hw::test

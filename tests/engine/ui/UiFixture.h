#pragma once
// A screen-overlay canvas on a 1280x720 screen, scaled from 1920x1080 by width,
// and a mouse and fingers to drive it.
#include <string>

#include "engine/camera/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

class UiFixture : public WorldFixture {
 public:
  /// Canvas units to pixels on the default screen.
  static constexpr float kScale = 1280.0f / 1920.0f;

  Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* g = Make(name);
    g->AddComponent<RectTransform>();
    auto* canvas = g->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    g->AddComponent<CanvasScaler>();
    return canvas;
  }
  /// A rectangle under `parent`, centred on it unless anchors say otherwise.
  RectTransform* MakeRect(const std::string& name, Component* parent, Vector2 size, Vector2 position = {}) {
    GameObject* g = Make(name, parent->transform());
    auto* r = g->AddComponent<RectTransform>();
    r->sizeDelta = size;
    r->anchoredPosition = position;
    return r;
  }
  /// A rectangle with an image, so pointers stop on it.
  template <class Control>
  Control* MakeControl(const std::string& name, Component* parent, Vector2 size, Vector2 position = {}) {
    RectTransform* r = MakeRect(name, parent, size, position);
    r->gameObject()->AddComponent<Image>();
    return r->gameObject()->AddComponent<Control>();
  }
  EventSystem& events() { return world().Local<EventSystem>(); }
  /// Canvas units (origin lower-left of the 1920x1080 layout) to screen pixels.
  static Vector2 Px(Vector2 canvasUnits) { return canvasUnits * kScale; }

  void MouseTo(Vector2 px) { world().input().SetMousePosition(px); }
  void MouseDown(Vector2 px) {
    MouseTo(px);
    world().input().SetMouseButton(0, true);
    StepFrames(1);
  }
  void MouseUp(Vector2 px) {
    MouseTo(px);
    world().input().SetMouseButton(0, false);
    StepFrames(1);
  }
  void Click(Vector2 px) {
    MouseDown(px);
    MouseUp(px);
  }
};

}  // namespace hw::test

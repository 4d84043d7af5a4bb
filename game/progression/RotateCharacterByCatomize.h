#pragma once
// Turns the customised hero's model by dragging across the view: each pixel
// of sideways drag turns it by Sensitivity x 0.1 degrees.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventHandlers.h"

namespace hw {

class Transform;

class RotateCharacterByCatomize : public Component, public IPointerDownHandler, public IDragHandler {
 public:
  Ref<Transform> characterHolder;
  float Sensitivity = 2.0f;
  float currentXRotation = 0.0f;
  Vector2 touchStart;

  void Start() override;
  void LateUpdate() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void ResetCamera();

 private:
  void ApplyRotation();
};

}  // namespace hw

/*
 * Adds up sideways drag as an angle and writes it to the holder at Start and in each LateUpdate,
 * so the angle set here replaces a rotation given to the holder during Update.
 */
#include "game/progression/RotateCharacterByCatomize.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace hw {

void RotateCharacterByCatomize::Start() { ApplyRotation(); }

void RotateCharacterByCatomize::LateUpdate() { ApplyRotation(); }

void RotateCharacterByCatomize::OnPointerDown(PointerEventData& eventData) { touchStart = eventData.position; }

void RotateCharacterByCatomize::OnDrag(PointerEventData& eventData) {
  currentXRotation += (eventData.position.x - touchStart.x) * Sensitivity * 0.1f;
  // Each event measures from the one before, so no movement counts twice.
  touchStart = eventData.position;
}

void RotateCharacterByCatomize::ResetCamera() { currentXRotation = 0.0f; }

void RotateCharacterByCatomize::ApplyRotation() {
  if (characterHolder) characterHolder->SetRotation(Quaternion::Euler(0.0f, -currentXRotation, 0.0f));
}

}  // namespace hw

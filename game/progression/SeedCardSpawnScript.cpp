/*
 * Moves a new card under the card area and then slides it in. Start takes the card's position at
 * that moment as its final place, so the card must be placed before Start runs; Update then
 * shrinks the offset to nothing.
 */
#include "game/progression/SeedCardSpawnScript.h"

#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "game/progression/SeedPackScript.h"

namespace hw {

void SeedCardSpawnScript::Awake() {
  if (GameObject* parent = world().FindWithTag(SeedPackScript::kCardParentTag))
    transform()->SetParent(parent->transform(), false);
}

void SeedCardSpawnScript::Start() {
  auto* r = GetComponent<RectTransform>();
  if (!r || slideSeconds <= 0.0f) {
    elapsed_ = slideSeconds;
    return;
  }
  place_ = r->anchoredPosition;
  r->anchoredPosition = place_ + slideFrom;
}

void SeedCardSpawnScript::Update() {
  if (!sliding()) return;
  auto* r = GetComponent<RectTransform>();
  if (!r) return;
  elapsed_ += world().time().deltaTime;
  const float t = Mathf::Clamp01(elapsed_ / slideSeconds);
  // Halfway through the time, t = 0.5 gives 0.75 of the way.
  const float eased = 1.0f - (1.0f - t) * (1.0f - t);
  r->anchoredPosition = place_ + slideFrom * (1.0f - eased);
}

}  // namespace hw

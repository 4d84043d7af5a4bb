/*
 * Gives a drawable its rectangle on waking and works out its alpha from the canvas groups around
 * it.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace hw {

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

float Graphic::inheritedAlpha() const {
  float a = color.a;
  for (const Transform* t = transform(); t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    a *= Mathf::Clamp01(g->alpha);
    // The group's own alpha is already in: colour 0.8 under such a group at 0.5 gives 0.4,
    // whatever lies above.
    if (g->ignoreParentGroups) break;
  }
  return a;
}

}  // namespace hw

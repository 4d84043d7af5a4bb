#pragma once
// Whether an interface reads cleanly: no shown label lies over another, or
// over a box it does not belong to (full-screen tints and pictures aside).
#include <string>
#include <vector>

#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace hw::test {

inline bool IsUnder(const GameObject* child, const GameObject* ancestor) {
  for (const Transform* t = child->transform(); t; t = t->parent()) {
    if (t == ancestor->transform()) return true;
  }
  return false;
}

inline bool Overlap(const Rect& a, const Rect& b) {
  // Touching edges do not count; a pixel of shared area does.
  return a.xMin() < b.xMax() - 0.5f && b.xMin() < a.xMax() - 0.5f && a.yMin() < b.yMax() - 0.5f &&
         b.yMin() < a.yMax() - 0.5f;
}

/// Every pair of shown labels that overlap, and every label over a box that is
/// neither its own nor a full-screen tint, as "A / B".
inline std::vector<std::string> Overlaps(World& w) {
  const Screen& screen = w.Local<Screen>();
  const float screenArea = static_cast<float>(screen.width * screen.height);
  std::vector<const Text*> labels;
  for (const Text* t : w.FindObjectsOfType<Text>()) {
    if (t->gameObject()->activeInHierarchy() && t->enabled() && !t->GetParsedText().empty()) labels.push_back(t);
  }
  std::vector<std::string> found;
  for (size_t i = 0; i < labels.size(); ++i) {
    const Rect a = labels[i]->rectTransform()->screenRect();
    for (size_t j = i + 1; j < labels.size(); ++j) {
      if (Overlap(a, labels[j]->rectTransform()->screenRect())) {
        found.push_back(labels[i]->gameObject()->name() + " / " + labels[j]->gameObject()->name());
      }
    }
    for (const Image* box : w.FindObjectsOfType<Image>()) {
      const GameObject* g = box->gameObject();
      if (!g->activeInHierarchy() || !box->enabled() || box->color.a < 0.05f || IsUnder(labels[i]->gameObject(), g)) continue;
      const Rect r = box->rectTransform()->screenRect();
      if (r.width * r.height > screenArea * 0.25f) continue;  // vignettes and flashes lie over everything
      if (Overlap(a, r)) found.push_back(labels[i]->gameObject()->name() + " / " + g->name());
    }
  }
  return found;
}

}  // namespace hw::test

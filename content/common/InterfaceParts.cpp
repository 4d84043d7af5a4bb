/*
 * Creates the rectangles, images and labels that interface code is assembled from. UiImage and
 * UiLabel both go through UiRect, so placement works the same for each.
 */
#include "content/common/InterfaceParts.h"

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace hw {

RectTransform* UiRect(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size) {
  auto* rect = parent.world().CreateGameObject(name, parent.transform())->AddComponent<RectTransform>();
  // Equal anchors pin the rectangle to one point, which makes sizeDelta its actual size. Callers
  // that want it to stretch must set the two anchors apart afterwards.
  rect->anchorMin = rect->anchorMax = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return rect;
}

Image* UiImage(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, Color color) {
  Image* image = UiRect(parent, name, anchor, position, size)->gameObject()->AddComponent<Image>();
  image->color = color;
  return image;
}

Text* UiLabel(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
              const std::string& text, float fontSize) {
  Text* label = UiRect(parent, name, anchor, position, size)->gameObject()->AddComponent<Text>();
  label->SetText(text);
  label->fontSize = fontSize;
  label->alignment = TextAlignment::Center;
  // Otherwise a label on a button would take the pointer in place of the button's face.
  label->raycastTarget = false;
  return label;
}

}  // namespace hw

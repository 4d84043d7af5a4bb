#pragma once
// Pieces of an on-screen interface, laid out in pixels of the canvas.
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace hw {

class GameObject;
class Image;
class RectTransform;
class Text;

/// A child rectangle of `parent` anchored at `anchor` (0..1 of the parent) at `position`.
RectTransform* UiRect(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size);
/// The same with an image of `color` on it.
Image* UiImage(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, Color color);
/// A centred label of `text` at `fontSize` that lets the pointer through to what lies under it.
Text* UiLabel(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
              const std::string& text, float fontSize);

}  // namespace hw

/*
 * Builds sprites, with or without a texture, and keeps an image's fill and size in step with them.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace hw {

std::shared_ptr<const Sprite> Sprite::Create(std::shared_ptr<const Texture2D> texture, Rect r, Vector2 pivot) {
  auto s = std::make_shared<Sprite>();
  s->name = texture ? texture->name : std::string();
  s->rect = r;
  s->pivot = pivot;
  // Moved last, because the name above is still read from this pointer.
  s->texture = std::move(texture);
  return s;
}

std::shared_ptr<const Sprite> Sprite::Named(const std::string& name, float width, float height) {
  auto s = std::make_shared<Sprite>();
  s->name = name;
  s->rect = {0.0f, 0.0f, width, height};
  return s;
}

// Not-a-number is tested first, since it fails every comparison a clamp could make.
void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount); }

std::string Image::spriteName() const { return sprite ? sprite->name : std::string(); }

void Image::SetNativeSize() {
  RectTransform* r = rectTransform();
  if (!sprite || !r) return;
  // Joined anchors leave no stretched span to add to the size.
  r->anchorMax = r->anchorMin;
  r->sizeDelta = sprite->rect.size();
}

}  // namespace hw

/*
 * Builds the shared look of menu screens: canvases, a camera, a painted backdrop, panels, buttons,
 * input fields, titles, a black fade layer and a keyboard focus frame. A screen usually starts
 * from FullScreenCanvas and hangs the other widgets below it. Widgets are composed from the
 * InterfaceParts helpers, then adjusted. Decorative layers give up the pointer so that it reaches
 * the control under them.
 */
#include "content/common/MenuWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/common/InterfaceParts.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/AlphaFade.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace hw {

namespace {

// The size is 16:9, and PaintBackdrop's 1.78 factor depends on that ratio; change them together.
constexpr int kBackdropWidth = 384;
constexpr int kBackdropHeight = 216;
// Lies above the intro canvas at 500 and below the menu's ban panel at 1000, so a fade does not
// cover a ban notice.
constexpr int kBlackSortingOrder = 900;

const Color kRim{0.55f, 0.80f, 0.45f, 0.55f};
const Color kFocus{1.0f, 0.86f, 0.30f};

/// A small deterministic hash: the same picture every run, on every machine.
float Hash01(unsigned x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  // Keeps the low 16 bits, giving 0 to 1 with both ends possible. An input of 0 always hashes to
  // 0.
  return static_cast<float>(x & 0xffffU) / 65535.0f;
}

/// Height of a hill line (0 bottom, 1 top of the picture) at column fraction u.
float HillLine(float u, float base, float amplitude, float phase, float waves) {
  // The weights add up to 1, so the line stays within `amplitude` of `base`: the far hills at
  // hilliness 1 lie between 0.35 and 0.49.
  return base + amplitude * (0.6f * std::sin(u * waves + phase) + 0.4f * std::sin(u * waves * 2.3f + phase * 1.7f));
}

void Put(std::vector<std::uint8_t>& px, int x, int y, Color c) {
  // Pixels off the picture are dropped, so flowers near an edge can be drawn without checks of
  // their own.
  if (x < 0 || y < 0 || x >= kBackdropWidth || y >= kBackdropHeight) return;
  const Color32 c32 = Color32::From(c);
  // Rows are stored from the top; y counts from the bottom here.
  const size_t i = (static_cast<size_t>(kBackdropHeight - 1 - y) * kBackdropWidth + static_cast<size_t>(x)) * 4;
  px[i] = c32.r;
  px[i + 1] = c32.g;
  px[i + 2] = c32.b;
  px[i + 3] = 255;
}

// Alpha is forced to 1, so shading a translucent colour gives an opaque one. A `k` above 1
// brightens and is not clamped here.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }

}  // namespace

GameObject* FullScreenCanvas(World& w, const std::string& name, int sortingOrder) {
  GameObject* g = w.CreateGameObject(name);
  g->AddComponent<RectTransform>();
  g->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  auto* scaler = g->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // Weighs width and height equally when the screen's shape differs from the reference.
  scaler->matchWidthOrHeight = 0.5f;
  return g;
}

GameObject* ScreenCamera(World& w, Color background) {
  GameObject* g = w.CreateGameObject("Main Camera");
  g->SetTag("MainCamera");
  auto* camera = g->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = background;
  // The cursor state belongs to the World's input, not to the camera, so a lock set earlier would
  // otherwise remain and leave the buttons out of the pointer's reach.
  w.input().cursorLockState = CursorLockMode::None;
  w.input().cursorVisible = true;
  return g;
}

std::shared_ptr<const Sprite> PaintBackdrop(const std::string& name, const BackdropPalette& p, unsigned seed) {
  auto texture = std::make_shared<Texture2D>();
  texture->name = name;
  texture->width = kBackdropWidth;
  texture->height = kBackdropHeight;
  texture->rgba.assign(static_cast<size_t>(kBackdropWidth * kBackdropHeight * 4), 255);
  std::vector<std::uint8_t>& px = texture->rgba;
  const float phase = Hash01(seed) * 6.28f;
  // The seed shifts the sun sideways by at most 0.075 of the width; its height comes from the
  // palette alone.
  const float sunX = p.sun.x + 0.15f * (Hash01(seed + 1) - 0.5f), sunY = p.sun.y;
  // Each pixel is painted back to front: sky, sun, far hills, near hills. Later layers overwrite
  // earlier ones, so the order decides what hides what.
  for (int y = 0; y < kBackdropHeight; ++y) {
    const float v = static_cast<float>(y) / (kBackdropHeight - 1);
    for (int x = 0; x < kBackdropWidth; ++x) {
      const float u = static_cast<float>(x) / (kBackdropWidth - 1);
      // Below v = 0.35 the sky is plain skyBottom, mostly behind hills. At v = 0.675 the blend is
      // halfway, and at 1 it is pure skyTop.
      Color c = Color::Lerp(p.skyBottom, p.skyTop, std::clamp((v - 0.35f) / 0.65f, 0.0f, 1.0f));
      // The sun and its glow (the picture is 16:9, so distances are stretched back).
      const float dx = (u - sunX) * 1.78f, dy = v - sunY;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The disc is solid accent. The glow begins at a weight of 0.35 at its edge, is 0.175 at d =
      // 0.145 and reaches zero at 0.22, so its outer border does not show.
      if (d < 0.07f) c = p.accent;
      else if (d < 0.22f) c = Color::Lerp(c, p.accent, (0.22f - d) / 0.15f * 0.35f);
      const float far = HillLine(u, 0.42f, 0.07f * p.hilliness, phase, 7.0f);
      const float near = HillLine(u, 0.26f, 0.06f * p.hilliness, phase * 2.1f + 1.0f, 4.5f);
      // Mixes in up to a quarter of the sky colour towards the crest, like haze. The division
      // cannot hit zero, since v is at least 0 and below `far`.
      if (v < far) c = Color::Lerp(p.farHills, p.skyBottom, 0.25f * (v / far));
      if (v < near) c = Shade(p.nearHills, 0.8f + 0.35f * (v / near));
      Put(px, x, y, c);
    }
  }
  // Flowers and tufts on the near hills: a few pixels each, darker stems.
  for (unsigned i = 0; i < 90; ++i) {
    const float u = Hash01(seed * 131U + i * 7U + 3U);
    // Must use the same numbers as the near line above, or plants would float off the hill. They
    // root at 15 to 95 percent of its height.
    const float top = HillLine(u, 0.26f, 0.06f * p.hilliness, phase * 2.1f + 1.0f, 4.5f);
    const float v = top * (0.15f + 0.8f * Hash01(seed * 17U + i * 13U + 5U));
    const int x = static_cast<int>(u * (kBackdropWidth - 1)), y = static_cast<int>(v * (kBackdropHeight - 1));
    // Every third plant is a flower, 30 of the 90. Among those, even indices are pink and odd ones
    // take the accent colour.
    const bool flower = i % 3 == 0;
    const Color petal = i % 2 ? p.accent : Color(0.92f, 0.45f, 0.55f);
    for (int s = 0; s < 3; ++s) Put(px, x, y + s, Shade(p.nearHills, 0.6f));
    if (flower) {
      // The 3 by 3 blossom is drawn after the stem and covers its top pixel.
      for (int ox = -1; ox <= 1; ++ox)
        for (int oy = 2; oy <= 4; ++oy) Put(px, x + ox, y + oy, petal);
    }
  }
  return Sprite::Create(texture, Rect{0, 0, static_cast<float>(kBackdropWidth), static_cast<float>(kBackdropHeight)});
}

Image* Backdrop(GameObject& canvas, const std::shared_ptr<const Sprite>& sprite) {
  RectTransform* rect = UiRect(canvas, "Backdrop", {0.5f, 0.5f}, {}, {});
  // Anchors at opposite corners with a zero size make the image fill the canvas at whatever size
  // it has.
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 1.0f};
  auto* image = rect->gameObject()->AddComponent<Image>();
  image->sprite = sprite;
  image->raycastTarget = false;
  return image;
}

Image* Panel(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size, Color fill) {
  // The rim stands behind the panel; what goes on the panel goes under its fill.
  Image* rim = UiImage(parent, name + "Rim", anchor, position, {size.x + 6.0f, size.y + 6.0f}, kRim);
  rim->raycastTarget = false;
  Image* panel = UiImage(*rim->gameObject(), name, {0.5f, 0.5f}, {}, size, fill);
  panel->raycastTarget = false;
  // Returns the inner panel, whose parent is the rim. To move or hide the whole thing, act on that
  // parent; hiding only the panel leaves the rim on screen.
  return panel;
}

Button* MenuButton(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                   const std::string& label, Color color) {
  Image* face = UiImage(parent, name, anchor, position, size, color);
  GameObject* g = face->gameObject();
  // A darker lower edge gives the button some depth.
  Image* edge = UiImage(*g, name + "Edge", {0.5f, 0.0f}, {0.0f, 4.0f}, {size.x, 8.0f}, Shade(color, 0.6f));
  edge->raycastTarget = false;
  auto* button = g->AddComponent<Button>();
  // The face is the graphic the button works on and the only layer here that keeps its pointer
  // setting; edge and label let the pointer through.
  button->targetGraphic = face;
  Text* text = UiLabel(*g, name + "Label", {0.5f, 0.5f}, {0.0f, 3.0f}, {size.x - 24.0f, size.y - 16.0f}, label,
                       std::min(40.0f, size.y * 0.45f));
  text->fontStyle = FontStyle::Bold;
  text->enableWordWrapping = false;
  text->enableAutoSizing = true;
  text->fontSizeMin = 16.0f;
  // The largest size follows the height up to a cap: 60 high allows 27, while 100 high would give
  // 45 and is held at 40. Long labels shrink from there instead of wrapping.
  text->fontSizeMax = std::min(40.0f, size.y * 0.45f);
  text->outlineWidth = 0.12f;
  text->outlineColor = Shade(color, 0.35f);
  return button;
}

InputField* MenuInput(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                      const std::string& placeholder) {
  Image* back = UiImage(parent, name, anchor, position, size, Color(0.95f, 0.97f, 0.92f));
  GameObject* g = back->gameObject();
  auto* field = g->AddComponent<InputField>();
  field->targetGraphic = back;
  Text* text = UiLabel(*g, name + "Text", {0.5f, 0.5f}, {}, {size.x - 28.0f, size.y - 12.0f}, "", size.y * 0.45f);
  text->alignment = TextAlignment::Left;
  text->color = Color(0.1f, 0.15f, 0.1f);
  // Typed tags must appear as the characters they are, not change the look of the text.
  text->richText = false;
  text->enableWordWrapping = false;
  // Shares the typed text's box and left alignment, so the hint sits where typing will begin.
  Text* hint = UiLabel(*g, name + "Placeholder", {0.5f, 0.5f}, {}, {size.x - 28.0f, size.y - 12.0f}, placeholder,
                       size.y * 0.42f);
  hint->alignment = TextAlignment::Left;
  hint->color = Color(0.22f, 0.3f, 0.22f, 0.75f);
  hint->fontStyle = FontStyle::Italic;
  field->textComponent = text;
  field->placeholder = hint;
  return field;
}

Text* TitleText(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                const std::string& text, float fontSize) {
  Text* title = UiLabel(parent, name, anchor, position, size, text, fontSize);
  title->fontStyle = FontStyle::Bold;
  title->color = Color(1.0f, 0.93f, 0.55f);
  title->outlineColor = Color(0.12f, 0.25f, 0.08f);
  title->outlineWidth = 0.2f;
  // The title stays on one line, so `size` has to be wide enough for it.
  title->enableWordWrapping = false;
  return title;
}

GameObject* BlackOverlay(World& w, float seconds) {
  GameObject* canvas = FullScreenCanvas(w, "BlackCanvas", kBlackSortingOrder);
  RectTransform* rect = UiRect(*canvas, "Black", {0.5f, 0.5f}, {}, {});
  rect->anchorMin = {0.0f, 0.0f};
  rect->anchorMax = {1.0f, 1.0f};
  GameObject* black = rect->gameObject();
  black->AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 1.0f);
  // The image itself is opaque; the group's zero alpha is what makes the layer start out clear.
  black->AddComponent<CanvasGroup>()->alpha = 0.0f;
  auto* fade = black->AddComponent<AlphaFade>();
  fade->duration = seconds;
  // The loading screens fire "Fade" when they show it; the fade itself is AlphaFade's.
  auto controller = AnimatorController::Create("BlackFade");
  controller->AddTrigger("Fade");
  controller->AddState("Clear", nullptr);
  // Uses the same `seconds` as AlphaFade, so the animator state and the visible fade last equally
  // long.
  controller->AddState("Fading", AnimationClip::Create("FadeToBlack", seconds));
  controller->AddAnyStateTransition("Fading").If("Fade");
  black->AddComponent<Animator>(controller);
  // The layer is handed back inactive, and whoever starts the fade must activate it first. The
  // returned object is the layer, not its canvas.
  black->SetActive(false);
  return black;
}

void KeyboardFocus(GameObject& canvas) {
  auto* nav = canvas.AddComponent<KeyboardNavigation>();
  RectTransform* frame = UiRect(canvas, "FocusFrame", {0.5f, 0.5f}, {}, {});
  // Four bars just outside the control, so the frame covers none of its label.
  const float t = 4.0f;
  struct Bar {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, size;
  };
  // Each bar is anchored along one edge and pivoted on it. Zero in `size` means the full length of
  // that edge, so on a 200 by 60 frame the top bar is 200 by 4 and the left one 4 by 60, and they
  // follow when the frame is resized.
  const Bar bars[] = {
      {"FocusTop", {0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, t}},
      {"FocusBottom", {0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, t}},
      {"FocusLeft", {0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {t, 0.0f}},
      {"FocusRight", {1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.5f}, {t, 0.0f}},
  };
  for (const Bar& b : bars) {
    RectTransform* r = UiRect(*frame->gameObject(), b.name, {0.5f, 0.5f}, {}, b.size);
    // Replaces the single-point anchor UiRect has just set, which would leave the bars with no
    // length.
    r->anchorMin = b.anchorMin;
    r->anchorMax = b.anchorMax;
    r->pivot = b.pivot;
    auto* image = r->gameObject()->AddComponent<Image>();
    image->color = kFocus;
    image->raycastTarget = false;
  }
  // Hidden at first, so no frame shows before a control has the focus.
  frame->gameObject()->SetActive(false);
  nav->focusFrame = frame;
}

}  // namespace hw

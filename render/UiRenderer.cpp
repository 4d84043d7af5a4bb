/*
 * Paints the scene's canvases into ImGui's background draw list, so it must run within an ImGui
 * frame. Draw gathers what the elements share in a Frame, sorts the root canvases and walks each
 * hierarchy, painting parents before their children. Carets and open dropdown lists wait until all
 * canvases are done, so that they lie on top. The open lists' rectangles stay after Draw, because
 * HandleDropdownClick tests clicks against what was last painted. Rectangles are in pixels with y
 * upwards, while ImGui counts points with y downwards; Frame::ToIm is the bridge.
 */
#include "render/UiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "render/ComponentKinds.h"
#include "render/ImageFill.h"
#include "render/ImGuiLayer.h"

namespace hw::render {

namespace {

constexpr int kCollectEveryFrames = 300;
const Color kSliderFill{0.35f, 0.62f, 0.95f, 1.0f};
const Color kCheck{0.15f, 0.15f, 0.15f, 1.0f};
const Color kListBackground{0.12f, 0.12f, 0.14f, 0.95f};
const Color kListHover{0.30f, 0.45f, 0.70f, 1.0f};

using UiKinds = ComponentKinds<Canvas, hw::Image, hw::Text, Slider, Toggle, InputField, Dropdown>;
/// Every element of every canvas is asked what it is on every frame.
UiKinds& Kinds() {
  thread_local UiKinds kinds;
  return kinds;
}

ImU32 ToU32(Color c) { return ImGui::ColorConvertFloat4ToU32({c.r, c.g, c.b, c.a}); }

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace

/// What one Draw call shares between the elements it draws.
struct UiRenderer::Frame {
  World* world = nullptr;
  ImDrawList* draw = nullptr;
  int height = 0;
  Vector2 pointsPerPixel{1.0f, 1.0f};
  // Lets a graphic find the control whose state tints it; if two controls share a graphic, the
  // later one in the list counts.
  std::unordered_map<const Graphic*, const Selectable*> controlOf;
  std::unordered_map<const Text*, Vector2> textEnd;  ///< Where a caret after the label's text goes, pixels.
  // Collected during the walk, since a field's label may be drawn after the field itself and its
  // text end is not known before.
  std::vector<const InputField*> focused;
  UiStats stats;
  const Camera* mainCamera = nullptr;  ///< Looked up at the first world-space canvas without its own camera.
  // Set even when the search finds nothing, so a scene without a main camera is searched once per
  // Draw and not for each canvas.
  bool mainCameraFound = false;

  ImVec2 ToIm(Vector2 px) const {
    // With a height of 1080 and 0.5 points per pixel, pixel (100, 980) becomes point (50, 50).
    return {px.x * pointsPerPixel.x, (static_cast<float>(height) - px.y) * pointsPerPixel.y};
  }
};

UiRenderer::UiRenderer(GlApi& gl, ImGuiLayer& imgui)
    : gl_(gl),
      imgui_(imgui),
      textures_(gl),
      layout_(TextMeasure{[this](const std::string& text, float size, bool bold) {
                            // Must pick the font as DrawText does, or wrapping and alignment would
                            // not match what is drawn. Without a bold font, DrawText paints the
                            // text twice, one unit apart, which is the extra 1 in the width. The
                            // lambda holds `this`, so the renderer has to stay at its address.
                            ImFont* font = bold && imgui_.bold() ? imgui_.bold() : imgui_.regular();
                            const float fauxBold = bold && !imgui_.bold() ? 1.0f : 0.0f;
                            return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size()).x +
                                   fauxBold;
                          },
                          1.17f}) {}

Color UiRenderer::StateTint(SelectionState state) {
  switch (state) {
    case SelectionState::Normal: return {1.0f, 1.0f, 1.0f, 1.0f};
    case SelectionState::Highlighted: return {0.96f, 0.96f, 0.96f, 1.0f};
    case SelectionState::Pressed: return {0.78f, 0.78f, 0.78f, 1.0f};
    case SelectionState::Selected: return {0.96f, 0.96f, 0.96f, 1.0f};
    case SelectionState::Disabled: return {0.78f, 0.78f, 0.78f, 0.5f};
  }
  return Color::white();
}

// The inherited alpha replaces the graphic's own, which it already includes. The control's state
// is multiplied on top: a green of 0.5 on a pressed control becomes 0.39, and a disabled one also
// loses half its alpha.
Color UiRenderer::Tinted(const Graphic& g, Frame& f) const {
  Color c = g.color;
  c.a = g.inheritedAlpha();
  auto it = f.controlOf.find(&g);
  if (it == f.controlOf.end()) return c;
  const Color t = StateTint(it->second->currentSelectionState());
  return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a};
}

UiStats UiRenderer::Draw(World& world, const SceneObjects& objects, int /*width*/, int height, Vector2 pointsPerPixel) {
  Frame f;
  f.world = &world;
  f.draw = ImGui::GetBackgroundDrawList();
  f.height = height;
  f.pointsPerPixel = pointsPerPixel;
  for (Selectable* s : objects.selectables) {
    if (s->targetGraphic) f.controlOf[s->targetGraphic] = s;
  }
  std::vector<Canvas*> roots;
  for (Canvas* c : objects.canvases) {
    // Nested canvases are left out here because DrawObject reaches them through their parents;
    // listing them too would paint them twice.
    if (c->enabled() && c->isRootCanvas()) roots.push_back(c);
  }
  // Canvases in the scene first, then those over the screen; each group by sorting order.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    const bool aOver = a->renderMode == RenderMode::ScreenSpaceOverlay;
    const bool bOver = b->renderMode == RenderMode::ScreenSpaceOverlay;
    if (aOver != bOver) return !aOver;
    // The stable sort keeps canvases of equal order in the order the scene lists them, so
    // overlapping ones do not swap from frame to frame.
    return a->renderOrder() < b->renderOrder();
  });
  openLists_.clear();
  for (Canvas* c : roots) DrawCanvas(*c, f);
  // Needs the text ends that DrawText recorded during the walk above.
  for (const InputField* field : f.focused) DrawCaret(*field, f);
  for (const OpenList& list : openLists_) DrawOpenList(list, f);
  if (++framesSinceCollect_ >= kCollectEveryFrames) {
    framesSinceCollect_ = 0;
    textures_.Collect();
  }
  return f.stats;
}

void UiRenderer::DrawCanvas(Canvas& canvas, Frame& f) {
  if (canvas.renderMode == RenderMode::WorldSpace) {
    // A world-space canvas behind the camera is not seen.
    if (!canvas.worldCamera && !f.mainCameraFound) {
      f.mainCamera = Camera::main(*f.world);
      f.mainCameraFound = true;
    }
    const Camera* cam = canvas.worldCamera ? canvas.worldCamera : f.mainCamera;
    // Only the canvas's own position is tested, so the whole canvas is shown or skipped together.
    // Canvases in the other render modes need no camera here.
    if (!cam || cam->WorldToScreenPoint(canvas.transform()->position()).z <= 0.0f) return;
  }
  ++f.stats.canvases;
  DrawObject(*canvas.gameObject(), f);
}

// Draws the object's own components first and then its children, so later siblings and deeper
// objects cover earlier ones. An inactive object or a disabled nested canvas hides everything
// beneath it.
void UiRenderer::DrawObject(GameObject& g, Frame& f) {
  if (!g.activeInHierarchy()) return;
  UiKinds& kinds = Kinds();
  if (const Canvas* nested = kinds.Find<Canvas>(g); nested && !nested->enabled()) return;
  for (const auto& component : g.components()) {
    if (!component->IsAlive() || !component->enabled()) continue;
    Component* c = component.get();
    const unsigned kind = kinds.Of(*c);
    if (auto* image = UiKinds::As<hw::Image>(*c, kind)) DrawImage(*image, f);
    else if (auto* text = UiKinds::As<hw::Text>(*c, kind)) DrawText(*text, f);
    else if (auto* slider = UiKinds::As<Slider>(*c, kind)) DrawSlider(*slider, f);
    else if (auto* toggle = UiKinds::As<Toggle>(*c, kind)) DrawToggle(*toggle, f);
    else if (auto* field = UiKinds::As<InputField>(*c, kind); field && field->isFocused()) f.focused.push_back(field);
    else if (auto* dropdown = UiKinds::As<Dropdown>(*c, kind); dropdown && dropdown->isExpanded()) {
      const Rect r = dropdown->GetComponent<RectTransform>() ? dropdown->GetComponent<RectTransform>()->screenRect() : Rect{};
      // At least one pixel, because HandleDropdownClick divides by the row height and a dropdown
      // without a RectTransform has an empty rectangle.
      const float rowHeight = std::max(r.height, 1.0f);
      const float listHeight = rowHeight * static_cast<float>(dropdown->options.size());
      // Below the control, or above it when the screen ends first.
      const float top = r.yMin() - listHeight >= 0.0f ? r.yMin() : r.yMax() + listHeight;
      openLists_.push_back({dropdown, Rect{r.x, top - listHeight, r.width, listHeight}, rowHeight});
    }
  }
  // Copy: drawing must not be disturbed by a hierarchy that changes under it.
  const std::vector<Transform*> children = g.transform()->children();
  for (Transform* child : children) DrawObject(*child->gameObject(), f);
}

void UiRenderer::DrawImage(const hw::Image& image, Frame& f) {
  const RectTransform* rt = image.rectTransform();
  if (!rt) return;
  const Color color = Tinted(image, f);
  if (color.a <= 0.0f) return;
  Rect r = rt->screenRect();
  const Sprite* sprite = image.sprite.get();
  // 0 stands for no sprite or no usable pixels; the image is then filled with its plain colour.
  const GLuint texture = sprite ? textures_.Get(sprite->texture) : 0;
  if (sprite && image.preserveAspect && sprite->rect.width > 0.0f && sprite->rect.height > 0.0f && r.height > 0.0f) {
    const float aspect = sprite->rect.width / sprite->rect.height;
    const Vector2 c = r.center();
    // Fits the sprite's proportions inside the rectangle, centred: a square sprite in 200 x 100 is
    // drawn at 100 x 100. This comes before the fill is computed, so a partial fill and the
    // texture coordinates both refer to the shrunken rectangle.
    const float w = std::min(r.width, r.height * aspect), h = w / aspect;
    r = Rect{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
  }
  ++f.stats.images;
  // Texture coordinates of a point of the rectangle: sprite rects count from the
  // texture's bottom, its rows are stored from the top.
  auto uv = [&](Vector2 p) -> ImVec2 {
    if (!texture || r.width <= 0.0f || r.height <= 0.0f) return {0, 0};
    const Texture2D& t = *sprite->texture;
    const float u = (p.x - r.x) / r.width, v = (p.y - r.y) / r.height;
    // A sprite whose rect has no width shows the whole texture.
    const Rect s = sprite->rect.width > 0.0f ? sprite->rect : Rect{0, 0, static_cast<float>(t.width), static_cast<float>(t.height)};
    // For a sprite rect covering the lower 32 rows of a 64-row texture, the bottom edge gets 1 and
    // the top edge 0.5.
    return {(s.x + u * s.width) / static_cast<float>(t.width), 1.0f - (s.y + v * s.height) / static_cast<float>(t.height)};
  };
  const ImU32 col = ToU32(color);
  const ImTextureID tex = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture));
  // An image that is not of the Filled type is a quad with its corners in order around the
  // rectangle, starting at the bottom left. The branches below take a shape that is not a fan to
  // have four points.
  FillPolygon shape = image.type == hw::Image::Type::Filled
                          ? ComputeFill(r, image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount())
                          : FillPolygon{{{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}}, false};
  if (shape.points.empty()) return;
  const auto& p = shape.points;
  if (!shape.fan) {
    if (texture) f.draw->AddImageQuad(tex, f.ToIm(p[0]), f.ToIm(p[1]), f.ToIm(p[2]), f.ToIm(p[3]), uv(p[0]), uv(p[1]), uv(p[2]), uv(p[3]), col);
    else f.draw->AddQuadFilled(f.ToIm(p[0]), f.ToIm(p[1]), f.ToIm(p[2]), f.ToIm(p[3]), col);
    return;
  }
  // The first point is shared by all triangles: five points give three of them.
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    if (texture) {
      // The last corner is repeated, so the quad's second triangle has no area and a single
      // textured triangle remains.
      f.draw->AddImageQuad(tex, f.ToIm(p[0]), f.ToIm(p[i]), f.ToIm(p[i + 1]), f.ToIm(p[i + 1]), uv(p[0]), uv(p[i]),
                           uv(p[i + 1]), uv(p[i + 1]), col);
    } else {
      f.draw->AddTriangleFilled(f.ToIm(p[0]), f.ToIm(p[i]), f.ToIm(p[i + 1]), col);
    }
  }
}

void UiRenderer::DrawText(const hw::Text& text, Frame& f) {
  const RectTransform* rt = text.rectTransform();
  if (!rt) return;
  // Takes the label's own alpha back out, because each run's colour carries its own and it would
  // count twice. With a label alpha of 0.5 and an inherited alpha of 0.25 the group's share is
  // 0.5, and a run of alpha 0.5 is drawn at 0.25. A label whose own alpha is 0 is skipped whole.
  const float groupAlpha = text.color.a > 0.0f ? text.inheritedAlpha() / text.color.a : 0.0f;
  if (groupAlpha <= 0.0f) return;
  const Rect r = rt->screenRect();
  const Rect local = rt->rect();
  // Comparing the rectangle on screen with its local size picks up any scaling on the way: 50
  // units shown on 100 pixels give 2. A rectangle without height falls back to the canvas's scale.
  const float pixelsPerUnit = local.height > 1e-6f ? r.height / local.height : (text.canvas() ? text.canvas()->scaleFactor() : 1.0f);
  // ImGui lays out in its own units: window points, not drawable pixels.
  const TextBox box{r.width * f.pointsPerPixel.x, r.height * f.pointsPerPixel.y, pixelsPerUnit * f.pointsPerPixel.y};
  const TextBlock block = layout_.Layout(text, box);
  ++f.stats.labels;
  // Pieces count down from the top left corner, as ImGui does, so their offsets are simply added
  // from here on.
  const ImVec2 origin = f.ToIm({r.xMin(), r.yMax()});
  for (const PlacedPiece& piece : block.pieces) {
    const TextRun& run = block.runs[piece.run];
    Color c = run.color;
    c.a *= groupAlpha;
    if (c.a <= 0.0f) continue;
    ImFont* font = run.bold && imgui_.bold() ? imgui_.bold() : imgui_.regular();
    const ImVec2 at{origin.x + piece.x, origin.y + piece.y};
    const char* begin = piece.text.c_str();
    const char* end = begin + piece.text.size();
    if (text.outlineWidth > 0.0f) {
      // The outline is eight copies shifted around the text and painted before it, so only their
      // rims show. Size 40 with a width of 0.5 shifts by 3; size 20 with 0.2 would give 0.6 and is
      // raised to 1.
      const float o = std::max(1.0f, text.outlineWidth * piece.size * 0.15f);
      const ImU32 outline = ToU32(WithAlpha(text.outlineColor, text.outlineColor.a * c.a));
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx || dy) f.draw->AddText(font, piece.size, {at.x + dx * o, at.y + dy * o}, outline, begin, end);
    }
    const ImU32 col = ToU32(c);
    f.draw->AddText(font, piece.size, at, col, begin, end);
    if (run.bold && !imgui_.bold()) f.draw->AddText(font, piece.size, {at.x + 1.0f, at.y}, col, begin, end);
    if (run.underline) f.draw->AddLine({at.x, at.y + piece.size}, {at.x + piece.width, at.y + piece.size}, col);
    if (run.strikethrough) {
      f.draw->AddLine({at.x, at.y + piece.size * 0.55f}, {at.x + piece.width, at.y + piece.size * 0.55f}, col);
    }
  }
  // Where typing would continue, for a focused field showing this label.
  Vector2 end{r.xMin(), r.center().y};
  if (!block.pieces.empty()) {
    const PlacedPiece& last = block.pieces.back();
    // Turns the layout's points back into pixels with y upwards: the right edge of the last piece,
    // at half its height.
    end = {r.xMin() + (last.x + last.width) / f.pointsPerPixel.x, r.yMax() - (last.y + last.size * 0.5f) / f.pointsPerPixel.y};
  }
  // A label that returned early above leaves no entry, and DrawCaret then falls back to the
  // label's left edge.
  f.textEnd[&text] = end;
}

void UiRenderer::DrawSlider(const Slider& slider, Frame& f) {
  const RectTransform* rt = slider.GetComponent<RectTransform>();
  if (!rt) return;
  const Rect r = rt->screenRect();
  const float t = slider.normalizedValue();
  const bool horizontal = slider.direction == Slider::Direction::LeftToRight || slider.direction == Slider::Direction::RightToLeft;
  Rect fill = r;
  Vector2 knob;
  // The knob sits where the fill ends. With x 100, width 200 and a value of 0.25, left to right
  // fills 100 to 150 with the knob at 150; right to left fills 250 to 300 with the knob at 250.
  switch (slider.direction) {
    case Slider::Direction::LeftToRight: fill.width = r.width * t; knob = {fill.xMax(), r.center().y}; break;
    case Slider::Direction::RightToLeft: fill = {r.xMax() - r.width * t, r.y, r.width * t, r.height}; knob = {fill.x, r.center().y}; break;
    case Slider::Direction::BottomToTop: fill.height = r.height * t; knob = {r.center().x, fill.yMax()}; break;
    case Slider::Direction::TopToBottom: fill = {r.x, r.yMax() - r.height * t, r.width, r.height * t}; knob = {r.center().x, fill.y}; break;
  }
  const float groupAlpha = slider.targetGraphic ? slider.targetGraphic->inheritedAlpha() : 1.0f;
  // An empty slider draws no bar but still shows its knob.
  if (fill.width > 0.0f && fill.height > 0.0f) {
    f.draw->AddRectFilled(f.ToIm({fill.xMin(), fill.yMax()}), f.ToIm({fill.xMax(), fill.yMin()}),
                          ToU32(WithAlpha(kSliderFill, groupAlpha)));
  }
  const Color tint = StateTint(slider.currentSelectionState());
  // The knob is 1.2 times as wide as the slider is thick, so it stands out a little on both sides.
  const float radius = (horizontal ? r.height : r.width) * 0.6f * f.pointsPerPixel.y;
  f.draw->AddCircleFilled(f.ToIm(knob), radius, ToU32(WithAlpha(tint, tint.a * groupAlpha)));
}

void UiRenderer::DrawToggle(const Toggle& toggle, Frame& f) {
  if (!toggle.isOn()) return;
  const RectTransform* box = toggle.targetGraphic ? toggle.targetGraphic->rectTransform() : toggle.GetComponent<RectTransform>();
  if (!box) return;
  Rect r = box->screenRect();
  // Without a target graphic the toggle's own rectangle is used, which may be a wide row; the mark
  // is kept to a square at its left end.
  if (!toggle.targetGraphic) r.width = std::min(r.width, r.height);
  const float alpha = toggle.targetGraphic ? toggle.targetGraphic->inheritedAlpha() : 1.0f;
  const ImU32 col = ToU32(WithAlpha(kCheck, alpha));
  const float thick = std::max(2.0f, r.height * 0.12f * f.pointsPerPixel.y);
  // The tick's corners are shares of the box with y upwards: from the left edge down to `b`, then
  // up to the right.
  const Vector2 a{r.x + r.width * 0.22f, r.y + r.height * 0.52f};
  const Vector2 b{r.x + r.width * 0.42f, r.y + r.height * 0.28f};
  const Vector2 c{r.x + r.width * 0.80f, r.y + r.height * 0.75f};
  f.draw->AddLine(f.ToIm(a), f.ToIm(b), col, thick);
  f.draw->AddLine(f.ToIm(b), f.ToIm(c), col, thick);
}

void UiRenderer::DrawCaret(const InputField& field, Frame& f) {
  // Blinks twice a second in real time, so a paused game still shows where typing goes.
  if (std::fmod(f.world->time().unscaledTime, 1.0f) >= 0.5f) return;
  const hw::Text* label = field.textComponent;
  if (!label || !label->rectTransform()) return;
  auto it = f.textEnd.find(label);
  const Rect r = label->rectTransform()->screenRect();
  const Vector2 at = it != f.textEnd.end() ? it->second : Vector2{r.xMin(), r.center().y};
  // The caret covers 90% of the text height: font size 20 at scale 2 gives 18 pixels each way. The
  // rectangle's height caps this, so a low field is not overrun.
  const float half = std::min(r.height, label->fontSize * (label->canvas() ? label->canvas()->scaleFactor() : 1.0f)) * 0.45f;
  f.draw->AddLine(f.ToIm({at.x + 1.0f, at.y - half}), f.ToIm({at.x + 1.0f, at.y + half}), ToU32(label->color), 2.0f);
}

void UiRenderer::DrawOpenList(const OpenList& list, Frame& f) {
  const Dropdown* d = list.dropdown.get();
  if (!d) return;
  f.draw->AddRectFilled(f.ToIm({list.rows.xMin(), list.rows.yMax()}), f.ToIm({list.rows.xMax(), list.rows.yMin()}),
                        ToU32(kListBackground));
  const Vector3 mouse = f.world->input().mousePosition();
  // In points, for ImGui; the rows themselves stay in pixels.
  const float size = list.rowHeight * 0.6f * f.pointsPerPixel.y;
  for (size_t i = 0; i < d->options.size(); ++i) {
    const float top = list.rows.yMax() - list.rowHeight * static_cast<float>(i);
    const Rect row{list.rows.x, top - list.rowHeight, list.rows.width, list.rowHeight};
    // The row under the mouse gets the full highlight and the chosen one a fainter version;
    // hovering wins when both are the same row.
    if (row.Contains({mouse.x, mouse.y}) || static_cast<int>(i) == d->value()) {
      f.draw->AddRectFilled(f.ToIm({row.xMin(), row.yMax()}), f.ToIm({row.xMax(), row.yMin()}),
                            ToU32(row.Contains({mouse.x, mouse.y}) ? kListHover : WithAlpha(kListHover, 0.4f)));
    }
    // This text goes straight to ImGui, without the rich text layout, so markup would appear as
    // written.
    const std::string shown = RichText::Strip(d->options[i].text);
    // Centres the text in its row: a 30-pixel row has 18-pixel text, which starts 6 pixels below
    // the row's top and 9 from its left.
    const ImVec2 at = f.ToIm({row.x + list.rowHeight * 0.3f, top - (list.rowHeight - size / f.pointsPerPixel.y) * 0.5f});
    f.draw->AddText(imgui_.regular(), size, at, IM_COL32_WHITE, shown.c_str(), shown.c_str() + shown.size());
  }
}

// Offers a click, in screen pixels with y upwards, to the lists painted by the last Draw. Returns
// true whenever a list was open, even if the click fell outside and only closed it, so the caller
// can tell that the click is used up.
bool UiRenderer::HandleDropdownClick(Vector2 screen) {
  bool taken = false;
  for (const OpenList& list : openLists_) {
    Dropdown* d = list.dropdown.get();
    if (!d || !d->isExpanded()) continue;
    taken = true;
    if (list.rows.Contains(screen)) {
      // Rows count from the top: with the top at 100 and rows of 30, a click at y 35 gives 65 /
      // 30, row 2. At the bottom edge of three rows the division gives 3, which the clamp brings
      // back to 2.
      const int row = static_cast<int>((list.rows.yMax() - screen.y) / list.rowHeight);
      d->SelectOption(std::clamp(row, 0, static_cast<int>(d->options.size()) - 1));
    } else {
      d->Hide();
    }
  }
  // The rectangles are stale once a list has handled the click; the next Draw gathers those still
  // open.
  if (taken) openLists_.clear();
  return taken;
}

}  // namespace hw::render

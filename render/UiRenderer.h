#pragma once
// Draws the World's interface with ImGui's draw lists, where the RectTransforms
// put each element: images (colour, sprite, fill amount), labels with their
// rich-text runs, the state tint of controls, slider fill and handle, toggle
// check, a focused field's caret and an open dropdown's list. It draws only;
// pointers reach the controls through the engine's EventSystem, the same way
// headless tests drive them. The open dropdown list is the one exception the
// engine leaves to the window: a click on it picks through SelectOption.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Rect.h"
#include "engine/ui/Dropdown.h"
#include "render/SceneObjects.h"
#include "render/TextLayout.h"
#include "render/TextureCache.h"

struct ImDrawList;

namespace hw {
class Canvas;
class Graphic;
class Image;
class InputField;
class Selectable;
class Slider;
class Text;
class Toggle;
}  // namespace hw

namespace hw::render {

class ImGuiLayer;

struct UiStats {
  int canvases = 0;
  int images = 0;
  int labels = 0;
};

class UiRenderer {
 public:
  UiRenderer(GlApi& gl, ImGuiLayer& imgui);

  /// Records the interface into the current ImGui frame (under ImGui's own windows).
  /// `width` x `height` is the drawable; `pointsPerPixel` turns pixels into ImGui's units.
  UiStats Draw(World& world, const SceneObjects& objects, int width, int height, Vector2 pointsPerPixel);
  /// A click at `screen` (pixels, lower-left origin) on or off an open dropdown
  /// list. True when the list took it (an option was picked or the list closed).
  bool HandleDropdownClick(Vector2 screen);

  /// Colour multiplier for a control's graphic in each state.
  static Color StateTint(SelectionState state);

 private:
  struct OpenList {
    Ref<Dropdown> dropdown;
    Rect rows;         ///< The whole list, in pixels.
    float rowHeight;
  };
  struct Frame;

  void DrawCanvas(Canvas& canvas, Frame& f);
  void DrawObject(GameObject& g, Frame& f);
  void DrawImage(const hw::Image& image, Frame& f);
  void DrawText(const hw::Text& text, Frame& f);
  void DrawSlider(const Slider& slider, Frame& f);
  void DrawToggle(const Toggle& toggle, Frame& f);
  void DrawCaret(const InputField& field, Frame& f);
  void DrawOpenList(const OpenList& list, Frame& f);
  Color Tinted(const Graphic& g, Frame& f) const;

  GlApi& gl_;
  ImGuiLayer& imgui_;
  TextureCache textures_;
  TextLayout layout_;
  std::vector<OpenList> openLists_;
  int framesSinceCollect_ = 0;
};

}  // namespace hw::render

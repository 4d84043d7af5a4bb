#pragma once
// The layout rectangle of an interface object, placed in its parent's rectangle
// by anchors, pivot, anchored position and size delta, as a canvas lays out
// its children. Everything is worked out on demand up the parent chain to the
// root Canvas, so it always reflects the current screen size and scale.
//
// Units: a rectangle's own space has its origin at its pivot and is in canvas
// units; a screen-space canvas maps canvas units to pixels by its scale factor.
// Each object's local scale (x, y) scales its rectangle about its pivot.
// Rotations of interface objects are not applied to layout.
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

namespace hw {

class Camera;
class Canvas;

class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;          ///< Pivot offset from the anchors' reference point.
  Vector2 sizeDelta{100.0f, 100.0f}; ///< Size beyond the distance between the anchors.

  /// This rectangle in its own space (origin at the pivot). A root screen-space canvas covers the screen.
  Rect rect() const;
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  /// Keeps the anchors and pivot, and gives the rectangle `size` along `axis`.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  /// Stretches over the whole parent.
  void Stretch();

  /// The nearest ancestor with a rectangle, or null.
  RectTransform* parentRect() const;
  /// The nearest Canvas on this object or above.
  Canvas* canvas() const;
  Canvas* rootCanvas() const;
  /// Under a canvas drawn in screen space (overlay or camera), so pixels are the world it lives in.
  bool inScreenSpace() const;

  /// A point of this rectangle's own space, in screen pixels.
  Vector2 LocalToScreen(Vector2 local) const;
  /// A screen pixel in this rectangle's own space; false when a zero scale makes that impossible or
  /// (world-space canvas) the pixel's ray misses the canvas. `eventCamera` sees a world-space canvas;
  /// without one its own camera or the main camera does.
  bool ScreenToLocal(Vector2 screen, Vector2& local, const Camera* eventCamera = nullptr) const;
  /// Lower-left, upper-left, upper-right, lower-right, in screen pixels.
  void GetScreenCorners(Vector2 corners[4]) const;
  Rect screenRect() const;
  /// The pivot in screen pixels.
  Vector2 screenPosition() const { return LocalToScreen({}); }
  /// Corners in world space: screen pixels (z = 0) under a screen-space canvas, else through the
  /// world-space canvas's transform.
  void GetWorldCorners(Vector3 corners[4]) const;
  /// The pivot in world space, in the same sense as GetWorldCorners.
  Vector3 position() const;
  /// Moves the rectangle (through its anchored position) so that its pivot lands on `p`, in the same sense
  /// as position(): screen pixels under a screen-space canvas. A root canvas does not move.
  void SetPosition(Vector3 p);

 public:
  /// A local-to-top mapping: per-axis scale, then offset.
  struct Affine {
    Vector2 scale{1.0f, 1.0f};
    Vector2 offset;
    Vector2 Apply(Vector2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
    Affine Then(const Affine& inner) const {
      return {{scale.x * inner.scale.x, scale.y * inner.scale.y}, Apply(inner.offset)};
    }
  };
  /// Where a rectangle lies: its own rectangle, and the map from its own space to the top space, which is
  /// screen pixels under a screen-space canvas (or no canvas) and the canvas plane under a world-space one.
  struct Layout {
    Rect rect;
    Affine toTop;
  };
  /// Worked out from the root down, once per ancestor.
  Layout ComputeLayout() const;
  /// This rectangle laid out in a parent's layout (a root canvas ignores the parent).
  Layout LayoutIn(const Layout& parent) const;
  /// As LayoutIn for a rectangle known not to be a root canvas.
  Layout LayoutChild(const Layout& parent) const;
  /// The layout of a root canvas's rectangle: covering a `screen` of pixels at `scale` pixels a
  /// unit (screen space), or its own size delta on the canvas plane (world space). For callers
  /// that know the canvas and its scale already; ComputeLayout finds them.
  Layout ScreenRootLayout(Vector2 screen, float scale) const;
  Layout WorldRootLayout() const;
  /// The screen rectangle of a layout in screen space.
  static Rect ScreenRectOf(const Layout& l);
  /// As SetPosition under a screen-space canvas, for a rectangle that is not a root canvas and whose
  /// parent rectangle's layout is `parent` (ComputeLayout of parentRect(), or the bare screen without
  /// one): a caller placing many siblings works the parent out once instead of once per sibling.
  void SetScreenPositionIn(const Layout& parent, Vector2 p);

 private:
  Layout RootLayout() const;
  Vector2 PivotInParent(const Rect& parentRect) const;
  Rect ParentRectOrScreen() const;
  Vector2 ScreenSize() const;
  bool IsScreenRoot() const;
};

}  // namespace hw

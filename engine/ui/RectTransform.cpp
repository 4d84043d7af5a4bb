/*
 * Works out where interface rectangles lie and converts points between their own space, the screen
 * and the world. ComputeLayout climbs to the root, then builds each level's rectangle and its
 * scale-and-offset map from its parent's. Nearly all queries start from that result; under a
 * world-space canvas they go on through the canvas's transform and, for pixels, a camera. The
 * setters run the same formulas backwards and change only the anchors, anchored position and size
 * delta. Nothing is cached, so each query walks the ancestors again.
 */
#include "engine/ui/RectTransform.h"

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace hw {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// Null for a nested canvas too, so that one is laid out as an ordinary child.
Canvas* RootCanvasOn(const GameObject* g) {
  Canvas* c = g->GetComponent<Canvas>();
  return c && c->isRootCanvas() ? c : nullptr;
}

// The plane of a world-space canvas, hit by a ray from a screen point.
bool HitCanvasPlane(const Transform& canvas, const Ray& ray, Vector3& hit) {
  const Vector3 normal = canvas.forward();
  // The ray meets the plane at t = dot(canvas - origin, normal) / dot(normal, direction): a plane
  // 10 units straight ahead gives 10 / 1. A denominator near zero means the ray runs along the
  // plane, and a negative t that the plane is behind the ray's origin.
  const float denom = Vector3::Dot(normal, ray.direction);
  if (std::fabs(denom) < 1e-6f) return false;
  const float t = Vector3::Dot(canvas.position() - ray.origin, normal) / denom;
  if (t < 0.0f) return false;
  hit = ray.GetPoint(t);
  return true;
}

// May be null when there is no main camera either; both callers check for that.
Camera* EventCamera(const Canvas& c) { return c.worldCamera ? c.worldCamera : Camera::main(c.world()); }
}  // namespace

// ------------------------------------------------------------ hierarchy

RectTransform* RectTransform::parentRect() const {
  // Ancestors without a rectangle are passed over, so a plain object in between adds nothing to
  // the layout.
  for (Transform* t = transform()->parent(); t; t = t->parent()) {
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return r;
  }
  return nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject()->GetComponentInParent<Canvas>(true); }

Canvas* RectTransform::rootCanvas() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas() : nullptr;
}

bool RectTransform::IsScreenRoot() const {
  const Canvas* c = RootCanvasOn(gameObject());
  return c && c->renderMode != RenderMode::WorldSpace;
}

bool RectTransform::inScreenSpace() const {
  const Canvas* root = rootCanvas();
  // No canvas counts as screen space, matching RootLayout, which then lays out on the bare screen.
  return !root || root->renderMode != RenderMode::WorldSpace;
}

Vector2 RectTransform::ScreenSize() const {
  const Screen& s = world().Local<Screen>();
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

// ------------------------------------------------------------ layout

RectTransform::Layout RectTransform::RootLayout() const {
  const Vector2 screen = ScreenSize();
  // IsScreenRoot has found the canvas on this object, so GetComponent cannot return null here.
  if (IsScreenRoot()) return ScreenRootLayout(screen, GetComponent<Canvas>()->scaleFactor());
  if (RootCanvasOn(gameObject())) return WorldRootLayout();
  // No canvas at all: laid out on the screen itself.
  return LayoutChild({{0.0f, 0.0f, screen.x, screen.y}, {}});
}

RectTransform::Layout RectTransform::ScreenRootLayout(Vector2 screen, float scale) const {
  // A screen-space root covers the screen, its units scaled to pixels about its pivot.
  const Vector2 size = screen / scale;
  // Example for 1920 pixels at scale 2 and pivot 0.5: the width is 960 units from -480, and the
  // offset is 960 pixels, so the left edge maps to -480 * 2 + 960 = 0.
  return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, {{scale, scale}, Mul(pivot, screen)}};
}

RectTransform::Layout RectTransform::WorldRootLayout() const {
  // A world-space root: its size is its size delta; its own space is the canvas plane.
  return {{-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y}, {}};
}

RectTransform::Layout RectTransform::LayoutIn(const Layout& parent) const {
  return RootCanvasOn(gameObject()) ? RootLayout() : LayoutChild(parent);
}

RectTransform::Layout RectTransform::LayoutChild(const Layout& parent) const {
  // Example: a parent 800 wide, anchors at 0.25 and 0.75 and a size delta of 20 give 400 + 20 =
  // 420.
  const Vector2 size = Mul(parent.rect.size(), anchorMax - anchorMin) + sizeDelta;
  const Vector3 s = transform()->localScale();
  const Affine local{{s.x, s.y}, PivotInParent(parent.rect)};
  // Then applies the local map first and the parent's after it: a pivot at 30 with scale 0.5, in a
  // parent of scale 2 and offset 100, gives scale 1 and offset 160.
  return {{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, parent.toTop.Then(local)};
}

RectTransform::Layout RectTransform::ComputeLayout() const {
  // A root canvas ends the climb even when it has a parent rectangle.
  if (const RectTransform* parent = parentRect(); parent && !RootCanvasOn(gameObject())) {
    return LayoutIn(parent->ComputeLayout());
  }
  return RootLayout();
}

Rect RectTransform::ScreenRectOf(const Layout& l) {
  // A negative scale swaps the corners, so they are sorted again: 0 to 100 at scale -1 and offset
  // 200 maps to 200 and 100, and comes out as 100 to 200.
  const Vector2 a = l.toTop.Apply(l.rect.min()), b = l.toTop.Apply(l.rect.max());
  return Rect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

Rect RectTransform::ParentRectOrScreen() const {
  if (RootCanvasOn(gameObject())) return {};  // a root's size is its size delta alone
  if (const RectTransform* p = parentRect()) return p->rect();
  const Vector2 s = ScreenSize();
  return {0.0f, 0.0f, s.x, s.y};
}

Rect RectTransform::rect() const { return ComputeLayout().rect; }

// The pivot picks a point between the two anchors, and the anchored position shifts it. In a
// parent from -400 to 400, anchors 0.25 and 0.75 lie at -200 and 200; pivot 0.5 gives 0, and an
// anchored position of 10 gives 10.
Vector2 RectTransform::PivotInParent(const Rect& parent) const {
  const Vector2 lo = parent.min() + Mul(parent.size(), anchorMin);
  const Vector2 hi = parent.min() + Mul(parent.size(), anchorMax);
  return lo + Mul(hi - lo, pivot) + anchoredPosition;
}

// Distance of the lower-left corner from the lower anchor: position 10, size delta 20 and pivot
// 0.5 give 0, and offsetMax gives 20.
Vector2 RectTransform::offsetMin() const { return anchoredPosition - Mul(sizeDelta, pivot); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition + Mul(sizeDelta, Vector2::one() - pivot); }

// Moves the lower-left corner and leaves the upper-right one. From position 10, size delta 20 and
// pivot 0.5, setting -10 gives d = -10, size delta 30 and position 5, so offsetMax is still 20.
void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 d = v - offsetMin();
  sizeDelta -= d;
  anchoredPosition += Mul(d, Vector2::one() - pivot);
}

// The mirror case: the pivot takes its own share of the change, which holds the lower-left corner
// still.
void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 d = v - offsetMax();
  sizeDelta += d;
  anchoredPosition += Mul(d, pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const Vector2 parent = ParentRectOrScreen().size();
  if (axis == Axis::Horizontal) sizeDelta.x = size - parent.x * (anchorMax.x - anchorMin.x);
  else sizeDelta.y = size - parent.y * (anchorMax.y - anchorMin.y);
}

void RectTransform::Stretch() {
  anchorMin = Vector2::zero();
  anchorMax = Vector2::one();
  sizeDelta = Vector2::zero();
  anchoredPosition = Vector2::zero();
}

// ------------------------------------------------------------ spaces

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
  const Vector2 top = ComputeLayout().toTop.Apply(local);
  const Canvas* root = rootCanvas();
  if (!root || root->renderMode != RenderMode::WorldSpace) return top;
  const Vector3 world = root->transform()->TransformPoint({top.x, top.y, 0.0f});
  const Camera* cam = EventCamera(*root);
  // Without a camera the world x and y stand in for pixels.
  if (!cam) return {world.x, world.y};
  const Vector3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y};
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local, const Camera* eventCamera) const {
  const Affine toTop = ComputeLayout().toTop;
  Vector2 top = screen;
  const Canvas* root = rootCanvas();
  if (root && root->renderMode == RenderMode::WorldSpace) {
    const Camera* cam = eventCamera ? eventCamera : EventCamera(*root);
    Vector3 hit;
    if (!cam || !HitCanvasPlane(*root->transform(), cam->ScreenPointToRay(screen), hit)) return false;
    const Vector3 p = root->transform()->InverseTransformPoint(hit);
    top = {p.x, p.y};
  }
  // The map is undone by division, so a zero scale has no answer; `local` is left unwritten on
  // each false return.
  if (toTop.scale.x == 0.0f || toTop.scale.y == 0.0f) return false;
  local = {(top.x - toTop.offset.x) / toTop.scale.x, (top.y - toTop.offset.y) / toTop.scale.y};
  return true;
}

void RectTransform::GetScreenCorners(Vector2 corners[4]) const {
  const Rect r = rect();
  corners[0] = LocalToScreen({r.xMin(), r.yMin()});
  corners[1] = LocalToScreen({r.xMin(), r.yMax()});
  corners[2] = LocalToScreen({r.xMax(), r.yMax()});
  corners[3] = LocalToScreen({r.xMax(), r.yMin()});
}

Rect RectTransform::screenRect() const {
  if (inScreenSpace()) return ScreenRectOf(ComputeLayout());
  Vector2 c[4];
  GetScreenCorners(c);
  // Seen through a camera the corners need not form an upright rectangle, so this is the box
  // around all four.
  Vector2 lo = c[0], hi = c[0];
  for (const Vector2& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  const Layout l = ComputeLayout();
  const Rect& r = l.rect;
  const Vector2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  const Canvas* root = rootCanvas();
  const bool worldSpace = root && root->renderMode == RenderMode::WorldSpace;
  for (int i = 0; i < 4; ++i) {
    const Vector2 top = l.toTop.Apply(local[i]);
    corners[i] = worldSpace ? root->transform()->TransformPoint({top.x, top.y, 0.0f}) : Vector3{top.x, top.y, 0.0f};
  }
}

Vector3 RectTransform::position() const {
  const Vector2 top = ComputeLayout().toTop.Apply({});
  const Canvas* root = rootCanvas();
  if (root && root->renderMode == RenderMode::WorldSpace) return root->transform()->TransformPoint({top.x, top.y, 0.0f});
  return {top.x, top.y, 0.0f};
}

void RectTransform::SetPosition(Vector3 p) {
  if (RootCanvasOn(gameObject())) return;
  const Canvas* root = rootCanvas();
  Vector2 target{p.x, p.y};
  if (root && root->renderMode == RenderMode::WorldSpace) {
    // Only x and y on the canvas plane are kept; depth off the plane is dropped.
    const Vector3 onPlane = root->transform()->InverseTransformPoint(p);
    target = {onPlane.x, onPlane.y};
  }
  const Vector2 delta = target - ComputeLayout().toTop.offset;
  const RectTransform* parent = parentRect();
  // The anchored position is in the parent's units, so the move is divided by the parent's scale:
  // 40 pixels at scale 2 add 20. The object's own scale plays no part, as it scales about the
  // pivot.
  const Vector2 parentScale = parent ? parent->ComputeLayout().toTop.scale : Vector2::one();
  if (parentScale.x == 0.0f || parentScale.y == 0.0f) return;
  anchoredPosition += Vector2{delta.x / parentScale.x, delta.y / parentScale.y};
}

// Measures the current pivot with LayoutChild from the given layout, so no ancestor is visited.
void RectTransform::SetScreenPositionIn(const Layout& parent, Vector2 p) {
  const Vector2 parentScale = parent.toTop.scale;
  if (parentScale.x == 0.0f || parentScale.y == 0.0f) return;
  const Vector2 delta = p - LayoutChild(parent).toTop.offset;
  anchoredPosition += Vector2{delta.x / parentScale.x, delta.y / parentScale.y};
}

}  // namespace hw

#include "engine/ui/RectTransform.h"

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace hw {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

Canvas* RootCanvasOn(const GameObject* g) {
  Canvas* c = g->GetComponent<Canvas>();
  return c && c->isRootCanvas() ? c : nullptr;
}

// The plane of a world-space canvas, hit by a ray from a screen point.
bool HitCanvasPlane(const Transform& canvas, const Ray& ray, Vector3& hit) {
  const Vector3 normal = canvas.forward();
  const float denom = Vector3::Dot(normal, ray.direction);
  if (std::fabs(denom) < 1e-6f) return false;
  const float t = Vector3::Dot(canvas.position() - ray.origin, normal) / denom;
  if (t < 0.0f) return false;
  hit = ray.GetPoint(t);
  return true;
}

Camera* EventCamera(const Canvas& c) { return c.worldCamera ? c.worldCamera : Camera::main(c.world()); }
}  // namespace

// ------------------------------------------------------------ hierarchy

RectTransform* RectTransform::parentRect() const {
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
  return !root || root->renderMode != RenderMode::WorldSpace;
}

Vector2 RectTransform::ScreenSize() const {
  const Screen& s = world().Local<Screen>();
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

// ------------------------------------------------------------ layout

Rect RectTransform::ParentRectOrScreen() const {
  if (const RectTransform* p = parentRect()) return p->rect();
  if (RootCanvasOn(gameObject())) return {};  // a world-space root: its size is its size delta
  const Vector2 s = ScreenSize();
  return {0.0f, 0.0f, s.x, s.y};
}

Rect RectTransform::rect() const {
  Vector2 size;
  if (IsScreenRoot()) {
    size = ScreenSize() / GetComponent<Canvas>()->scaleFactor();
  } else {
    const Rect parent = ParentRectOrScreen();
    size = Mul(parent.size(), anchorMax - anchorMin) + sizeDelta;
  }
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vector2 RectTransform::PivotInParent(const Rect& parent) const {
  const Vector2 lo = parent.min() + Mul(parent.size(), anchorMin);
  const Vector2 hi = parent.min() + Mul(parent.size(), anchorMax);
  return lo + Mul(hi - lo, pivot) + anchoredPosition;
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition - Mul(sizeDelta, pivot); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition + Mul(sizeDelta, Vector2::one() - pivot); }

void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 d = v - offsetMin();
  sizeDelta -= d;
  anchoredPosition += Mul(d, Vector2::one() - pivot);
}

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

RectTransform::Affine RectTransform::ToRootSpace() const {
  if (RootCanvasOn(gameObject())) return {};
  const Vector3 s = transform()->localScale();
  Affine local;
  local.scale = {s.x, s.y};
  const RectTransform* parent = parentRect();
  local.offset = PivotInParent(parent ? parent->rect() : ParentRectOrScreen());
  if (!parent) return local;
  const Affine up = parent->ToRootSpace();
  return {Mul(up.scale, local.scale), up.Apply(local.offset)};
}

RectTransform::Affine RectTransform::RootToScreen() const {
  const RectTransform* top = this;
  while (const RectTransform* p = top->parentRect()) top = p;
  const Canvas* c = RootCanvasOn(top->gameObject());
  if (!c) return {};  // no canvas: the top rectangle was laid out on the screen itself
  const float s = c->scaleFactor();
  return {{s, s}, Mul(top->pivot, ScreenSize())};
}

Vector2 RectTransform::LocalToScreen(Vector2 local) const {
  const Vector2 top = ToRootSpace().Apply(local);
  const Canvas* root = rootCanvas();
  if (root && root->renderMode == RenderMode::WorldSpace) {
    const Vector3 world = root->transform()->TransformPoint({top.x, top.y, 0.0f});
    const Camera* cam = EventCamera(*root);
    if (!cam) return {world.x, world.y};
    const Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  return RootToScreen().Apply(top);
}

bool RectTransform::ScreenToLocal(Vector2 screen, Vector2& local, const Camera* eventCamera) const {
  const Affine toRoot = ToRootSpace();
  Vector2 top;
  const Canvas* root = rootCanvas();
  if (root && root->renderMode == RenderMode::WorldSpace) {
    const Camera* cam = eventCamera ? eventCamera : EventCamera(*root);
    Vector3 hit;
    if (!cam || !HitCanvasPlane(*root->transform(), cam->ScreenPointToRay(screen), hit)) return false;
    const Vector3 p = root->transform()->InverseTransformPoint(hit);
    top = {p.x, p.y};
  } else {
    const Affine toScreen = RootToScreen();
    if (toScreen.scale.x == 0.0f || toScreen.scale.y == 0.0f) return false;
    top = {(screen.x - toScreen.offset.x) / toScreen.scale.x, (screen.y - toScreen.offset.y) / toScreen.scale.y};
  }
  if (toRoot.scale.x == 0.0f || toRoot.scale.y == 0.0f) return false;
  local = {(top.x - toRoot.offset.x) / toRoot.scale.x, (top.y - toRoot.offset.y) / toRoot.scale.y};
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
  Vector2 c[4];
  GetScreenCorners(c);
  Vector2 lo = c[0], hi = c[0];
  for (const Vector2& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  const Rect r = rect();
  const Vector2 local[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  const Canvas* root = rootCanvas();
  const bool worldSpace = root && root->renderMode == RenderMode::WorldSpace;
  const Affine toRoot = ToRootSpace();
  for (int i = 0; i < 4; ++i) {
    if (worldSpace) {
      const Vector2 top = toRoot.Apply(local[i]);
      corners[i] = root->transform()->TransformPoint({top.x, top.y, 0.0f});
    } else {
      const Vector2 s = LocalToScreen(local[i]);
      corners[i] = {s.x, s.y, 0.0f};
    }
  }
}

Vector3 RectTransform::position() const {
  const Canvas* root = rootCanvas();
  if (root && root->renderMode == RenderMode::WorldSpace) {
    const Vector2 top = ToRootSpace().Apply({});
    return root->transform()->TransformPoint({top.x, top.y, 0.0f});
  }
  const Vector2 s = screenPosition();
  return {s.x, s.y, 0.0f};
}

}  // namespace hw

/*
 * Turns raw device state into a snapshot that stays fixed for a frame. Devices write the raw
 * fields, and BeginFrame copies them into the fields that the key, pointer and touch queries read.
 * Comparing the new key snapshot with the previous one gives the down and up edges. Virtual axes
 * are the exception: they are read directly, so a change shows at once.
 */
#include "engine/input/Input.h"

#include <algorithm>

#include "engine/math/Mathf.h"

namespace hw {

namespace {
// Keys move a smoothed axis at this many units a second, and fall back as fast.
constexpr float kAxisSensitivity = 3.0f;
constexpr float kAxisGravity = 3.0f;
constexpr float kMouseSensitivity = 0.1f;

float SmoothTowards(float current, float raw, float dt) {
  if (raw != 0.0f) {
    // Reversing direction snaps through zero first.
    if (raw * current < 0.0f) current = 0.0f;
    return Mathf::MoveTowards(current, raw, kAxisSensitivity * dt);
  }
  return Mathf::MoveTowards(current, 0.0f, kAxisGravity * dt);
}
}  // namespace

Input::Input() = default;

// Two keys for the same side count once, and opposite sides cancel to 0. It reads the latched
// keys, not the raw ones.
float Input::KeyAxis(KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) const {
  float v = 0.0f;
  if (GetKey(pos1) || GetKey(pos2)) v += 1.0f;
  if (GetKey(neg1) || GetKey(neg2)) v -= 1.0f;
  return v;
}

float Input::GetAxisRaw(const std::string& name) const {
  float v = 0.0f;
  if (name == "Horizontal") v = KeyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
  else if (name == "Vertical") v = KeyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
  else if (name == "Mouse X") v = mouseDelta_.x * kMouseSensitivity;
  else if (name == "Mouse Y") v = mouseDelta_.y * kMouseSensitivity;
  else if (name == "Mouse ScrollWheel") v = scroll_.y * kMouseSensitivity;
  auto it = virtualAxes_.find(name);
  if (it != virtualAxes_.end()) v += it->second;
  // Only the two key axes are clamped, after the virtual value is added; mouse axes may exceed 1.
  if (name == "Horizontal" || name == "Vertical") v = Mathf::Clamp(v, -1.0f, 1.0f);
  return v;
}

float Input::GetAxis(const std::string& name) const {
  float v;
  if (name == "Horizontal") v = smoothH_;
  else if (name == "Vertical") v = smoothV_;
  else return GetAxisRaw(name);
  auto it = virtualAxes_.find(name);
  if (it != virtualAxes_.end()) v += it->second;
  return Mathf::Clamp(v, -1.0f, 1.0f);
}

KeyCode Input::ButtonKey(const std::string& name) const {
  if (name == "Fire1") return KeyCode::Mouse0;
  if (name == "Fire2") return KeyCode::Mouse1;
  if (name == "Fire3") return KeyCode::Mouse2;
  if (name == "Jump") return KeyCode::Space;
  if (name == "Submit") return KeyCode::Return;
  if (name == "Cancel") return KeyCode::Escape;
  return KeyCode::None;
}

bool Input::GetButton(const std::string& name) const {
  const KeyCode k = ButtonKey(name);
  // None is a real slot in the key array, so an unknown name is turned away before the lookup.
  return k != KeyCode::None && GetKey(k);
}
bool Input::GetButtonDown(const std::string& name) const {
  const KeyCode k = ButtonKey(name);
  return k != KeyCode::None && GetKeyDown(k);
}
bool Input::GetButtonUp(const std::string& name) const {
  const KeyCode k = ButtonKey(name);
  return k != KeyCode::None && GetKeyUp(k);
}

bool Input::anyKey() const {
  // Starts at 1 to leave out the slot of KeyCode::None.
  return std::any_of(held_.begin() + 1, held_.end(), [](bool b) { return b; });
}

void Input::TouchDown(int fingerId, Vector2 position) {
  for (auto& t : rawTouches_) {
    // Reusing the finger's entry keeps one entry per finger, which the matching in BeginFrame
    // relies on.
    if (t.fingerId == fingerId) { t.position = position; t.down = true; return; }
  }
  rawTouches_.push_back({fingerId, position, true});
}

void Input::TouchUp(int fingerId) {
  // The entry stays in the list so that the next BeginFrame can report the finger as Ended before
  // removing it.
  for (auto& t : rawTouches_) if (t.fingerId == fingerId) t.down = false;
}

void Input::ReleaseAll() {
  // Only raw state is cleared, so keys that were held still give their GetKeyUp edge after the
  // next BeginFrame.
  rawHeld_.fill(false);
  for (auto& t : rawTouches_) t.down = false;
  virtualAxes_.clear();
}

void Input::BeginFrame(float dt) {
  // The old snapshot must be saved before it is overwritten, or the down and up edges would be
  // lost.
  prevHeld_ = held_;
  held_ = rawHeld_;
  mousePos_ = rawMousePos_;
  mouseDelta_ = rawMouseDelta_;
  // Motion and scroll add up between frames, so they restart at zero once latched; the pointer
  // position simply persists.
  rawMouseDelta_ = {};
  scroll_ = rawScroll_;
  rawScroll_ = {};
  // Must follow the latching of held_, because KeyAxis reads it.
  smoothH_ = SmoothTowards(smoothH_, KeyAxis(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow), dt);
  smoothV_ = SmoothTowards(smoothV_, KeyAxis(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow), dt);

  // Touches: a finger seen for the first time has begun; a lifted one ends this
  // frame and is gone the next.
  std::vector<Touch> next;
  for (auto& raw : rawTouches_) {
    const Touch* prev = nullptr;
    for (auto& t : touches_) if (t.fingerId == raw.fingerId) prev = &t;
    Touch t;
    t.fingerId = raw.fingerId;
    t.position = raw.position;
    // A finger whose last touch has ended counts as new, so the same id can begin again.
    if (!prev || prev->phase == TouchPhase::Ended || prev->phase == TouchPhase::Canceled) {
      if (!raw.down) continue;
      t.phase = TouchPhase::Began;
    } else if (!raw.down) {
      t.phase = TouchPhase::Ended;
      t.deltaPosition = raw.position - prev->position;
    } else {
      t.deltaPosition = raw.position - prev->position;
      t.phase = t.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    next.push_back(t);
  }
  // Lifted fingers go only after the loop has reported them, and touches_ is replaced last because
  // `prev` points into it.
  rawTouches_.erase(std::remove_if(rawTouches_.begin(), rawTouches_.end(), [](const RawTouch& r) { return !r.down; }),
                    rawTouches_.end());
  touches_ = std::move(next);
}

}  // namespace hw

#pragma once
// The input state one World reads during a frame. Devices (the window, a test,
// a bot driver) write raw state at any time; the World latches it at the start
// of each frame so that "pressed this frame" and "released this frame" hold for
// exactly one frame.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace hw {

enum class KeyCode {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Mouse0, Mouse1, Mouse2,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

enum class CursorLockMode { None, Locked, Confined };

class Input {
 public:
  Input();

  // ---- What game code reads ----
  /// "Horizontal", "Vertical": keys (A/D, W/S, arrows) smoothed towards -1..1, plus
  /// any virtual value a device set. "Mouse X", "Mouse Y": this frame's pointer
  /// motion times 0.1. Unknown names read 0.
  float GetAxis(const std::string& name) const;
  /// As GetAxis without the smoothing: -1, 0 or 1 from keys.
  float GetAxisRaw(const std::string& name) const;
  bool GetKey(KeyCode k) const { return held_[Index(k)]; }
  bool GetKeyDown(KeyCode k) const { return held_[Index(k)] && !prevHeld_[Index(k)]; }
  bool GetKeyUp(KeyCode k) const { return !held_[Index(k)] && prevHeld_[Index(k)]; }
  /// Buttons by name: "Fire1" (left mouse), "Fire2" (right mouse), "Jump" (space).
  bool GetButton(const std::string& name) const;
  bool GetButtonDown(const std::string& name) const;
  bool GetButtonUp(const std::string& name) const;
  bool GetMouseButton(int button) const { return GetKey(MouseKey(button)); }
  bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
  bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }
  bool anyKey() const;
  Vector3 mousePosition() const { return {mousePos_.x, mousePos_.y, 0.0f}; }
  Vector2 mouseScrollDelta() const { return scroll_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  Touch GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  bool touchSupported = true;

  CursorLockMode cursorLockState = CursorLockMode::None;
  bool cursorVisible = true;

  // ---- What devices write ----
  void SetKey(KeyCode k, bool held) { rawHeld_[Index(k)] = held; }
  void SetMouseButton(int button, bool held) { SetKey(MouseKey(button), held); }
  void SetMousePosition(Vector2 p) { rawMousePos_ = p; }
  void AddMouseDelta(Vector2 d) { rawMouseDelta_ += d; }
  void AddScroll(Vector2 d) { rawScroll_ += d; }
  /// A value added to an axis while set, as a stick would give (clamped to -1..1 for
  /// "Horizontal" and "Vertical"). Clear with ClearVirtualAxis.
  void SetVirtualAxis(const std::string& name, float value) { virtualAxes_[name] = value; }
  void ClearVirtualAxis(const std::string& name) { virtualAxes_.erase(name); }
  /// A finger down at `position` (moved if already down); TouchUp lifts it.
  void TouchDown(int fingerId, Vector2 position);
  void TouchUp(int fingerId);
  /// Releases every key, button and touch, e.g. when the window loses focus.
  void ReleaseAll();

  /// Latches the raw state into this frame's state. Called by the World.
  void BeginFrame(float unscaledDeltaTime);

  static KeyCode MouseKey(int button) {
    return button == 0 ? KeyCode::Mouse0 : button == 1 ? KeyCode::Mouse1 : KeyCode::Mouse2;
  }

 private:
  static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
  float KeyAxis(KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) const;
  KeyCode ButtonKey(const std::string& name) const;

  static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
  std::array<bool, kKeys> rawHeld_{}, held_{}, prevHeld_{};
  Vector2 rawMousePos_, mousePos_, rawMouseDelta_, mouseDelta_, rawScroll_, scroll_;
  std::map<std::string, float> virtualAxes_;
  float smoothH_ = 0.0f, smoothV_ = 0.0f;

  struct RawTouch { int fingerId; Vector2 position; bool down; };
  std::vector<RawTouch> rawTouches_;
  std::vector<Touch> touches_;
};

}  // namespace hw

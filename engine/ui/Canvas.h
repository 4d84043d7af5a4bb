#pragma once
// The root of a piece of interface: how it is drawn (over the screen, in front
// of a camera, or in the world), its sorting order against other canvases, and
// the scale from canvas units to pixels (a CanvasScaler on the same object sets
// it from the screen size).
#include "engine/core/Component.h"

namespace hw {

class Camera;
class World;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Camera* worldCamera = nullptr;  ///< For camera and world-space canvases.
  float planeDistance = 100.0f;
  int sortingOrder = 0;           ///< Higher draws on top.
  /// A nested canvas with this draws by its own sortingOrder instead of its parent's.
  bool overrideSorting = false;

  /// Canvas units to pixels: the CanvasScaler's when there is one, else the one set here.
  float scaleFactor() const;
  /// The factor SetScaleFactor gave, which a root canvas uses without an enabled CanvasScaler.
  float assignedScaleFactor() const { return scaleFactor_; }
  /// [Limit: > 0] ignored otherwise.
  void SetScaleFactor(float f);
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  /// The sorting order it draws by: its own when root or overriding, else its parent canvas's.
  int renderOrder() const;

  /// Layout is worked out whenever it is read, so there is nothing to bring up to date; kept for callers that
  /// force a layout pass before reading positions.
  static void ForceUpdateCanvases(World&) {}

  void Awake() override;
  void OnDestroy() override;

 private:
  float scaleFactor_ = 1.0f;
};

}  // namespace hw

#pragma once
// The game in a window: draws a World's scene through its main camera and its
// interface on top, and feeds the window's keyboard and mouse into the World's
// input. It only reads the World's objects; stepping is the caller's (FrameLoop).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "render/CameraView.h"
#include "render/Picture.h"
#include "render/InputMapper.h"
#include "render/PauseMenu.h"
#include "render/SceneRenderer.h"
#include "render/Window.h"

namespace hw::render {

class ImGuiLayer;
class SceneRenderer;
class UiRenderer;
class WireRenderer;
struct DebugLine;

struct GameViewSettings {
  WindowSettings window;
  ControlScheme scheme = ControlScheme::Desktop;
};

struct FrameStats {
  int objects = 0;    ///< Scene objects drawn.
  int drawCalls = 0;  ///< Instanced scene draws.
  int uiImages = 0;   ///< Interface images drawn.
  int uiLabels = 0;   ///< Interface labels drawn.
  int shadowCasters = 0;  ///< Instances drawn into the shadow map.
};

class GameView {
 public:
  /// Null with the reason in `error` when no window or GL context can be had.
  static std::unique_ptr<GameView> Open(const GameViewSettings& settings, std::string& error);
  ~GameView();
  GameView(const GameView&) = delete;
  GameView& operator=(const GameView&) = delete;

  /// Takes the window's pending events into `world`'s input; handles the pause
  /// menu (Escape), the debug overlay (F3), resizes (the World's Screen follows),
  /// focus and the close button.
  void PollEvents(World& world);
  /// The player closed the window or chose Quit.
  bool closeRequested() const { return closeRequested_; }
  /// Draws `world` into the back buffer: scene, interface, then the pause menu.
  FrameStats Draw(World& world);
  /// The frame the last Draw produced; call before Present.
  Picture Capture();
  void Present();
  /// Waits until the GPU has drawn everything asked of it (for timing).
  void Finish();

  int width() const;
  int height() const;
  bool offscreen() const;
  /// GL version, renderer and video driver.
  std::string Describe();
  /// Problems that do not stop the window (a missing font), for the log.
  const std::string& warnings() const { return warnings_; }

  /// Where the last Draw looked from.
  const CameraView& lastView() const { return lastView_; }
  InputMapper& inputMapper() { return mapper_; }
  PauseMenu& pauseMenu() { return menu_; }
  bool showDebugShapes = false;  ///< F3: navigation mesh and colliders as wireframe.
  /// The pause menu offers "В меню" while this says the World can go back to the game's menu
  /// (inside a match), and picking it calls leaveMatch. Either empty: not offered.
  std::function<bool(World&)> canLeaveMatch;
  std::function<void(World&)> leaveMatch;
  /// Shadows and resolution, as the graphics settings choose; read at every Draw.
  RenderQuality quality;

 private:
  GameView() = default;
  bool Init(const GameViewSettings& settings, std::string& error);
  PointerSpace Pointer() const;
  /// The World's Screen follows the window's drawable size (cameras read it).
  void UpdateScreen(World& world);
  void HandleEvent(const SDL_Event& e, World& world);
  /// Binds the target the scene is drawn into at `quality.resolutionScale`; false: the window itself.
  bool BeginScaledScene(int& width, int& height);
  void EndScaledScene(int width, int height);
  bool HandleMenuEvent(const SDL_Event& e, World& world);

  std::unique_ptr<Window> window_;
  std::unique_ptr<ImGuiLayer> imgui_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<WireRenderer> wires_;
  std::vector<DebugLine> debugLines_;
  std::unique_ptr<DrawList> drawList_;
  CameraView lastView_;
  InputMapper mapper_;
  PauseMenu menu_;
  bool closeRequested_ = false;
  Vector2 pointerPoints_{-1.0f, -1.0f};  ///< Where the window's events last put the mouse.
  std::string warnings_;
  GLuint sceneFramebuffer_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int sceneWidth_ = 0, sceneHeight_ = 0;
};

}  // namespace hw::render

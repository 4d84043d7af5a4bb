#pragma once
// One Dear ImGui context per window, with the SDL2 and OpenGL3 backends and a
// font that has Cyrillic glyphs (the game's texts are Russian). ImGui keeps a
// "current context"; every entry point here makes this one current first, so
// several windows can share a process.
#include <SDL.h>

#include <string>

struct ImGuiContext;
struct ImFont;

namespace hw::render {

class Window;

struct PointerPoint {
  float x = -1.0f, y = -1.0f;  ///< Negative: no pointer seen yet.
};

class ImGuiLayer {
 public:
  explicit ImGuiLayer(Window& window) : window_(window) {}
  ~ImGuiLayer();
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  /// Creates the context and backends. `warning` names a missing font (ImGui's own is used then).
  bool Init(std::string& error, std::string& warning);
  /// Passes an event to ImGui's widgets (the pause menu).
  void ProcessEvent(const SDL_Event& e);
  /// The pointer is over one of ImGui's windows, as of the last frame.
  bool WantsPointer() const;
  /// Starts a frame that lasts `deltaSeconds` of real time, with the pointer at
  /// `pointer` (window points, top-left origin) as the window's events last placed it.
  void BeginFrame(float deltaSeconds, PointerPoint pointer);
  /// Renders everything recorded since BeginFrame into the current framebuffer.
  void EndFrame();
  void MakeCurrent() const;

  ImFont* regular() const { return regular_; }
  ImFont* bold() const { return bold_; }  ///< Null: draw bold as a doubled regular.
  /// Pixel size the fonts were rasterised at; other sizes scale from it.
  static constexpr float kFontSize = 32.0f;

 private:
  void LoadFonts(std::string& warning);

  Window& window_;
  ImGuiContext* context_ = nullptr;
  bool sdlBackend_ = false;
  bool glBackend_ = false;
  ImFont* regular_ = nullptr;
  ImFont* bold_ = nullptr;
};

}  // namespace hw::render

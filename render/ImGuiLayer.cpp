/*
 * Runs one ImGui context from creation to shutdown and wraps each frame. Init creates the context,
 * loads fonts, then starts the SDL and OpenGL backends; the destructor undoes as much of that as
 * succeeded. Between BeginFrame and EndFrame other code records widgets, and EndFrame renders them
 * into whichever framebuffer is bound.
 */
#include "render/ImGuiLayer.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <filesystem>

#include "render/Window.h"

namespace hw::render {

namespace {

const char* const kRegularFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};
const char* const kBoldFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
};

// Returns the first path that exists, so the array order is the order of preference, or null. The
// error_code overload makes a failed check count as absent instead of throwing.
template <size_t N>
const char* FirstExisting(const char* const (&paths)[N]) {
  for (const char* p : paths) {
    std::error_code ec;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return nullptr;
}

}  // namespace

// The flags record which backends started, so an Init that failed halfway shuts down only those.
// Backends go before the context that holds their state.
ImGuiLayer::~ImGuiLayer() {
  if (!context_) return;
  MakeCurrent();
  if (glBackend_) ImGui_ImplOpenGL3_Shutdown();
  if (sdlBackend_) ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context_);
}

void ImGuiLayer::MakeCurrent() const { ImGui::SetCurrentContext(context_); }

bool ImGuiLayer::Init(std::string& error, std::string& warning) {
  context_ = ImGui::CreateContext();
  MakeCurrent();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // No imgui.ini dropped in the working folder.
  io.LogFilename = nullptr;
  ImGui::StyleColorsDark();
  LoadFonts(warning);
  sdlBackend_ = ImGui_ImplSDL2_InitForOpenGL(window_.sdl(), window_.context());
  if (!sdlBackend_) {
    error = "ImGui could not attach to the SDL window";
    return false;
  }
  glBackend_ = ImGui_ImplOpenGL3_Init("#version 330 core");
  if (!glBackend_) {
    error = "ImGui could not start its OpenGL 3 renderer";
    return false;
  }
  return true;
}

void ImGuiLayer::LoadFonts(std::string& warning) {
  ImGuiIO& io = ImGui::GetIO();
  const ImWchar* ranges = io.Fonts->GetGlyphRangesCyrillic();
  if (const char* path = FirstExisting(kRegularFonts)) regular_ = io.Fonts->AddFontFromFileTTF(path, kFontSize, nullptr, ranges);
  if (const char* path = FirstExisting(kBoldFonts)) bold_ = io.Fonts->AddFontFromFileTTF(path, kFontSize, nullptr, ranges);
  // Only the regular font is essential. Without it a bold one that did load is dropped too, so
  // both weights come from ImGui's built-in font.
  if (!regular_) {
    warning = "no font with Cyrillic letters found (install fonts-dejavu-core); Russian text shows as '?'";
    ImFontConfig config;
    config.SizePixels = kFontSize;
    regular_ = io.Fonts->AddFontDefault(&config);
    bold_ = nullptr;
  }
  io.FontDefault = regular_;
}

void ImGuiLayer::ProcessEvent(const SDL_Event& e) {
  MakeCurrent();
  ImGui_ImplSDL2_ProcessEvent(&e);
}

bool ImGuiLayer::WantsPointer() const {
  MakeCurrent();
  return ImGui::GetIO().WantCaptureMouse;
}

// The delta time and mouse position are set after the backends' NewFrame, which writes its own
// values, and before ImGui::NewFrame, which consumes them. A delta of zero or less becomes 1/60 s
// because ImGui requires a positive one.
void ImGuiLayer::BeginFrame(float deltaSeconds, PointerPoint pointer) {
  MakeCurrent();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // The backend times frames with its own clock; the World's real time is the one that counts.
  io.DeltaTime = deltaSeconds > 0.0f ? deltaSeconds : 1.0f / 60.0f;
  // The backend asks SDL where the mouse is only while the window has the
  // keyboard focus (never, offscreen); the events say it in every case.
  if (pointer.x >= 0.0f && pointer.y >= 0.0f) io.MousePos = {pointer.x, pointer.y};
  ImGui::NewFrame();
}

void ImGuiLayer::EndFrame() {
  MakeCurrent();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace hw::render

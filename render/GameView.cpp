/*
 * Turns SDL events into World input and a World into a finished frame in the window's back buffer.
 * Both PollEvents and Draw first make this window's GL context current and bring the World's
 * Screen to the window's pixel size, so cameras see the right resolution whichever runs first.
 * Draw renders the scene, optionally into a smaller offscreen target that is stretched back, then
 * adds wireframes, interface and pause menu at full resolution. Capture reads that back buffer, so
 * it belongs between Draw and Present. The pause menu links the two halves: while open it filters
 * events, and Draw acts on its choice.
 */
#include "render/GameView.h"

#include <imgui.h>

#include <algorithm>

#include "engine/camera/Screen.h"
#include "engine/ui/EventSystem.h"
#include "render/CameraView.h"
#include "render/DrawList.h"
#include "render/ImGuiLayer.h"
#include "render/LookEffects.h"
#include "render/SceneRenderer.h"
#include "render/UiRenderer.h"
#include "render/WireRenderer.h"

namespace hw::render {

std::unique_ptr<GameView> GameView::Open(const GameViewSettings& settings, std::string& error) {
  std::unique_ptr<GameView> view(new GameView());
  if (!view->Init(settings, error)) return nullptr;
  return view;
}

GameView::~GameView() {
  // Deletes act on whichever context is current, which could be another window's. The null check
  // covers a view whose Init failed before it had a window.
  if (window_) window_->MakeCurrent();
  if (window_ && sceneFramebuffer_) {
    GlApi& gl = window_->gl();
    gl.DeleteFramebuffers(1, &sceneFramebuffer_);
    GLuint buffers[2] = {sceneColor_, sceneDepth_};
    gl.DeleteRenderbuffers(2, buffers);
  }
  // GL objects go before the context that owns them.
  ui_.reset();
  // The interface renderer was built on a reference to the ImGui layer, so it has gone before that
  // layer does.
  wires_.reset();
  scene_.reset();
  imgui_.reset();
}

// The order follows the dependencies: the renderers need the window's GL table, and the interface
// needs the ImGui layer. On failure Open drops the half-built view, so the destructor must cope
// with members still null.
bool GameView::Init(const GameViewSettings& settings, std::string& error) {
  window_ = Window::Open(settings.window, error);
  if (!window_) return false;
  mapper_.scheme = settings.scheme;
  scene_ = std::make_unique<SceneRenderer>(window_->gl());
  if (!scene_->Init(error)) return false;
  wires_ = std::make_unique<WireRenderer>(window_->gl());
  if (!wires_->Init(error)) return false;
  drawList_ = std::make_unique<DrawList>();
  imgui_ = std::make_unique<ImGuiLayer>(*window_);
  if (!imgui_->Init(error, warnings_)) return false;
  ui_ = std::make_unique<UiRenderer>(window_->gl(), *imgui_);
  return true;
}

int GameView::width() const { return window_->width(); }
int GameView::height() const { return window_->height(); }
bool GameView::offscreen() const { return window_->offscreen(); }
std::string GameView::Describe() { return window_->Describe(); }

// Gives the ratio of drawable pixels to window points, which differ on high-density displays: 1280
// points over 2560 pixels gives a scale of 2. A window reporting zero points gets 1 instead of a
// division by zero.
PointerSpace GameView::Pointer() const {
  int pointsW = 0, pointsH = 0;
  SDL_GetWindowSize(window_->sdl(), &pointsW, &pointsH);
  PointerSpace space;
  space.scaleX = pointsW > 0 ? static_cast<float>(window_->width()) / static_cast<float>(pointsW) : 1.0f;
  space.scaleY = pointsH > 0 ? static_cast<float>(window_->height()) / static_cast<float>(pointsH) : 1.0f;
  space.widthPixels = window_->width();
  space.heightPixels = window_->height();
  return space;
}

void GameView::PollEvents(World& world) {
  window_->MakeCurrent();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e, world);
  // Runs once the queue is empty, so it works from the state after all of this poll's events.
  mapper_.SyncCursor(world.input(), Pointer());
  UpdateScreen(world);
}

void GameView::UpdateScreen(World& world) {
  Screen& screen = world.Local<Screen>();
  if (screen.width != window_->width() || screen.height != window_->height()) {
    screen.SetResolution(window_->width(), window_->height(), screen.fullScreen);
  }
}

// An event passes through the stages in order, and an early return hides it from the later ones:
// ImGui, open menu, text, dropdown, shortcuts, then the game's mapper.
void GameView::HandleEvent(const SDL_Event& e, World& world) {
  Input& input = world.input();
  if (e.type == SDL_QUIT) {
    closeRequested_ = true;
    return;
  }
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
    closeRequested_ = true;
    return;
  }
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_->RefreshSize();
  if (e.type == SDL_MOUSEMOTION) pointerPoints_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    pointerPoints_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
  }
  imgui_->ProcessEvent(e);
  // Must come before the Escape shortcut below: the Escape that closes the menu is consumed here,
  // otherwise the same key press would open it again.
  if (menu_.isOpen() && HandleMenuEvent(e, world)) return;
  if (e.type == SDL_TEXTINPUT) {
    // Typed characters go to the focused field through the World's EventSystem, if it has one.
    if (auto* events = world.TryLocal<EventSystem>()) events->SubmitText(e.text.text);
    return;
  }
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
    if (ui_->HandleDropdownClick(InputMapper::ToEngine(e.button.x, e.button.y, Pointer()))) return;
  }
  // Key repeats are skipped so that holding F3 does not flip the overlay back and forth. There is
  // no return, so these presses go on to the mapper as well.
  if (e.type == SDL_KEYDOWN && !e.key.repeat) {
    if (e.key.keysym.scancode == SDL_SCANCODE_F3) showDebugShapes = !showDebugShapes;
    if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) menu_.Open(input);
  }
  mapper_.Handle(e, input, Pointer());
}

// Returns true when the menu has used the event and the game must not see it.
bool GameView::HandleMenuEvent(const SDL_Event& e, World& world) {
  if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
    menu_.Resume(world.input());
    return true;
  }
  // The menu's own keys: the highlight up and down, Return to press it. Their presses do not
  // reach the game; letting go does, as for the mouse, so no key stays held behind the menu.
  if (e.type == SDL_KEYDOWN) {
    const SDL_Scancode sc = e.key.keysym.scancode;
    if (sc == SDL_SCANCODE_UP || sc == SDL_SCANCODE_DOWN || sc == SDL_SCANCODE_TAB) {
      const bool back = sc == SDL_SCANCODE_UP || (sc == SDL_SCANCODE_TAB && (SDL_GetModState() & KMOD_SHIFT));
      menu_.MoveSelection(back ? -1 : 1);
      return true;
    }
    if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) {
      // Repeats are swallowed without pressing again, so a held Return activates an entry once.
      if (!e.key.repeat) menu_.PressSelection();
      return true;
    }
  }
  // Presses and moves over the menu are its own; letting go always reaches the
  // game too, so nothing stays held behind the menu.
  const bool pointer = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL;
  return pointer && imgui_->WantsPointer();
}

FrameStats GameView::Draw(World& world) {
  window_->MakeCurrent();
  FrameStats stats;
  UpdateScreen(world);
  const SceneObjects objects = SceneObjects::Of(world);
  std::vector<CameraView> views = CameraView::ForCameras(objects.cameras);
  if (views.empty()) {
    // No camera: frame everything, so a scene built in code still shows.
    drawList_->Build(objects);
    views.push_back(CameraView::Framing(*drawList_, Aspect(window_->width(), window_->height())));
  }
  scene_->quality = quality;
  int sceneWidth = window_->width(), sceneHeight = window_->height();
  // The sizes are passed by reference: on true they hold the scaled target's size, on false the
  // window's, which makes both ratios below 1.
  const bool scaled = BeginScaledScene(sceneWidth, sceneHeight);
  const float sx = static_cast<float>(sceneWidth) / static_cast<float>(std::max(window_->width(), 1));
  const float sy = static_cast<float>(sceneHeight) / static_cast<float>(std::max(window_->height(), 1));
  scene_->ClearAll(views.front().background, sceneWidth, sceneHeight);
  for (const CameraView& view : views) {
    // The list is rebuilt for each view because the culling mask can differ between cameras.
    drawList_->Build(objects, view.cullingMask);
    drawList_->AddEffects(objects, view.view, view.cullingMask);
    ApplyLookEffects(*drawList_, objects.looks, world.time().timeAsDouble);
    // Only the copy is scaled. The original keeps window pixels for the wireframes and lastView_,
    // which are used at full resolution. At half scale a viewport 640 wide starting at x 640
    // becomes 320 wide starting at 320.
    CameraView target = view;
    if (scaled) {
      target.viewportX = static_cast<int>(static_cast<float>(view.viewportX) * sx);
      target.viewportY = static_cast<int>(static_cast<float>(view.viewportY) * sy);
      target.viewportWidth = static_cast<int>(static_cast<float>(view.viewportWidth) * sx);
      target.viewportHeight = static_cast<int>(static_cast<float>(view.viewportHeight) * sy);
    }
    const SceneStats scene = scene_->Draw(*drawList_, target, sceneWidth, sceneHeight);
    // Totals run over all views, so an object drawn by two cameras counts twice.
    stats.objects += scene.objects;
    stats.drawCalls += scene.drawCalls;
    stats.shadowCasters += scene.shadowCasters;
  }
  // Stretching comes before the wireframes and interface, which would otherwise be covered by the
  // blit.
  if (scaled) EndScaledScene(sceneWidth, sceneHeight);
  const CameraView& view = views.back();
  lastView_ = view;
  if (showDebugShapes) {
    DebugShapes::Collect(world, debugLines_);
    wires_->Draw(debugLines_, view);
  }

  imgui_->BeginFrame(world.time().unscaledDeltaTime, {pointerPoints_.x, pointerPoints_.y});
  const PointerSpace space = Pointer();
  // The last argument is the inverse of the pointer scale, points per pixel: a scale of 2 gives
  // 0.5.
  const UiStats ui = ui_->Draw(world, objects, window_->width(), window_->height(), {1.0f / space.scaleX, 1.0f / space.scaleY});
  stats.uiImages = ui.images;
  stats.uiLabels = ui.labels;
  // Both callbacks are tested before the call, since calling an empty std::function throws. This
  // also guarantees that leaveMatch is set when the menu was allowed to offer Leave.
  const bool offerLeave = canLeaveMatch && leaveMatch && canLeaveMatch(world);
  switch (menu_.Draw(offerLeave)) {
    case PauseMenu::Choice::Resume: menu_.Resume(world.input()); break;
    case PauseMenu::Choice::Leave:
      menu_.Resume(world.input());
      leaveMatch(world);
      break;
    case PauseMenu::Choice::Quit: closeRequested_ = true; break;
    case PauseMenu::Choice::None: break;
  }
  imgui_->EndFrame();
  return stats;
}

// The scale is held between 0.25 and 1, and anything above 0.999 draws straight to the window. For
// a 1280x720 window, 0.5 gives 640x360, and 0.1 is raised to 0.25 and gives 320x180. Sizes never
// fall below one pixel.
bool GameView::BeginScaledScene(int& width, int& height) {
  const float scale = std::clamp(quality.resolutionScale, 0.25f, 1.0f);
  if (scale > 0.999f) return false;
  GlApi& gl = window_->gl();
  width = std::max(1, static_cast<int>(static_cast<float>(window_->width()) * scale));
  height = std::max(1, static_cast<int>(static_cast<float>(window_->height()) * scale));
  // The GL names are created at the first scaled frame and then reused until the destructor
  // deletes them.
  if (!sceneFramebuffer_) {
    gl.GenFramebuffers(1, &sceneFramebuffer_);
    gl.GenRenderbuffers(1, &sceneColor_);
    gl.GenRenderbuffers(1, &sceneDepth_);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
  // Storage is reallocated only when the size changes, as after a resize or a new quality setting.
  // The attachments go to the framebuffer bound just above.
  if (width != sceneWidth_ || height != sceneHeight_) {
    gl.BindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    sceneWidth_ = width;
    sceneHeight_ = height;
  }
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // No scaled target on this driver: the scene goes straight to the window.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    width = window_->width();
    height = window_->height();
    return false;
  }
  return true;
}

// Copies colour only, as GL permits linear filtering for no other buffer. It leaves the window's
// framebuffer bound, which the drawing that follows relies on.
void GameView::EndScaledScene(int width, int height) {
  GlApi& gl = window_->gl();
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer_);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  gl.BlitFramebuffer(0, 0, width, height, 0, 0, window_->width(), window_->height(), GL_COLOR_BUFFER_BIT, GL_LINEAR);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

Picture GameView::Capture() {
  window_->MakeCurrent();
  GlApi& gl = window_->gl();
  const int w = window_->width(), h = window_->height();
  Picture bottomUp(w, h);
  gl.Finish();
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.bytes().data());
  // GL rows start at the bottom; pictures start at the top.
  Picture out(w, h);
  const size_t row = static_cast<size_t>(w) * 4;
  // Reverses the row order: with a height of 720, output row 0 comes from row 719 as read.
  for (int y = 0; y < h; ++y) {
    std::copy_n(bottomUp.bytes().begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(h - 1 - y) * row), row,
                out.bytes().begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
  }
  // Every fourth byte is alpha. Blending can leave it below 255, which would make the saved
  // picture partly transparent.
  for (size_t i = 3; i < out.bytes().size(); i += 4) out.bytes()[i] = 255;
  return out;
}

void GameView::Present() { window_->Swap(); }

void GameView::Finish() {
  window_->MakeCurrent();
  window_->gl().Finish();
}

}  // namespace hw::render

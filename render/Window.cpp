/*
 * Opens an SDL window with an OpenGL context and owns both, plus a hold on SDL's video subsystem,
 * until it is destroyed. Open makes an empty object and hands it to Create, which works in a fixed
 * order: video driver, context attributes, window, context, GL functions, swap interval, size. A
 * step that fails ends Create with false, Open then returns null, and the destructor undoes just
 * the steps that had succeeded.
 */
#include "render/Window.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>

namespace hw::render {

namespace {

const char* EnvOrEmpty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void* LoadGlProc(const char* name) { return SDL_GL_GetProcAddress(name); }

// SDL reads these attributes while it creates the window and the context, so they must be set
// before SDL_CreateWindow.
void AskForCoreContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

bool IsGlDriverLibrary(const char* path) {
  return std::strstr(path, "/dri/") || std::strstr(path, "_mesa") || std::strstr(path, "libLLVM") ||
         std::strstr(path, "libgallium") || std::strstr(path, "libglapi");
}

int PinIfGlDriver(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && *info->dlpi_name && IsGlDriverLibrary(info->dlpi_name)) {
    // Taking a no-delete reference to an already loaded library keeps it mapped.
    dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
  }
  // Any other value would end dl_iterate_phdr's walk before the remaining libraries were looked
  // at.
  return 0;
}

/// GL drivers keep allocations that their unloading orphans (read as leaks by
/// the sanitizers), and reloading them for the next window costs time; once a
/// context exists, the drivers it pulled in stay for the life of the process.
void PinGlDrivers() { dl_iterate_phdr(&PinIfGlDriver, nullptr); }

}  // namespace

bool Window::DisplayAvailable() {
  // A variable that is set but empty counts as no display. EnvOrEmpty turns an unset one into "",
  // so the dereference is valid.
  return *EnvOrEmpty("DISPLAY") != '\0' || *EnvOrEmpty("WAYLAND_DISPLAY") != '\0';
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
  std::unique_ptr<Window> w(new Window());
  if (!w->Create(settings, error)) return nullptr;
  return w;
}

bool Window::Create(const WindowSettings& settings, std::string& error) {
  if (settings.width < 1 || settings.height < 1) {
    error = "window size must be at least 1x1, got " + std::to_string(settings.width) + "x" +
            std::to_string(settings.height);
    return false;
  }
  // An explicit SDL_VIDEODRIVER in the environment wins over this hint.
  if (!DisplayAvailable()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video could not start: ") + SDL_GetError();
    return false;
  }
  // Recorded at once, so that a failure further down still gives back the subsystem. SDL counts
  // these starts, so each window balances its own.
  videoStarted_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Asked of SDL rather than taken from the hint, which the environment may have overruled.
  offscreen_ = driver && std::string(driver) == "offscreen";

  AskForCoreContext();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                             settings.height, flags);
  if (!window_) {
    error = std::string("the window could not open: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  // Creating the context is what loads the drivers, so an earlier walk would not find them.
  PinGlDrivers();
  if (!gl_.Load(&LoadGlProc, error)) return false;
  // True only when vsync was requested and SDL accepted the interval, which it reports with 0.
  vsync_ = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync_) SDL_GL_SetSwapInterval(0);
  RefreshSize();
  return true;
}

Window::~Window() {
  // The reverse of the order in Create: the context goes before its window, and both before the
  // video subsystem.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::RefreshSize() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // At least 1x1, so that callers can divide by either side.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  const bool changed = w != width_ || h != height_;
  width_ = w;
  height_ = h;
  return changed;
}

void Window::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

void Window::Swap() { SDL_GL_SwapWindow(window_); }

std::string Window::Describe() {
  auto str = [this](GLenum what) {
    // A null here must not reach std::string's constructor, which requires a real string.
    const GLubyte* s = gl_.GetString(what);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return "OpenGL " + str(GL_VERSION) + " / " + str(GL_RENDERER) + " on SDL " + SDL_GetCurrentVideoDriver();
}

}  // namespace hw::render

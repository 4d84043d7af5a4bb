/*
 * Opens web addresses through a replaceable opener, which starts as a function that runs xdg-open.
 * An address is checked first, then handed over, and joins opened_ only when the opener reports
 * success.
 */
#include "engine/platform/SystemBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "engine/core/World.h"
#include "engine/web/WebRequest.h"

extern char** environ;

namespace hw {

namespace {

// xdg-open goes on running the browser; the child is reaped when it returns.
bool OpenWithXdgOpen(const std::string& url) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Without an X11 or Wayland display there is nowhere to show a browser, so no process is
  // started.
  if (!(display && *display) && !(wayland && *wayland)) return false;
  std::string program = "xdg-open";
  // argv needs writable char pointers, hence the local copies of both strings.
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  // Blocks the caller until xdg-open exits, since its exit code decides the result.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

SystemBrowser::SystemBrowser(World& world) : world_(world), opener_(OpenWithXdgOpen) {}

bool SystemBrowser::OpenURL(const std::string& url) {
  if (!IsWebAddress(url)) {
    world_.log().Warning("Ссылка не открыта: адрес не http:// и не https://: " + url);
    return false;
  }
  if (!opener_ || !opener_(url)) {
    world_.log().Warning("Не удалось открыть ссылку в браузере: " + url);
    return false;
  }
  opened_.push_back(url);
  world_.log().Info("Открыта ссылка: " + url);
  return true;
}

}  // namespace hw

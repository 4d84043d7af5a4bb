#pragma once
// The system browser for one World (world.Local<SystemBrowser>()). Only
// http:// and https:// addresses are opened; anything else (file:, javascript:,
// a program's own scheme) is refused and logged. On the desktop the address is
// handed to xdg-open as one argument, with no shell in between.
#include <functional>
#include <string>
#include <vector>

namespace hw {

class World;

class SystemBrowser {
 public:
  /// Opens an address that has passed the check; false when it could not.
  using Opener = std::function<bool(const std::string& url)>;

  explicit SystemBrowser(World& world);
  /// False when the address was refused or could not be opened.
  bool OpenURL(const std::string& url);
  void SetOpener(Opener opener) { opener_ = std::move(opener); }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  World& world_;
  Opener opener_;
  std::vector<std::string> opened_;
};

}  // namespace hw

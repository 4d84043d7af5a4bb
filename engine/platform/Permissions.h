#pragma once
// Run-time permissions of the device for one World (world.Local<Permissions>()).
// A desktop asks nobody: a request is granted at once and logged.
#include <set>
#include <string>

namespace hw {

class World;

class Permissions {
 public:
  static constexpr const char* kMicrophone = "android.permission.RECORD_AUDIO";
  static constexpr const char* kPostNotifications = "android.permission.POST_NOTIFICATIONS";

  explicit Permissions(World& world) : world_(world) {}
  bool HasUserAuthorizedPermission(const std::string& permission) const { return granted_.count(permission) != 0; }
  void RequestUserPermission(const std::string& permission);
  int requests() const { return requests_; }

 private:
  World& world_;
  std::set<std::string> granted_;
  int requests_ = 0;
};

}  // namespace hw

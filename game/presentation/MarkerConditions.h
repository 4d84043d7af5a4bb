#pragma once
// How a world marker's condition, a component name and a field name written as
// text in the scene, is read at run time: components that offer a flag to
// markers register a reader for it here, per World. A name nobody registered
// reads as "no such component or field".
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace hw {

class GameObject;

class MarkerConditions {
 public:
  /// Reads the flag from `owner` (the condition object); nullopt when the
  /// object has no such component.
  using Reader = std::function<std::optional<bool>(const GameObject& owner)>;

  void Register(const std::string& componentName, const std::string& fieldName, Reader reader) {
    readers_[{componentName, fieldName}] = std::move(reader);
  }
  /// nullopt for an unknown name or a missing component.
  std::optional<bool> Read(const GameObject& owner, const std::string& componentName, const std::string& fieldName) const {
    const auto it = readers_.find({componentName, fieldName});
    if (it == readers_.end() || !it->second) return std::nullopt;
    return it->second(owner);
  }

 private:
  std::map<std::pair<std::string, std::string>, Reader> readers_;
};

}  // namespace hw

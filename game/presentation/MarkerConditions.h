#pragma once
// How a world marker's condition, a component name and a field name written as
// text in the scene, is read at run time: components that offer a flag to
// markers register a reader for it here, per World. A name nobody registered
// reads as "no such component or field".
#include <cstdint>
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

  /// A reader found once for a pair of names, so that a marker asking every frame does not search
  /// the names again; it is found anew when its names change or another reader is registered.
  struct Lookup {
    std::string componentName, fieldName;
    std::uint64_t version = 0;
    const Reader* reader = nullptr;
  };

  void Register(const std::string& componentName, const std::string& fieldName, Reader reader) {
    readers_[{componentName, fieldName}] = std::move(reader);
    ++version_;
  }
  /// nullopt for an unknown name or a missing component.
  std::optional<bool> Read(const GameObject& owner, const std::string& componentName, const std::string& fieldName) const {
    Lookup once;
    return Read(owner, componentName, fieldName, once);
  }
  /// As Read, through `memo`, kept by the caller from one read to the next.
  std::optional<bool> Read(const GameObject& owner, const std::string& componentName, const std::string& fieldName,
                           Lookup& memo) const {
    if (memo.version != version_ || memo.componentName != componentName || memo.fieldName != fieldName) {
      const auto it = readers_.find({componentName, fieldName});
      memo = {componentName, fieldName, version_, it == readers_.end() ? nullptr : &it->second};
    }
    if (!memo.reader || !*memo.reader) return std::nullopt;
    return (*memo.reader)(owner);
  }

 private:
  std::map<std::pair<std::string, std::string>, Reader> readers_;  ///< Nodes stay put, so Lookup may point at one.
  std::uint64_t version_ = 1;
};

}  // namespace hw

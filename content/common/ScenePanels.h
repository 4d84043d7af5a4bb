#pragma once
// Panels that other subsystems add to a scene they do not own. The start-up
// scene ("MainLoad") and the menu ("MenuScene") are built by their own builders
// (the frame: camera, canvas, the scene's own buttons); accounts, the shop and
// the notices put their panels into them through this list, so the scene
// builders do not need to know every panel and each panel can be tested in a
// bare scene of the same name.
//
// Registered once per World (a program at start-up, a test in its fixture),
// kept across scene loads; the scene builder calls BuildInto after it has made
// its canvas, so a panel can find the scene's own objects by name.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace hw {

class GameObject;
class World;

class ScenePanels {
 public:
  /// Builds one panel under `canvas` (the scene's full-screen canvas root).
  using PanelBuilder = std::function<void(World& world, GameObject& canvas)>;

  /// Adds a panel to every later load of `scene`, after the ones added before it.
  void Add(const std::string& scene, PanelBuilder builder) {
    panels_.push_back({scene, std::move(builder)});
  }

  /// Builds every panel added for `scene`, in the order they were added.
  void BuildInto(const std::string& scene, World& world, GameObject& canvas) const {
    for (const auto& entry : panels_)
      if (entry.scene == scene) entry.builder(world, canvas);
  }

  bool Has(const std::string& scene) const {
    for (const auto& entry : panels_)
      if (entry.scene == scene) return true;
    return false;
  }

 private:
  struct Entry {
    std::string scene;
    PanelBuilder builder;
  };
  std::vector<Entry> panels_;
};

}  // namespace hw

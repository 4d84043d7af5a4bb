#pragma once
// The hero's worn cosmetics in the customisation view: one hat, one pair of
// glasses, one arm item, each the index of an object on the model (-1: none),
// kept in the preference store and flushed when changed. Purely local; no
// other client sees them.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hw {

class GameObject;

class CustomizationManager : public Component {
 public:
  static constexpr const char* hatKey = "SelectedHat";
  static constexpr const char* glassKey = "SelectedGlass";
  static constexpr const char* armKey = "SelectedArm";

  std::vector<Ref<GameObject>> hats;
  std::vector<Ref<GameObject>> glasses;
  std::vector<Ref<GameObject>> arms;

  void Start() override;

  void SetHat(int index);
  void SetGlasses(int index);
  void SetArms(int index);
  void NextHat();
  void NextGlasses();
  void NextArms();
  void ResetAll();

  /// The stored index of a category, `missing` when absent.
  int Stored(const char* key, int missing) const;

 private:
  void Show(std::vector<Ref<GameObject>>& items, const char* key, int index);
  void Next(std::vector<Ref<GameObject>>& items, const char* key);
  void ShowStored();
};

}  // namespace hw

/*
 * Wears one item per category and remembers it: the setters, the cycling methods, the reset and
 * the start all end in Show, which switches the objects, writes the index and flushes the store.
 */
#include "game/progression/CustomizationManager.h"

#include "engine/core/World.h"

namespace hw {

void CustomizationManager::Start() { ShowStored(); }

void CustomizationManager::ShowStored() {
  // With nothing stored, item 0 is worn, and Show writes that 0 so the key exists from then on.
  Show(hats, hatKey, Stored(hatKey, 0));
  Show(glasses, glassKey, Stored(glassKey, 0));
  Show(arms, armKey, Stored(armKey, 0));
}

int CustomizationManager::Stored(const char* key, int missing) const {
  const PreferenceStore& prefs = world().prefs();
  return prefs.HasKey(key) ? prefs.GetInt(key, missing) : missing;
}

void CustomizationManager::Show(std::vector<Ref<GameObject>>& items, const char* key, int index) {
  // An index outside the list, such as -1, matches no item and turns the whole category off.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]) items[i]->SetActive(static_cast<int>(i) == index);
  world().prefs().SetInt(key, index);
  if (!world().prefs().Save()) log().Error(std::string("Выбор ") + key + " не записан в хранилище настроек");
}

void CustomizationManager::Next(std::vector<Ref<GameObject>>& items, const char* key) {
  // Three items cycle 0, 1, 2, -1, 0: after 2 comes 3, which is out of range and becomes -1. An
  // absent key counts as -1, so cycling then begins at 0.
  int next = Stored(key, -1) + 1;
  if (next < 0 || next >= static_cast<int>(items.size())) next = -1;
  Show(items, key, next);
}

void CustomizationManager::SetHat(int index) { Show(hats, hatKey, index); }
void CustomizationManager::SetGlasses(int index) { Show(glasses, glassKey, index); }
void CustomizationManager::SetArms(int index) { Show(arms, armKey, index); }
void CustomizationManager::NextHat() { Next(hats, hatKey); }
void CustomizationManager::NextGlasses() { Next(glasses, glassKey); }
void CustomizationManager::NextArms() { Next(arms, armKey); }

void CustomizationManager::ResetAll() {
  PreferenceStore& prefs = world().prefs();
  // Stores -1 instead of deleting the key, because ShowStored would read an absent key as 0 and
  // put the first item on.
  prefs.SetInt(hatKey, -1);
  prefs.SetInt(glassKey, -1);
  prefs.SetInt(armKey, -1);
  ShowStored();
}

}  // namespace hw

/*
 * Keeps a coin count in the local preference store: Awake reads it and Save writes and flushes it.
 * When the stored value is missing or negative, `coins` keeps the value it already had.
 */
#include "game/accounts/CoinsController.h"

#include "engine/core/World.h"

namespace hw {

void CoinsController::Awake() {
  const PreferenceStore& prefs = world().prefs();
  if (!prefs.HasKey(kPrefsKey)) return;
  const int stored = prefs.GetInt(kPrefsKey);
  if (stored < 0) {
    log().Warning("Сохранённые монеты (coins) не число монет: " + std::to_string(stored) + ", берётся начальное значение");
    return;
  }
  coins = stored;
}

void CoinsController::Save() {
  PreferenceStore& prefs = world().prefs();
  prefs.SetInt(kPrefsKey, coins);
  if (!prefs.Save()) log().Error("Монеты (coins) не записаны в хранилище настроек");
}

}  // namespace hw

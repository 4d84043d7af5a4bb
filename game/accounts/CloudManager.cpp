/*
 * Keeps the signed-in account's coin balance in memory and mirrors it to the backend database.
 * Update drives it by polling: it notices network and user changes, then repeats a failed load or
 * write once its delay has passed. A new user's uid is taken first, then the balance is read, and
 * coinsLoaded opens the wallet for changes and writes. Adding and spending go through CanChange,
 * SetPlayerCoins and SaveCoinsToCloud, which sends the whole balance. Callbacks compare the uid or
 * sequence number they started with against the current one before they change state.
 */
#include "game/accounts/CloudManager.h"

#include <climits>

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "engine/platform/NetworkReachability.h"
#include "game/accounts/UIManager.h"
#include "game/progression/PendingMatchCoins.h"
#include "game/trace/MatchTrace.h"

namespace hw {

using backend::BackendClient;

CloudManager* CloudManager::Instance(const World& world) { return world.Instance<CloudManager>(); }

std::string CloudManager::CoinsPath(const std::string& uid) { return "users/" + uid + "/" + kDatabaseKey; }

// ---------------------------------------------------------------- lifecycle

void CloudManager::Awake() {
  if (!world().ClaimSingleton(this)) {
    // The flag makes the later callbacks return early, so a duplicate neither saves coins nor
    // unlinks the first instance's wallet.
    isDuplicate_ = true;
    world().Destroy(gameObject());
  }
}

void CloudManager::Start() {
  if (isDuplicate_) return;
  LinkCoinWallet(world(), this);
  Ref<CloudManager> self(this);
  world().Local<BackendClient>().CheckAndFixDependencies([self](backend::DependencyStatus status) {
    if (!self) return;
    if (status != backend::DependencyStatus::Available) {
      self->log().Error("CloudManager: бэкенд недоступен (статус зависимостей: " +
                        std::to_string(static_cast<int>(status)) + "), кошелёк не работает");
      return;
    }
    self->cloudReady = true;
    self->log().Info("CloudManager: бэкенд запущен");
    // Set before the event, so the first WatchNetwork reports only a change from this state.
    self->wasOnline = self->IsOnline();
    self->OnOnlineStatusChanged.Invoke(self->wasOnline);
  });
}

void CloudManager::Update() {
  if (isDuplicate_ || !cloudReady) return;
  WatchNetwork();
  WatchUser();
  const double now = world().time().realtimeSinceStartup;
  // loadFailed_ stays true until a reply arrives, so loading_ is what keeps a second read from
  // starting while one is unanswered.
  if (loadFailed_ && !loading_ && now >= nextLoadAt_) LoadCoinsFromCloud();
  if (coinsLoaded && writeFailed_ && IsOnline() && now >= nextRewriteAt_) SaveCoinsToCloud(playerCoins);
}

void CloudManager::OnApplicationPause(bool paused) {
  if (paused && !isDuplicate_) ForceSaveCoins();
}

void CloudManager::OnDestroy() {
  if (isDuplicate_) return;
  if (coinsLoaded) ForceSaveCoins();
  auto* link = world().TryLocal<WalletLink>();
  // The link is cleared only if it still points here, so another wallet linked since then stays in
  // place.
  if (link && link->wallet == this) link->wallet = nullptr;
}

// ---------------------------------------------------------------- network and user

bool CloudManager::IsOnline() const {
  return HasNetworkRoute(world());
}

std::string CloudManager::SignedInUid() const {
  const auto* client = world().TryLocal<BackendClient>();
  return client && client->CurrentUser() ? client->CurrentUser()->uid : std::string();
}

void CloudManager::WatchNetwork() {
  const bool online = IsOnline();
  // Only a change of state gets past this, so listeners hear a transition once instead of on every
  // frame.
  if (online == wasOnline) return;
  wasOnline = online;
  OnOnlineStatusChanged.Invoke(online);
  if (!online) {
    log().Info("Интернет пропал!");
    return;
  }
  log().Info("Интернет появился!");
  if (coinsLoaded) SaveCoinsToCloud(playerCoins);
}

void CloudManager::WatchUser() {
  const std::string current = SignedInUid();
  // Two separate steps let one call handle a direct switch: from A to B, ForgetUser empties uid_
  // and the next check then takes B. After a plain sign-out the second check returns and the
  // wallet stays closed.
  if (!uid_.empty() && current != uid_) ForgetUser();
  if (!uid_.empty() || current.empty()) return;
  uid_ = current;
  log().Info("Игрок вошёл. UID: " + uid_);
  OnUserLoggedIn.Invoke();
  LoadCoinsFromCloud();
}

// The balance in memory belongs to the account it was read for: another
// account must start from its own stored balance, and the first account's
// coins must never be written under the second's uid.
void CloudManager::ForgetUser() {
  log().Info("Игрок вышел, кошелёк UID " + uid_ + " закрыт");
  uid_.clear();
  coinsLoaded = false;
  loading_ = false;
  loadFailed_ = false;
  writeFailed_ = false;
  // A refusal that arrives late for the closed account no longer matches the sequence, so it
  // cannot set writeFailed_ for the next one.
  ++writeSeq_;
  SetPlayerCoins(0);
}

// ---------------------------------------------------------------- load

void CloudManager::LoadCoinsFromCloud() {
  if (uid_.empty()) {
    log().Error("Нельзя загрузить: игрок не авторизован");
    return;
  }
  loading_ = true;
  log().Info("Загружаем монеты из облака для UID: " + uid_);
  Ref<CloudManager> self(this);
  const std::string uid = uid_;
  world().Local<BackendClient>().GetValue(CoinsPath(uid), [self, uid](const backend::DataSnapshot& snapshot) {
    if (!self || self->uid_ != uid) return;  // another user signed in meanwhile
    self->loading_ = false;
    if (!snapshot.ok()) {
      self->loadFailed_ = true;
      // A failure at 20 s is retried by Update from 25 s on.
      self->nextLoadAt_ = self->world().time().realtimeSinceStartup + kReloadSeconds;
      self->log().Error("Ошибка загрузки монет: " + snapshot.message);
      self->SetPlayerCoins(0);
      return;
    }
    const bool exists = snapshot.exists && !snapshot.value.is_null();
    // Accepts whole numbers from 0 to INT_MAX, which the cast to int in ApplyLoaded relies on.
    // 2.5, -1, "100" and 2147483648 are refused, and since loadFailed_ is then cleared, Update
    // does not read again.
    if (exists && !(snapshot.value.is_number_integer() && snapshot.value.get<long long>() >= 0 &&
                    snapshot.value.get<long long>() <= INT_MAX)) {
      // Not a balance this wallet can hold: writing stays locked so the stored value is kept.
      self->loadFailed_ = false;
      self->log().Error("Ошибка загрузки монет: в облаке не число монет: " + snapshot.GetRawJsonValue());
      self->SetPlayerCoins(0);
      return;
    }
    self->ApplyLoaded(exists, exists ? snapshot.value.get<long long>() : 0);
  });
}

void CloudManager::ApplyLoaded(bool exists, long long stored) {
  loadFailed_ = false;
  if (exists) log().Info("Монеты загружены из облака: " + std::to_string(stored));
  else log().Info("Данных в облаке нет, начинаем с 0");
  // Done before coinsLoaded is set, so a listener that tries to change coins during this event is
  // still refused.
  SetPlayerCoins(static_cast<int>(stored));
  coinsLoaded = true;
  log().Info("Загрузка монет из облака завершена. Сохранения разблокированы.");
  world().Local<MatchTrace>().Record("wallet_loaded", {{"coins", playerCoins}});
  // For an account with no stored value this sends the starting 0 to the database.
  if (IsOnline()) SaveCoinsToCloud(playerCoins);
  // Coins of finished matches that waited for a wallet that can write go in now.
  world().Local<PendingMatchCoins>().CreditNow();
}

// ---------------------------------------------------------------- write

void CloudManager::SaveCoinsToCloud(int coins) {
  // uid_ follows the client only when Update runs, so a sign-out or switch in between must be
  // caught here, before one account's coins are written during another's session.
  if (uid_.empty() || SignedInUid() != uid_) {
    log().Error("Нельзя сохранить: игрок не авторизован");
    return;
  }
  if (!coinsLoaded) {
    log().Info("Пропускаем сохранение: облачные данные ещё не загружены");
    return;
  }
  if (!IsOnline()) {
    log().Warning("Пропускаем сохранение: нет интернета");
    return;
  }
  writeFailed_ = false;
  // With writes 4 and 5 unanswered, a refusal of 4 is only logged because writeSeq_ is 5, while a
  // refusal of 5 schedules the rewrite.
  const int seq = ++writeSeq_;
  Ref<CloudManager> self(this);
  world().Local<BackendClient>().SetValue(CoinsPath(uid_), coins, [self, seq, coins](const backend::BackendResult& r) {
    if (!self) return;
    if (r.ok()) {
      self->log().Info("Монеты (" + std::to_string(coins) + ") успешно сохранены в облаке!");
      return;
    }
    self->log().Error("Ошибка сохранения монет: " + r.message);
    // Only the newest write is repeated: it carries the whole balance.
    if (seq == self->writeSeq_) {
      self->writeFailed_ = true;
      self->nextRewriteAt_ = self->world().time().realtimeSinceStartup + kRewriteSeconds;
    }
  });
}

void CloudManager::ForceSaveCoins() {
  if (!coinsLoaded) {
    log().Warning("Нельзя принудительно сохранить: данные ещё не загружены");
    return;
  }
  SaveCoinsToCloud(playerCoins);
}

// ---------------------------------------------------------------- changes

void CloudManager::SetPlayerCoins(int coins) {
  playerCoins = coins;
  if (UIManager* ui = UIManager::Instance(world())) ui->UpdateCoinsText(coins);
  OnCoinsChanged.Invoke(coins);
}

bool CloudManager::CanWriteCoins() const {
  return cloudReady && coinsLoaded && IsOnline() && !uid_.empty() && SignedInUid() == uid_;
}

bool CloudManager::CanChange(int amount, const char* offlineText, const char* nonPositiveText) {
  if (!cloudReady) {
    log().Error("CloudManager: бэкенд не готов");
    return false;
  }
  if (!IsOnline()) {
    log().Warning(offlineText);
    return false;
  }
  if (amount <= 0) {
    log().Error(nonPositiveText);
    return false;
  }
  // A change the load would replace is a change lost: refused until the balance is known.
  if (!coinsLoaded || SignedInUid() != uid_) {
    log().Warning("Облачные данные ещё не загружены, изменение монет отклонено");
    return false;
  }
  return true;
}

bool CloudManager::TryAddCoins(int amount) {
  if (!CanChange(amount, "Нет интернета! Монеты не начислены.", "Нельзя добавить 0 или отрицательное число.")) return false;
  // Tested by subtraction because the sum itself could overflow; CanChange has already ensured
  // that amount is positive. With 2147483600 coins, adding 100 is refused because the highest
  // balance that can take it is 2147483547.
  if (playerCoins > INT_MAX - amount) {
    log().Error("Баланс переполнился бы: " + std::to_string(playerCoins) + " + " + std::to_string(amount) +
                ", монеты не начислены");
    return false;
  }
  SetPlayerCoins(playerCoins + amount);
  SaveCoinsToCloud(playerCoins);
  RecordChange(amount);
  return true;
}

bool CloudManager::TrySpendCoins(int amount) {
  if (!CanChange(amount, "Нет интернета! Монеты не списаны.", "Нельзя списать 0 или отрицательное число.")) return false;
  if (playerCoins < amount) {
    log().Warning("Недостаточно монет!");
    return false;
  }
  SetPlayerCoins(playerCoins - amount);
  SaveCoinsToCloud(playerCoins);
  RecordChange(-amount);
  return true;
}

// Runs after the save call; `written` says whether the wallet could write at that moment, not that
// the server accepted the balance.
void CloudManager::RecordChange(int delta) {
  world().Local<MatchTrace>().Record("coins_changed", {{"delta", delta}, {"balance", playerCoins}, {"written", CanWriteCoins()}});
}

}  // namespace hw

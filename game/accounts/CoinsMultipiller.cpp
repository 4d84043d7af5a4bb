/*
 * Keeps the number that scales a match's coins and refreshes it once per start from the remote
 * configuration. A coroutine polls until the backend is configured; after that fetch, activation
 * and Take follow as callbacks, which hold a Ref to the component so that an answer arriving after
 * its destruction does nothing. A failed fetch or a refused text leaves the number as it was.
 */
#include "game/accounts/CoinsMultipiller.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"

namespace hw {

using backend::BackendClient;

namespace {
std::string MultiplierText(float m) {
  std::ostringstream out;
  out << m;
  return out.str();
}
}  // namespace

CoinsMultipiller* CoinsMultipiller::Instance(const World& world) { return world.Instance<CoinsMultipiller>(); }

void CoinsMultipiller::Awake() {
  // The flag makes Start and OnDestroy of the losing copy do nothing, so it neither fetches nor
  // unlinks the instance that won.
  if (!world().ClaimSingleton(this)) {
    isDuplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  LinkCoinMultiplier(world(), this);
}

void CoinsMultipiller::Start() {
  if (!isDuplicate_) StartCoroutine(FetchWhenBackendIsThere());
}

void CoinsMultipiller::OnDestroy() {
  auto* link = world().TryLocal<WalletLink>();
  // The link is cleared only while it still points here, so one set by another source stays.
  if (!isDuplicate_ && link && link->multiplier == this) link->multiplier = nullptr;
}

Routine CoinsMultipiller::FetchWhenBackendIsThere() {
  while (!world().Local<BackendClient>().configured()) co_await WaitForSeconds(kBackendPollSeconds);
  BackendClient& client = world().Local<BackendClient>();
  client.SetConfigDefaults({{kConfigKey, 1.0}});
  Ref<CoinsMultipiller> self(this);
  client.FetchConfig(0.0, [self](const backend::BackendResult& r) {
    if (!self) return;
    if (!r.ok()) {
      self->WarnKept(r.message);
      return;
    }
    self->Activate();
  });
}

void CoinsMultipiller::Activate() {
  Ref<CoinsMultipiller> self(this);
  world().Local<BackendClient>().ActivateConfig([self](bool) {
    if (self) self->Take(self->world().Local<BackendClient>().GetConfigValue(kConfigKey).StringValue());
  });
}

void CoinsMultipiller::Take(const std::string& text) {
  char* end = nullptr;
  const double value = text.empty() ? NAN : std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so the comparison with the text's end
  // refuses "2x". "2.5" and "1000" pass; "0", "-1", "inf" and "1001" do not.
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0.0 || value > 1000.0) {
    WarnKept("значение \"" + text + "\" не положительное число");
    return;
  }
  coinMultiplier_ = static_cast<float>(value);
  if (coinMultiplier_ > 1.0f) {
    log().Info("[ИВЕНТ] В игре запущен ивент! Множитель монет: X" + MultiplierText(coinMultiplier_));
  } else {
    log().Info("[ИВЕНТ] Сейчас обычный режим игры. Ивентов нет.");
  }
}

void CoinsMultipiller::WarnKept(const std::string& why) {
  log().Warning("Не удалось загрузить удалённую конфигурацию, множитель монет остаётся X" + MultiplierText(coinMultiplier_) +
                ": " + why);
}

}  // namespace hw

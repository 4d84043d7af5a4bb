/*
 * Keeps one text line in step with the cloud wallet. The first instance to wake registers itself
 * with the World and a later one destroys itself. Start finds the wallet and subscribes to its
 * events, Update refreshes every frame besides, and all of these paths end in UpdateCoinsText,
 * which reads the balance and the online state afresh.
 */
#include "game/accounts/UIManager.h"

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "game/accounts/CloudManager.h"
#include "engine/platform/NetworkReachability.h"

namespace hw {

UIManager* UIManager::Instance(const World& world) { return world.Instance<UIManager>(); }

void UIManager::Awake() {
  if (Instance(world())) {
    // Keeps Start and Update inert on a duplicate, so it never subscribes.
    isDuplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  world().SetInstance<UIManager>(this);
}

void UIManager::Start() {
  if (isDuplicate_) return;
  cloudManager = CloudManager::Instance(world());
  if (!cloudManager) return;
  UpdateCoinsText(cloudManager->PlayerCoins());
  Ref<UIManager> self(this);
  coinsId_ = cloudManager->OnCoinsChanged.Add([self](int coins) { if (self) self->UpdateCoinsText(coins); });
  onlineId_ = cloudManager->OnOnlineStatusChanged.Add([self](bool) { if (self) self->UpdateCoinsText(0); });
  loginId_ = cloudManager->OnUserLoggedIn.Add([self] { if (self) self->UpdateCoinsText(0); });
}

void UIManager::Update() {
  if (!isDuplicate_) UpdateCoinsText(0);
}

void UIManager::OnDestroy() {
  // Empty when Start never subscribed, as on a duplicate, so there is nothing to remove.
  if (!cloudManager) return;
  cloudManager->OnCoinsChanged.Remove(coinsId_);
  cloudManager->OnOnlineStatusChanged.Remove(onlineId_);
  cloudManager->OnUserLoggedIn.Remove(loginId_);
}

void UIManager::UpdateCoinsText(int /*amount*/) {
  if (!coinsText || !cloudManager) return;
  const bool online = HasNetworkRoute(world());
  const auto* client = world().TryLocal<backend::BackendClient>();
  const bool signedIn = client && client->CurrentUser().has_value();
  coinsText->SetText(online && signedIn ? std::to_string(cloudManager->PlayerCoins()) : kUnknownText);
}

}  // namespace hw

#include "game/online/ConnectToServer.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "game/trace/MatchTrace.h"

namespace hw {

void ConnectToServer::Start() {
  log().Info("0");
  if (loadUvedObj) loadUvedObj->SetActive(false);
  if (noInternetPanel) noInternetPanel->SetActive(false);
  if (retryButton) retryListener_ = retryButton->onClick.AddListener([this] { RetryConnection(); });
  if (offlineButton) offlineListener_ = offlineButton->onClick.AddListener([this] { ContinueOffline(); });
  Loading();
}

void ConnectToServer::OnDestroy() {
  if (retryButton && retryListener_ >= 0) retryButton->onClick.RemoveListener(retryListener_);
  if (offlineButton && offlineListener_ >= 0) offlineButton->onClick.RemoveListener(offlineListener_);
}

void ConnectToServer::Loading() {
  if (isLoading || inTransit_) return;
  // Set before the routine's first wait, so a call in the same frame sees it.
  isLoading = true;
  ++loadingRuns_;
  StartCoroutine(LoadingRoutine());
}

Routine ConnectToServer::LoadingRoutine() {
  log().Info("1");
  co_await WaitForSeconds(world().random().Range(kFirstWaitMin, kFirstWaitMax));
  log().Info("2");
  if (loadUvedObj) loadUvedObj->SetActive(true);
  co_await WaitForSeconds(world().random().Range(minSecondsLoad, maxSecondsLoad));
  const bool online = HasInternetConnection();
  world().Local<MatchTrace>().Record("network_check", {{"reachable", online}});
  if (online) Transit();
  else ShowNoInternet();
  isLoading = false;
}

void ConnectToServer::ShowNoInternet() {
  if (loadUvedObj) loadUvedObj->SetActive(false);
  if (noInternetPanel) noInternetPanel->SetActive(true);
  log().Warning("Нет подключения к интернету!");
  if (audioSource) audioSource->Play();
}

void ConnectToServer::RetryConnection() {
  if (inTransit_) return;
  if (noInternetPanel) noInternetPanel->SetActive(false);
  if (loadUvedObj) loadUvedObj->SetActive(true);
  Loading();
}

void ConnectToServer::ContinueOffline() {
  if (inTransit_) return;
  log().Info("Продолжаем в оффлайн режиме");
  world().prefs().SetInt(kOfflineModeKey, 1);
  world().prefs().Save();
  Transit();
}

void ConnectToServer::Transit() {
  if (inTransit_) return;
  inTransit_ = true;
  StartCoroutine(TransitRoutine());
}

Routine ConnectToServer::TransitRoutine() {
  if (holdWhile && holdWhile()) {
    log().Info("ConnectToServer: the fade waits for the sign-in form to be left");
    while (holdWhile && holdWhile()) co_await NextFrame();
  }
  if (isHaveBlack) {
    if (black) black->SetActive(true);
    if (animatorBlack) animatorBlack->SetTrigger("Fade");
    co_await WaitForSeconds(kFadeSeconds);
  }
  world().Local<MatchTrace>().Record("level_load", {{"name", nameScene}, {"by", "ConnectToServer"}});
  world().LoadScene(nameScene);
}

bool ConnectToServer::HasInternetConnection() const { return world().Local<NetworkReachability>().HasRoute(); }

}  // namespace hw

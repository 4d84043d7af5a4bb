/*
 * Takes the player through the start-up in two coroutines: LoadingRoutine waits, tests for a
 * network route and ends in Transit or the no-internet panel, and TransitRoutine waits out
 * holdWhile, fades and loads nameScene. The panel's buttons re-enter that path at different
 * points, retry at Loading and offline at Transit. isLoading and inTransit_ keep either routine
 * from being started twice, and nothing here clears inTransit_, so a transit is final. The
 * routines only describe a progress phase; Update works out the bar's fill from it.
 */
#include "game/online/ConnectToServer.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "game/common/Presentation.h"
#include "game/trace/MatchTrace.h"

namespace hw {

namespace {

/// The share of the bar that the network check fills; the fade fills the rest.
constexpr float kCheckShare = 0.5f;

}  // namespace

void ConnectToServer::Start() {
  log().Info("0");
  if (loadUvedObj) loadUvedObj->SetActive(false);
  if (noInternetPanel) noInternetPanel->SetActive(false);
  if (retryButton) retryListener_ = retryButton->onClick.AddListener([this] { RetryConnection(); });
  if (offlineButton) offlineListener_ = offlineButton->onClick.AddListener([this] { ContinueOffline(); });
  Loading();
}

void ConnectToServer::Update() { SetFillAmount(loadingBar.get(), loadProgress()); }

void ConnectToServer::ProgressPhase(float from, float to, float seconds) {
  phaseFrom_ = from;
  phaseTo_ = to;
  phaseStart_ = world().time().time;
  phaseSeconds_ = seconds;
}

float ConnectToServer::loadProgress() const {
  // A zero length means "already there", and returning here also keeps it out of the division
  // below.
  if (phaseSeconds_ <= 0.0f) return phaseTo_;
  // For a phase from 0 to 0.5 over 2 seconds, 0.5 seconds in gives a share of 0.25 and a progress
  // of 0.125. The clamp holds the bar at the phase's end if the routine resumes late.
  const float share = std::clamp((world().time().time - phaseStart_) / phaseSeconds_, 0.0f, 1.0f);
  return phaseFrom_ + (phaseTo_ - phaseFrom_) * share;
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
  ProgressPhase(0.0f, 0.0f, 0.0f);
  co_await WaitForSeconds(world().random().Range(kFirstWaitMin, kFirstWaitMax));
  log().Info("2");
  if (loadUvedObj) loadUvedObj->SetActive(true);
  // One drawn value times both the bar and the wait, so the bar reaches the half just as the check
  // is made.
  const float check = world().random().Range(minSecondsLoad, maxSecondsLoad);
  ProgressPhase(0.0f, kCheckShare, check);
  co_await WaitForSeconds(check);
  const bool online = HasInternetConnection();
  world().Local<MatchTrace>().Record("network_check", {{"reachable", online}});
  // Transit sets inTransit_ before isLoading drops below, so Loading() stays refused without a
  // gap.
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
  // Pins the bar at the half for as long as the form holds the fade, whichever way the transit was
  // reached.
  ProgressPhase(kCheckShare, kCheckShare, 0.0f);
  if (holdWhile && holdWhile()) {
    log().Info("ConnectToServer: the fade waits for the sign-in form to be left");
    while (holdWhile && holdWhile()) co_await NextFrame();
  }
  ProgressPhase(kCheckShare, 1.0f, isHaveBlack ? kFadeSeconds : 0.0f);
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

/*
 * Watches the online connection and leads the player back into a lost room. Update and
 * OnDisconnected feed StartRecovery, which saves the room's name, opens the window and cuts the
 * connection; Retry then reconnects, OnConnectedToMaster asks for the rejoin, and OnJoinedRoom,
 * FailRecovery or Exit ends the recovery. isRecovering spans all of this, retrying_ covers the
 * connect a retry has begun, and cuttingConnection_ covers the Disconnect calls made here, so
 * OnDisconnected can tell an expected disconnect from a loss.
 */
#include "game/online/ReconnectAndJoin.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/platform/NetworkReachability.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/protocol/ErrorCode.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

constexpr float kRetryPauseSeconds = 0.5f;

}  // namespace

RelayClient& ReconnectAndJoin::relay() const { return world().Local<RelayClient>(); }

bool ReconnectAndJoin::HasNetworkRoute() const {
  return world().Local<NetworkReachability>().HasRoute();
}

void ReconnectAndJoin::Awake() {
  if (!world().ClaimSingleton(this)) {
    isDuplicate_ = true;
    world().Destroy(gameObject());
  }
}

void ReconnectAndJoin::Start() {
  if (isDuplicate_) return;
  // The listeners are persistent and may outlive this object, so each press tests this Ref before
  // it touches `this`.
  Ref<Component> self(this);
  if (retryButton) retryButton->onClick.AddPersistentListener([self, this] { if (self) Retry(); });
  if (exitButton) exitButton->onClick.AddPersistentListener([self, this] { if (self) Exit(); });
  if (recoveryWindow) recoveryWindow->SetActive(false);
}

void ReconnectAndJoin::Update() {
  if (isDuplicate_ || relay().OfflineMode() || isRecovering) return;
  // Noted every frame rather than at each check, so the name is current even if the connection
  // drops between two checks.
  if (relay().InRoom() && relay().CurrentRoom()) roomShown_ = relay().CurrentRoom()->Name();
  timer += world().time().deltaTime;
  if (timer < checkInterval) return;
  // Reset to zero instead of reduced by checkInterval, so one long frame leads to one check, not
  // to several in a row.
  timer = 0.0f;
  if (!HasNetworkRoute()) {
    log().Warning("Интернет отключен на устройстве!");
    StartRecovery("no_network");
    return;
  }
  // Ping counts only inside a room, and a value equal to maxAllowedPing is already critical.
  if (relay().IsConnected() && relay().InRoom() && relay().GetPing() >= maxAllowedPing) {
    log().Warning("Критический пинг!");
    StartRecovery("ping");
  }
}

void ReconnectAndJoin::StartRecovery(const std::string& reason) {
  if (isRecovering) return;
  // A dropped connection has already taken the client out of its room by the
  // time it is reported, so the room is the one the watchdog last saw it in.
  if (relay().InRoom() && relay().CurrentRoom()) roomShown_ = relay().CurrentRoom()->Name();
  const bool inRoom = !roomShown_.empty();
  if (inRoom) savedRoomName = roomShown_;
  // Used up here, so a later loss outside a room is not recorded as leaving this one again.
  roomShown_.clear();
  isRecovering = true;
  // Must be off before the Disconnect below, or OnDisconnected would take that cut for a failed
  // retry.
  retrying_ = false;
  joiningAsNewPlayer_ = false;
  MatchTrace& trace = world().Local<MatchTrace>();
  trace.Record("watchdog", {{"reason", reason}, {"room", inRoom ? savedRoomName : ""}});
  if (inRoom) trace.Record("left_room", {{"cause", reason}});
  ShowWindow("Связь потеряна. Попробуйте переподключиться.");
  cuttingConnection_ = true;
  relay().Disconnect();
  cuttingConnection_ = false;
}

void ReconnectAndJoin::OnDisconnected(DisconnectCause cause) {
  if (isDuplicate_ || relay().OfflineMode()) return;
  // Tested before isRecovering, which is still set during a retry: the other order would swallow
  // the failure and leave the player without a window.
  if (retrying_) {
    // The retry's connection did not come up: the window comes back for another try.
    retrying_ = false;
    ShowWindow("Связь потеряна. Попробуйте переподключиться.");
    return;
  }
  if (isRecovering || cuttingConnection_) return;
  // A disconnect this client asked for (a region change, a leave button) is no
  // loss, and neither is a connection that never came up (no relay there): the
  // region line says so.
  if (cause == DisconnectCause::DisconnectByClientLogic || cause == DisconnectCause::ExceptionOnConnect) return;
  log().Warning(std::string("Дисконнект зафиксирован. Причина: ") + ToString(cause));
  StartRecovery(std::string("disconnect:") + ToString(cause));
}

void ReconnectAndJoin::Retry() {
  if (!HasNetworkRoute()) {
    SetStatus("Интернета всё ещё нет. Проверьте подключение.");
    return;
  }
  // Stays off through the pause, so a second press cannot start a second routine. Every way out of
  // RetryRoutine turns it on again.
  SetRetryInteractable(false);
  SetStatus("Очистка локальной сцены и запуск сокета...");
  DestroyOwnPlayers();
  StartCoroutine(RetryRoutine());
}

void ReconnectAndJoin::DestroyOwnPlayers() {
  for (GameObject* g : world().FindGameObjectsWithTag("Player")) {
    const NetworkView* view = g->GetComponent<NetworkView>();
    // Only objects this client owns are removed; the other players' objects stay.
    if (view && view->IsMine()) world().Destroy(g);
  }
}

Routine ReconnectAndJoin::RetryRoutine() {
  // Real time, so the pause ends even when game time is slowed or stopped.
  co_await WaitForSecondsRealtime(kRetryPauseSeconds);
  const auto& auth = relay().AuthValues;
  if (!auth || auth->UserId.empty()) {
    log().Error("Критическая ошибка: UserId потерян! Rejoin невозможен.");
    SetStatus("Ошибка сессии. Вернитесь в меню.");
    SetRetryInteractable(true);
    co_return;
  }
  // Back in the room, the map is loaded afresh and rebuilt from the room's state.
  relay().ReloadLevelOnNextJoin();
  retrying_ = relay().ConnectUsingSettings();
  CloseUIPanel();
  // CloseUIPanel has just hidden the window, so a refused connect has to bring it back; an
  // accepted one leaves it closed until a callback reports.
  if (!retrying_) ShowWindow("Связь потеряна. Попробуйте переподключиться.");
}

void ReconnectAndJoin::OnConnectedToMaster() {
  if (isDuplicate_ || !isRecovering || relay().OfflineMode()) return;
  // The connect has succeeded. Cleared before the rejoin, so a disconnect during that step is not
  // taken for a connect that failed.
  retrying_ = false;
  SetStatus("Синхронизация с матчем...");
  // The first of two ways back: only when this is refused is the room asked for by its saved name.
  if (relay().ReconnectAndRejoin()) return;
  log().Warning("ReconnectAndJoin: переподключение с возвратом отклонено, возвращаемся в комнату по имени");
  if (savedRoomName.empty()) {
    FailRecovery("Имя комнаты потеряно.");
    return;
  }
  if (!relay().RejoinRoom(savedRoomName)) FailRecovery("Ошибка инициализации возврата.");
}

void ReconnectAndJoin::OnJoinRoomFailed(short returnCode, const std::string& message) {
  if (isDuplicate_ || !isRecovering) return;
  // The flag allows one fallback for each recovery: the first "rejoiner not found" leads to a
  // plain JoinRoom, and if that fails too, whatever the code, the recovery ends in FailRecovery.
  if (returnCode == static_cast<short>(net::ErrorCode::JoinFailedWithRejoinerNotFound) && !joiningAsNewPlayer_ &&
      !savedRoomName.empty()) {
    // The room kept no seat for us: come back into it as a new player.
    joiningAsNewPlayer_ = true;
    if (relay().JoinRoom(savedRoomName)) return;
  }
  log().Warning("ReconnectAndJoin: вернуться в комнату не удалось: " + message);
  FailRecovery("Ошибка инициализации возврата.");
}

void ReconnectAndJoin::FailRecovery(const std::string& text) {
  isRecovering = false;
  joiningAsNewPlayer_ = false;
  ShowWindow(text);
}

void ReconnectAndJoin::OnJoinedRoom() {
  if (isDuplicate_) return;
  // Noted before the recovery test, because a room entered in the ordinary way must be known to a
  // later recovery as well.
  if (const Room* room = relay().CurrentRoom()) roomShown_ = room->Name();
  if (!isRecovering) return;
  isRecovering = false;
  joiningAsNewPlayer_ = false;
  // Gives the restored connection a full checkInterval before it is judged again.
  timer = 0.0f;
  const Room* room = relay().CurrentRoom();
  world().Local<MatchTrace>().Record("rejoined", {{"room", room ? room->Name() : savedRoomName}});
  CloseUIPanel();
}

void ReconnectAndJoin::OnLeftRoom() {
  if (isDuplicate_) return;
  // A room left in the ordinary way is forgotten, so a later loss does not try to go back to it.
  roomShown_.clear();
  world().Local<MatchTrace>().Record("left_room", {{"cause", "leave"}});
}

void ReconnectAndJoin::Exit() {
  isRecovering = false;
  retrying_ = false;
  // isRecovering is already off here, so this flag is what stops an OnDisconnected raised inside
  // the call from starting a new recovery.
  cuttingConnection_ = true;
  relay().Disconnect();
  cuttingConnection_ = false;
  if (recoveryWindow) recoveryWindow->SetActive(false);
  world().LoadScene(kMenuScene);
}

void ReconnectAndJoin::CloseUIPanel() {
  if (recoveryWindow) recoveryWindow->SetActive(false);
  SetRetryInteractable(true);
}

void ReconnectAndJoin::ShowWindow(const std::string& text) {
  if (recoveryWindow) recoveryWindow->SetActive(true);
  SetStatus(text);
  SetRetryInteractable(true);
}

void ReconnectAndJoin::SetStatus(const std::string& text) {
  if (statusText) statusText->SetText(text);
}

void ReconnectAndJoin::SetRetryInteractable(bool on) {
  if (retryButton) retryButton->interactable = on;
}

}  // namespace hw

#include "game/garden/end/EvocuationScript.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Canvas.h"
#include "game/common/MasterSwitchHook.h"
#include "game/common/NetRole.h"
#include "game/progression/CoinWallet.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/trace/MatchTrace.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "net/client/Room.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

const std::string kPlayerTag = "Player";

int ViewIdOf(const GameObject* hero) {
  const NetworkView* v = hero ? hero->GetComponent<NetworkView>() : nullptr;
  return v ? v->ViewID() : 0;
}

}  // namespace

EvocuationScript::EvocuationScript() = default;
EvocuationScript::~EvocuationScript() = default;

void EvocuationScript::Awake() {
  LeaveOp::Receive<&EvocuationScript::Leave_RPC>(GetComponent<NetworkView>(), this);
  AskLeaveOp::Receive<&EvocuationScript::AskLeave_RPC>(GetComponent<NetworkView>(), this);
  masterSwitch_ = std::make_unique<MasterSwitchHook>(world(), [this] { AskAgain(); });
}

void EvocuationScript::OnDestroy() { masterSwitch_.reset(); }

void EvocuationScript::OnEnable() {
  // The director switches the zone on once; that is when its clock starts.
  if (opened_) return;
  opened_ = true;
  currentTime = timeToLeave;
  ShareClock();
}

void EvocuationScript::ShareClock() {
  auto* relay = world().TryLocal<RelayClient>();
  Room* room = relay && relay->InRoom() ? relay->CurrentRoom() : nullptr;
  if (!room) return;
  if (IsMaster(world())) {
    room->SetMasterOnlyProperties({{kClockEndKey, NetValue(relay->ServerTime() + static_cast<double>(currentTime))}});
    return;
  }
  // Whoever saw the zone open with the master's call runs the same clock; one
  // who joined later (or opened it from the room's state) would start a fresh
  // one and refuse the master's end of the match for a whole arrival time.
  const auto found = room->CustomProperties().find(kClockEndKey);
  const double* end = found == room->CustomProperties().end() ? nullptr : found->second.get_if<double>();
  if (!end || !std::isfinite(*end)) return;
  currentTime = static_cast<float>(std::clamp(*end - relay->ServerTime(), 0.0, static_cast<double>(timeToLeave)));
}

void EvocuationScript::Update() {
  // A hero that died inside never stepped out: its place in the zone goes with it.
  if (isInZONE && !ownHero_) isInZONE = false;
  if (!isCanTime || isGameEnded_) return;
  if (currentTime > 0.0f) currentTime -= world().time().deltaTime;
  if (currentTime <= 0.0f && isInZONE) Leave();
}

// ---------------------------------------------------------------- who is inside

GameObject* EvocuationScript::OwnHero(Collider* other) const {
  if (!other) return nullptr;
  GameObject* g = other->gameObject();
  if (!g->CompareTag(kPlayerTag)) return nullptr;
  auto* v = g->GetComponentInParent<NetworkView>();
  if (v) return v->IsMine() ? v->gameObject() : nullptr;
  // A hero without a network view can only be the lone player's.
  return RoleOf(world()) == NetRole::Alone ? g : nullptr;
}

void EvocuationScript::OnTriggerEnter(Collider* other) {
  GameObject* hero = OwnHero(other);
  if (!hero) return;
  log().Info("Наш игрок вошел в зону эвакуации");
  isInZONE = true;
  ownHero_ = hero;
  world().Local<MatchTrace>().Record("evac_enter", {{"view", ViewIdOf(hero)}});
}

void EvocuationScript::OnTriggerExit(Collider* other) {
  // Once the departure has begun nobody steps out: the scene only goes away.
  if (leaving_) return;
  GameObject* hero = OwnHero(other);
  if (!hero) return;
  log().Info("Наш игрок вышел из зоны эвакуации");
  isInZONE = false;
  ownHero_ = nullptr;
  world().Local<MatchTrace>().Record("evac_exit", {{"view", ViewIdOf(hero)}});
}

bool EvocuationScript::HeroOfStandsInZone(const Player* sender) const {
  const auto* volume = GetComponent<Collider>();
  if (!sender || !volume) return false;
  Bounds area = volume->bounds();
  area.extents += Vector3::one() * kSenderPositionSlack;
  for (GameObject* hero : world().FindGameObjectsWithTag(kPlayerTag)) {
    const auto* v = hero->GetComponent<NetworkView>();
    const Player* owner = v ? v->Owner() : nullptr;
    if (owner && owner->ActorNumber() == sender->ActorNumber() && area.Contains(hero->transform()->position())) {
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- leaving

void EvocuationScript::Leave() {
  if (isGameEnded_) return;
  // Only this client's own hero, standing in the open zone, can end the match.
  if (!isOpen() || !isInZONE || !ownHero_) return;
  auto* v = GetComponent<NetworkView>();
  if (RoleOf(world()) == NetRole::Alone || !v || !v->ViewID()) {
    Leave_Offline();
    return;
  }
  isGameEnded_ = true;
  const Player* me = world().Local<RelayClient>().LocalPlayer();
  const int actor = me ? me->ActorNumber() : 0;
  if (IsMaster(world())) {
    LeaveOp::Send(*v, actor);
    return;
  }
  // This client's hero is out: its own match ends now, the others' when the master agrees.
  EndFor(actor);
  askPending_ = true;
  AskLeaveOp::Send(*v);
}

void EvocuationScript::AskAgain() {
  if (!askPending_) return;
  if (IsMaster(world())) {
    AnswerOwnAsk();
    return;
  }
  if (auto* v = GetComponent<NetworkView>()) AskLeaveOp::Send(*v);
}

void EvocuationScript::AnswerOwnAsk() {
  if (!askPending_ || !IsMaster(world())) return;
  askPending_ = false;
  // The hero stood in the open zone when this client asked; its match has ended here since.
  const Player* me = world().Local<RelayClient>().LocalPlayer();
  if (auto* v = GetComponent<NetworkView>()) LeaveOp::Send(*v, me ? me->ActorNumber() : 0);
}

void EvocuationScript::AskLeave_RPC(const NetworkMessageInfo& info) {
  // This client's own ask, come back because it became master on the way.
  if (info.Sender && info.Sender->IsLocal()) {
    AnswerOwnAsk();
    return;
  }
  if (!IsMaster(world()) || leaving_ || !info.Sender) return;
  // A zone that has not opened here, or an asker whose hero is nowhere near
  // it, cannot end the match.
  if (!opened_ || !gameObject()->activeInHierarchy() || currentTime > kSenderClockSlack) {
    log().Warning("AskLeave_RPC refused: the evacuation zone is not open on the master");
    return;
  }
  if (!HeroOfStandsInZone(info.Sender)) {
    log().Warning("AskLeave_RPC refused: the sender's hero is not in the evacuation zone");
    return;
  }
  isGameEnded_ = true;
  if (auto* v = GetComponent<NetworkView>()) LeaveOp::Send(*v, info.Sender->ActorNumber());
}

void EvocuationScript::Leave_RPC(int leaverActor, const NetworkMessageInfo& info) {
  // The master's end of the match answers any ask of this client's.
  askPending_ = false;
  if (leaving_) return;
  // The master's own leave is checked here: a call it sends itself runs at once.
  const bool ownLeave = info.Sender && info.Sender->IsLocal() && info.Sender->ActorNumber() == leaverActor;
  if (ownLeave && !(isOpen() && isInZONE)) {
    log().Warning("Leave_RPC refused: this client's hero is not in the open evacuation zone");
    return;
  }
  // The master's opening of the zone came before its leave; this copy's clock
  // may trail the master's by the message's way.
  const bool fromHere = info.Sender && info.Sender->IsLocal();
  if (!fromHere && (!opened_ || !gameObject()->activeInHierarchy() || currentTime > kSenderClockSlack)) {
    log().Warning("Leave_RPC refused: the evacuation zone is not open on this client");
    return;
  }
  EndFor(leaverActor);
}

void EvocuationScript::EndFor(int leaverActor) {
  if (leaving_) return;
  isGameEnded_ = true;
  RecordLeave(leaverActor);
  Leave_Offline();
}

void EvocuationScript::RecordLeave(int leaverActor) {
  int view = 0;
  for (GameObject* hero : world().FindGameObjectsWithTag(kPlayerTag)) {
    const auto* v = hero->GetComponent<NetworkView>();
    const Player* owner = v ? v->Owner() : nullptr;
    if (owner && owner->ActorNumber() == leaverActor) view = v->ViewID();
  }
  world().Local<MatchTrace>().Record("match_leave", {{"actor", leaverActor}, {"view", view}});
}

void EvocuationScript::Leave_Offline() {
  if (leaving_) return;
  leaving_ = true;
  if (RoleOf(world()) == NetRole::Alone) {
    world().Local<MatchTrace>().Record("match_leave", {{"actor", 0}, {"view", ViewIdOf(ownHero_.get())}});
  }
  isCanTime = false;
  SwitchToDepartureCamera();
  StartCoroutine(EndRoutine());
}

void EvocuationScript::SwitchToDepartureCamera() {
  for (Camera* c : world().FindObjectsOfType<Camera>()) c->SetEnabled(false);
  if (leaveAnimCamera) {
    leaveAnimCamera->SetActive(true);
    if (auto* c = leaveAnimCamera->GetComponentInChildren<Camera>(true)) c->SetEnabled(true);
  }
}

Routine EvocuationScript::EndRoutine() {
  for (Canvas* c : world().FindObjectsOfType<Canvas>()) {
    if (c->isRootCanvas()) c->SetEnabled(false);
  }
  if (defPanelOnUI) defPanelOnUI->SetActive(false);
  if (animator) animator->SetBool("End", true);
  co_await WaitForSeconds(kDepartureSeconds);
  if (mainCanvas) {
    mainCanvas->SetActive(true);
    if (auto* c = mainCanvas->GetComponent<Canvas>()) c->SetEnabled(true);
  }
  if (winPanelOnUI) winPanelOnUI->SetActive(true);
  if (auto* ledger = world().FindObjectOfType<OfflineCoinsInGameplay>()) {
    if (!ledger->settled()) ledger->SettleMatch(CurrentCoinMultiplier(world()));
  }
}

}  // namespace hw

/*
 * Ties a networked object to its World's relay client and routes incoming calls to the components
 * registered for them. Questions of control, ownership changes and outgoing calls are passed on to
 * the client, while the view keeps its identity and the table of receivers. Dispatch finds the
 * method name, then runs the living bindings whose argument types fit. Awake registers a scene
 * view that has no id yet, and OnDestroy reports only a view that has one.
 */
#include "net/views/NetworkView.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "net/client/RelayCallbacks.h"
#include "net/client/RelayClient.h"

namespace hw {

RelayClient& NetworkView::client() const { return world().Local<RelayClient>(); }

bool NetworkView::IsMine() const { return client().IsViewMine(*this); }

Player* NetworkView::Owner() const { return ownerActorNr_ == 0 ? nullptr : client().FindPlayer(ownerActorNr_); }

Player* NetworkView::Controller() const { return client().FindPlayer(ControllerActorNr()); }

int NetworkView::ControllerActorNr() const { return client().ControllerOf(*this); }

void NetworkView::RequestOwnership() { client().RequestOwnership(*this); }

void NetworkView::TransferOwnership(int actorNumber) { client().TransferOwnership(*this, actorNumber); }

// A null player becomes actor 0, which hands the view to the room.
void NetworkView::TransferOwnership(const Player* player) { TransferOwnership(player ? player->ActorNumber() : 0); }

// A null player gives -1 rather than 0, because 0 already denotes the room as an owner.
int NetworkView::TargetActor(const Player* p) { return p ? p->ActorNumber() : -1; }

void NetworkView::SendRpc(const std::string& methodName, RpcTarget target, int targetActor, std::vector<NetValue> args) {
  client().SendRpc(*this, methodName, target, targetActor, std::move(args));
}

void NetworkView::UnregisterRpcs(const Component* target) {
  for (auto& [name, list] : rpcs_) {
    // Bindings whose owner is gone are swept out along with those of `target`.
    std::erase_if(list, [&](const auto& b) { return b->owner.get() == target || !b->owner; });
  }
}

bool NetworkView::Dispatch(const std::string& methodName, const std::vector<NetValue>& args,
                           const NetworkMessageInfo& info) {
  auto it = rpcs_.find(methodName);
  if (it == rpcs_.end()) {
    LogNoMatch(methodName, args);
    return false;
  }
  // A receiver may register or destroy while the call runs: work on a copy.
  const auto bindings = it->second;
  bool matched = false;
  for (const auto& b : bindings) {
    // The owner is tested right before each call because an earlier receiver in this loop may have
    // destroyed it, and b->call holds only a raw pointer to its target.
    if (!b->owner || !b->matches(args)) continue;
    // Set ahead of the call, so a receiver that throws still counts as a match and the remaining
    // ones still run.
    matched = true;
    try {
      b->call(args, info);
    } catch (const std::exception& e) {
      log().Error("remote call \"" + methodName + "\" on " + name() + " threw: " + e.what());
    }
  }
  // Reached with a known name when no living receiver fits, for example one registered for a
  // single int and called with two values.
  if (!matched) LogNoMatch(methodName, args);
  return matched;
}

void NetworkView::LogNoMatch(const std::string& methodName, const std::vector<NetValue>& args) const {
  std::string types;
  for (const NetValue& v : args) types += (types.empty() ? "" : ", ") + NetValueTypeName(v);
  log().Error("NetworkView " + std::to_string(viewId_) + " (" + name() + ") has no method \"" + methodName +
              "\" that takes " + std::to_string(args.size()) + " argument(s)" + (types.empty() ? "" : ": " + types));
}

std::vector<NetworkObservable*> NetworkView::Observables() const {
  std::vector<NetworkObservable*> out;
  if (ObservedComponents.empty()) {
    for (const auto& c : gameObject()->components()) {
      if (!c->IsAlive()) continue;
      if (auto* o = dynamic_cast<NetworkObservable*>(c.get())) out.push_back(o);
    }
    return out;
  }
  for (const Ref<Component>& c : ObservedComponents) {
    // The cast gives null for a component that is not a NetworkObservable, so such an entry drops
    // out and the rest keep their order.
    if (auto* o = dynamic_cast<NetworkObservable*>(c.get())) out.push_back(o);
  }
  return out;
}

void NetworkView::Awake() {
  if (viewId_ == 0 && sceneViewId != 0) client().RegisterSceneView(*this);
}

void NetworkView::OnDestroy() {
  if (viewId_ != 0) client().OnViewDestroyed(*this);
}

void NetworkView::AssignIdentity(Identity id) {
  viewId_ = id.viewId;
  ownerActorNr_ = id.ownerActorNr;
  creatorActorNr_ = id.creatorActorNr;
  isSceneView_ = id.isSceneView;
  templateName_ = std::move(id.templateName);
  instantiationData_ = std::move(id.instantiationData);
  // Values streamed under the former identity must not be what the next update is compared with.
  lastStreamed_.clear();
}

}  // namespace hw

// The relay client's networked objects: view ids, creation, destruction and ownership.
#include <algorithm>
#include <exception>

#include "net/client/RelayClient.h"
#include "net/protocol/ProtocolLimits.h"
#include "net/protocol/ViewIds.h"
#include "net/views/NetworkView.h"

namespace hw {

// ---------------------------------------------------------------- networked objects

int RelayClient::AllocateViewNumber() {
  // Returns the first free id of this client's block, or 0, the id of a view that is not
  // networked, once the block is used up. The counter only moves forward here: at 5, with the ids
  // numbered 5 and 6 still live, it returns the one numbered 7 and stands at 8.
  const int actor = localPlayer_->ActorNumber();
  while (nextViewNumber_ < net::kViewIdsPerActor) {
    const int id = net::MakeViewId(actor, nextViewNumber_++);
    if (!GetView(id)) return id;
  }
  return 0;
}

// Views beyond kMaxViewsPerObject get no id and the result is still true. On failure, the numbers
// already drawn stay used, as the counter is not wound back.
bool RelayClient::AllocateViewIds(net::InstantiateMsg& m, size_t views) {
  m.viewIds.clear();
  for (size_t i = 0; i < views && i < net::kMaxViewsPerObject; ++i) {
    const int id = AllocateViewNumber();
    if (id == 0) return false;
    m.viewIds.push_back(id);
  }
  return true;
}

void RelayClient::RegisterView(NetworkView& view) {
  // The view's own id is the key, so AssignIdentity must come first. An entry already under that
  // id is replaced, which is why callers check for duplicates beforehand.
  views_[view.ViewID()] = Ref<NetworkView>(&view);
}

// Gives a view placed in the scene its identity. On a bad or duplicate id it returns before that,
// leaving the view unregistered.
void RelayClient::RegisterSceneView(NetworkView& view) {
  const int id = view.sceneViewId;
  if (!net::IsSceneViewId(id)) {
    world_.log().Error("Relay: scene view id " + std::to_string(id) + " of \"" + view.name() + "\" is out of range.");
    return;
  }
  // An entry whose view is gone reads as null, so a freshly loaded scene can take the same ids
  // again.
  if (GetView(id)) {
    world_.log().Error("Relay: scene view id " + std::to_string(id) + " of \"" + view.name() + "\" is already used.");
    return;
  }
  NetworkView::Identity identity;
  identity.viewId = id;
  // Ownership the room has recorded for this id applies even though the view registers later;
  // without a record the room owns it.
  identity.ownerActorNr = SceneViewOwner(id);
  identity.isSceneView = true;
  view.AssignIdentity(std::move(identity));
  RegisterView(view);
}

int RelayClient::SceneViewOwner(int viewId) const {
  auto it = sceneViewOwners_.find(viewId);
  return it == sceneViewOwners_.end() ? net::kRoomActor : it->second;
}

void RelayClient::OnViewDestroyed(NetworkView& view) {
  auto it = views_.find(view.ViewID());
  // Erases the entry only if it is dead or still refers to this view, so a late call for an old
  // view cannot remove a newer one under the same id.
  if (it != views_.end() && (it->second.get() == &view || !it->second)) views_.erase(it);
}

NetworkView* RelayClient::GetView(int viewId) const {
  auto it = views_.find(viewId);
  // Null covers both an unknown id and an entry whose view no longer exists.
  return it == views_.end() ? nullptr : it->second.get();
}

GameObject* RelayClient::Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                                     std::uint8_t group, std::vector<NetValue> data) {
  return InstantiateNetworked(templateName, position, rotation, group, std::move(data), false);
}

GameObject* RelayClient::InstantiateRoomObject(const std::string& templateName, Vector3 position,
                                               Quaternion rotation, std::uint8_t group, std::vector<NetValue> data) {
  return InstantiateNetworked(templateName, position, rotation, group, std::move(data), true);
}

GameObject* RelayClient::InstantiateNetworked(const std::string& templateName, Vector3 position, Quaternion rotation,
                                              std::uint8_t group, std::vector<NetValue> data, bool roomObject) {
  const char* op = roomObject ? "InstantiateRoomObject" : "Instantiate";
  if (!InRoom()) {
    world_.log().Error(std::string("Relay: ") + op + " of \"" + templateName + "\" needs a room.");
    return nullptr;
  }
  if (roomObject && !IsMasterClient()) {
    world_.log().Error(std::string("Relay: ") + op + " of \"" + templateName + "\": only the master client creates room objects.");
    return nullptr;
  }
  if (!world_.HasTemplate(templateName)) {
    world_.log().Error(std::string("Relay: ") + op + ": no template named \"" + templateName + "\".");
    return nullptr;
  }
  if (data.size() > net::kMaxCallArguments) {
    world_.log().Error(std::string("Relay: ") + op + " of \"" + templateName + "\": too much instantiation data.");
    return nullptr;
  }
  net::InstantiateMsg m;
  m.sender = localPlayer_->ActorNumber();
  // A room object belongs to the room, but its ids still come from the block of the master that
  // creates it.
  m.owner = roomObject ? net::kRoomActor : m.sender;
  m.templateName = templateName;
  m.position = position;
  m.rotation = rotation;
  m.group = group;
  m.data = std::move(data);
  m.roomObject = roomObject;
  // Building comes before sending because it writes the view ids into m, and the other clients
  // need those same ids.
  GameObject* g = BuildNetworkedObject(m, true);
  if (g && !offline_ && !Send(m, net::Delivery::Reliable, std::string(op) + " of \"" + templateName + "\"")) {
    // Nobody else will ever have it: a local copy would pass for a networked object.
    DestroyViewObject(g->GetComponent<NetworkView>());
    return nullptr;
  }
  return g;
}

GameObject* RelayClient::Discard(GameObject* g) {
  // Inactive before the construction scope ends, so none of its components wakes up.
  g->SetActive(false);
  world_.Destroy(g);
  return nullptr;
}

// Serves both directions: for a local creation it draws new ids into m, for a received one it uses
// the ids m brought. Null means that nothing usable was created.
GameObject* RelayClient::BuildNetworkedObject(net::InstantiateMsg& m, bool local) {
  GameObject* g = nullptr;
  std::vector<NetworkView*> views;
  {
    // Awake and OnEnable of the new object wait for this scope, so every view
    // knows its id and owner before any game component looks.
    World::ConstructionScope scope(world_);
    g = world_.Instantiate(m.templateName, m.position, m.rotation);
    if (!g) return nullptr;
    views = g->GetComponentsInChildren<NetworkView>(true);
    if (views.empty()) {
      world_.log().Error("Relay: template \"" + m.templateName + "\" has no NetworkView; it cannot be networked.");
      return Discard(g);
    }
    if (local && !AllocateViewIds(m, views.size())) {
      world_.log().Error("Relay: no view ids left for \"" + m.templateName + "\" in this client's block.");
      return Discard(g);
    }
    // A mismatch is only reported; the loop below stops at the shorter list.
    if (!local && views.size() != m.viewIds.size()) {
      world_.log().Warning("Relay: \"" + m.templateName + "\" has " + std::to_string(views.size()) +
                           " views here but arrived with " + std::to_string(m.viewIds.size()) + " ids.");
    }
    // Ids are matched to views by position, so the template must yield its views in the same order
    // on every client. With 3 views and 2 ids, the third view stays without an identity.
    for (size_t i = 0; i < views.size() && i < m.viewIds.size(); ++i) {
      NetworkView::Identity identity;
      identity.viewId = m.viewIds[i];
      identity.ownerActorNr = m.roomObject ? net::kRoomActor : m.owner;
      identity.creatorActorNr = m.sender;
      identity.templateName = m.templateName;
      // Copied for each view, since the next views need the data and a local creation still has to
      // send m.
      identity.instantiationData = m.data;
      views[i]->AssignIdentity(std::move(identity));
      RegisterView(*views[i]);
    }
  }
  // The scope has ended and Awake has run, and game code there may have destroyed the object.
  if (!g->IsAlive()) return nullptr;
  const NetworkMessageInfo info = InfoFor(views.front(), m.sender, ServerTime());
  // These callbacks come after Awake. Each is guarded on its own, so one that throws neither stops
  // the others nor makes the creation fail.
  for (auto* cb : g->GetComponentsInChildren<NetworkInstantiateCallback>(true)) {
    try {
      cb->OnNetworkInstantiate(info);
    } catch (const std::exception& e) {
      world_.log().Error("OnNetworkInstantiate of \"" + m.templateName + "\" threw: " + e.what());
    }
  }
  return g;
}

void RelayClient::On(const net::InstantiateMsg& msg) {
  if (!room_) return;
  if (msg.viewIds.empty()) return;
  // Every id is checked before anything is built, so a clash cannot leave a partly registered
  // object behind.
  for (int id : msg.viewIds) {
    if (GetView(id)) {
      world_.log().Warning("Relay: \"" + msg.templateName + "\" arrived with view id " + std::to_string(id) +
                           ", which is already in use; not created.");
      return;
    }
  }
  if (!world_.HasTemplate(msg.templateName)) {
    world_.log().Error("Relay: cannot create \"" + msg.templateName + "\": no such template.");
    return;
  }
  net::InstantiateMsg m = msg;
  // After a rejoin our own earlier objects come back from the room: new ids go past them.
  for (int id : m.viewIds) {
    // With the next number at 1 and own ids numbered 3 and 7 in the message, it goes to 4 and then
    // to 8.
    if (net::ActorOfViewId(id) == localPlayer_->ActorNumber())
      nextViewNumber_ = std::max(nextViewNumber_, id % net::kViewIdsPerActor + 1);
  }
  BuildNetworkedObject(m, false);
}

void RelayClient::Destroy(NetworkView* view) {
  if (view) Destroy(view->gameObject());
}

void RelayClient::Destroy(GameObject* g) {
  if (!g || !g->IsAlive()) return;
  NetworkView* view = g->GetComponent<NetworkView>();
  if (!view || view->ViewID() == 0 || !InRoom() || offline_) {
    // Nobody else needs to hear of it here. DestroyViewObject ignores a null view, so the direct
    // Destroy after it covers objects without one.
    DestroyViewObject(view);
    world_.Destroy(g);
    return;
  }
  // The master may also remove objects that another player controls.
  if (!IsViewMine(*view) && !IsMasterClient()) {
    world_.log().Error("Relay: Destroy of \"" + g->name() + "\" (view " + std::to_string(view->ViewID()) +
                       ") refused: another client controls it.");
    return;
  }
  Send(net::DestroyMsg{view->ViewID()});
  DestroyViewObject(view);
  world_.Destroy(g);
}

void RelayClient::DestroyViewObject(NetworkView* view) {
  if (!view) return;
  // Forget every view of the object now, so nothing more is delivered to it
  // in the frames before the engine removes it.
  for (NetworkView* v : view->gameObject()->GetComponentsInChildren<NetworkView>(true)) OnViewDestroyed(*v);
  world_.Destroy(view->gameObject());
}

void RelayClient::On(const net::DestroyedMsg& m) {
  // An id not found here, for instance because the object was already removed locally, is ignored.
  if (NetworkView* view = GetView(m.viewId)) DestroyViewObject(view);
}

void RelayClient::DestroyAllNetworkedObjects() {
  // Collected first because DestroyViewObject erases from views_, which would break a loop running
  // over the map.
  std::vector<NetworkView*> doomed;
  for (auto& [id, ref] : views_) {
    NetworkView* v = ref.get();
    if (v && !v->IsSceneView()) doomed.push_back(v);
  }
  for (NetworkView* v : doomed) DestroyViewObject(v);
  // Scene views belong to the level and survive; they fall back to the room, since the players who
  // owned them no longer count.
  for (auto& [id, ref] : views_) {
    if (NetworkView* v = ref.get()) v->SetOwnerActorNr(net::kRoomActor);
  }
  std::erase_if(views_, [](const auto& e) { return !e.second || !e.second->IsSceneView(); });
}

// ---------------------------------------------------------------- ownership

int RelayClient::ControllerOf(const NetworkView& view) const {
  // Outside a room this client controls everything. In a room the owner does while active;
  // otherwise the master stands in: with owner 3 inactive and master 1 the answer is 1. The owner
  // itself is not changed, so control returns to 3 once that player is active again.
  if (!InRoom()) return localPlayer_->ActorNumber();
  const int owner = view.OwnerActorNr();
  if (owner != net::kRoomActor) {
    const Player* p = room_->GetPlayer(owner);
    if (p && !p->IsInactive()) return owner;
  }
  return room_->MasterClientId();
}

bool RelayClient::IsViewMine(const NetworkView& view) const {
  if (!InRoom()) return true;
  return ControllerOf(view) == localPlayer_->ActorNumber();
}

void RelayClient::ApplyOwner(NetworkView& view, int newOwner, int previousOwner) {
  view.SetOwnerActorNr(newOwner);
  // With nothing to compare against, the next update counts as changed and is sent, even if this
  // client streamed the same values when it last had control.
  view.lastStreamed().clear();
  Player* previous = FindPlayer(previousOwner);
  // Listeners run after the change and so see the new owner; previous can be null, for example
  // when that player is gone.
  Notify([&](RelayCallbacks& c) { c.OnOwnershipTransfered(view, previous); });
}

// Online this only asks: the owner changes when an OwnershipChangedMsg arrives, so callers must
// not assume control on return. Offline it is applied at once.
void RelayClient::RequestOwnership(NetworkView& view) {
  if (view.ViewID() == 0 || !InRoom()) return;
  if (view.OwnershipTransfer == OwnershipOption::Fixed) {
    world_.log().Warning("Relay: RequestOwnership of view " + std::to_string(view.ViewID()) + " refused: its ownership is fixed.");
    return;
  }
  const int local = localPlayer_->ActorNumber();
  if (view.OwnerActorNr() == local) return;
  if (offline_) {
    ApplyOwner(view, local, view.OwnerActorNr());
    return;
  }
  Send(net::RequestOwnershipMsg{view.ViewID()});
}

void RelayClient::TransferOwnership(NetworkView& view, int newOwner) {
  if (view.ViewID() == 0 || !InRoom()) return;
  // Control is what counts, not ownership: the master may hand over a view it does not own.
  if (!IsViewMine(view) && !IsMasterClient()) {
    world_.log().Warning("Relay: TransferOwnership of view " + std::to_string(view.ViewID()) + " refused: not its controller.");
    return;
  }
  if (offline_) {
    ApplyOwner(view, newOwner, view.OwnerActorNr());
    return;
  }
  Send(net::TransferOwnershipMsg{view.ViewID(), newOwner});
}

void RelayClient::On(const net::OwnershipRequestedMsg& m) {
  NetworkView* view = GetView(m.viewId);
  Player* requester = FindPlayer(m.requester);
  // Only the controller answers a request; other clients that receive it do nothing.
  if (!view || !requester || !IsViewMine(*view)) return;
  switch (view->OwnershipTransfer) {
    case OwnershipOption::Fixed: return;
    // The controller test above means TransferOwnership will not refuse this.
    case OwnershipOption::Takeover: TransferOwnership(*view, m.requester); return;
    case OwnershipOption::Request:
      // The decision is left to the game: nothing changes unless a listener calls
      // TransferOwnership.
      Notify([&](RelayCallbacks& c) { c.OnOwnershipRequest(*view, *requester); });
      return;
  }
}

void RelayClient::On(const net::OwnershipChangedMsg& m) {
  // Online this is where a requested or transferred ownership takes effect, for the client that
  // asked as well.
  if (NetworkView* view = GetView(m.viewId)) ApplyOwner(*view, m.newOwner, m.previousOwner);
}

}  // namespace hw

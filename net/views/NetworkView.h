#pragma once
// A networked object's identity on the relay: its view id, its owner, the
// remote calls its components receive and the state they stream.
//
// Remote-call receivers register by name with the member function that takes
// the call, e.g. in Awake:
//   view->RegisterRpc("TakeDamageRPC", this, &ZombieHealth::TakeDamageRPC);
// The argument types are taken from the member function (a last parameter of
// type const NetworkMessageInfo& receives the sender and time). A call reaches
// every registration of its name whose argument types match, disabled
// components and inactive objects included; a call that matches none logs an
// error naming the method.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "net/client/NetValue.h"
#include "net/client/NetworkMessageInfo.h"
#include "net/client/RelayTypes.h"

namespace hw {

class Player;
class RelayClient;

/// How the owner streams the observed components to the other clients.
enum class ViewSynchronization {
  Off,                 ///< Nothing is streamed.
  Reliable,            ///< Every send tick, sent reliably and in order.
  Unreliable,          ///< Every send tick; a lost update is simply superseded.
  UnreliableOnChange,  ///< Like Unreliable, but only when the values changed since the last update.
};

/// What RequestOwnership does.
enum class OwnershipOption {
  Fixed,     ///< Ownership never moves by request (TransferOwnership by the owner still works).
  Takeover,  ///< The requester becomes the owner at once.
  Request,   ///< The owner is asked (OnOwnershipRequest) and may transfer.
};

class NetworkView : public Component {
 public:
  /// Editor setting of views placed in a scene: the same id on every client
  /// (room-owned, controlled by the master). [Limit: 1..999] 0 = not a scene view.
  int sceneViewId = 0;
  ViewSynchronization Synchronization = ViewSynchronization::UnreliableOnChange;
  OwnershipOption OwnershipTransfer = OwnershipOption::Takeover;
  /// Components streamed in this order; they must implement NetworkObservable.
  /// Empty: every NetworkObservable on this object, in component order.
  std::vector<Ref<Component>> ObservedComponents;

  // ---- Identity ----
  /// 0 for an object that is not networked.
  int ViewID() const { return viewId_; }
  /// True on the client that controls this view: its owner, or the master for
  /// room views and for views whose owner is no longer in the room. A client
  /// that is alone (not in a room) controls everything it has.
  bool IsMine() const;
  /// The owning player; null for room views.
  Player* Owner() const;
  /// The player that controls the view now (the master for room views).
  Player* Controller() const;
  /// 0 for room views.
  int OwnerActorNr() const { return ownerActorNr_; }
  int ControllerActorNr() const;
  int CreatorActorNr() const { return creatorActorNr_; }
  bool IsRoomView() const { return ownerActorNr_ == 0; }
  bool IsSceneView() const { return isSceneView_; }
  /// The data given to Instantiate.
  const std::vector<NetValue>& InstantiationData() const { return instantiationData_; }
  /// Template name for networked instantiations; empty for scene views.
  const std::string& templateName() const { return templateName_; }

  // ---- Ownership ----
  /// Asks to become the owner, as the view's OwnershipTransfer allows.
  void RequestOwnership();
  /// Hands the view to `actorNumber` (0 makes it a room view). Only the
  /// controller's request takes effect.
  void TransferOwnership(int actorNumber);
  void TransferOwnership(const Player* player);

  // ---- Remote calls ----
  template <class... Args>
  void RPC(const std::string& methodName, RpcTarget target, const Args&... args) {
    SendRpc(methodName, target, -1, {ToNetValue(args)...});
  }
  /// To one player (this client runs it at once when that player is itself).
  template <class... Args>
  void RPC(const std::string& methodName, const Player* targetPlayer, const Args&... args) {
    SendRpc(methodName, RpcTarget::Player, TargetActor(targetPlayer), {ToNetValue(args)...});
  }

  /// Any return value of the receiver is ignored; const receivers are fine too.
  template <class C, class R, class... A>
  void RegisterRpc(const std::string& methodName, C* target, R (C::*method)(A...)) {
    Register<C, R (C::*)(A...), A...>(methodName, target, method);
  }
  template <class C, class R, class... A>
  void RegisterRpc(const std::string& methodName, C* target, R (C::*method)(A...) const) {
    Register<C, R (C::*)(A...) const, A...>(methodName, target, method);
  }
  /// Removes every registration of `target`.
  void UnregisterRpcs(const Component* target);
  bool HasRpc(const std::string& methodName) const { return rpcs_.count(methodName) != 0; }

  /// Runs a received or local call on the registered receivers. False (and an
  /// error line naming the method) when no registration matches the arguments.
  bool Dispatch(const std::string& methodName, const std::vector<NetValue>& args, const NetworkMessageInfo& info);

  // ---- Streaming ----
  /// The observed components that implement NetworkObservable, in stream order.
  std::vector<class NetworkObservable*> Observables() const;

  // ---- Lifecycle ----
  void Awake() override;
  void OnDestroy() override;

 private:
  friend class RelayClient;
  // ---- Set by the relay client ----
  struct Identity {
    int viewId = 0;
    int ownerActorNr = 0;
    int creatorActorNr = 0;
    bool isSceneView = false;
    std::string templateName;
    std::vector<NetValue> instantiationData;
  };
  void AssignIdentity(Identity id);
  void SetOwnerActorNr(int actor) { ownerActorNr_ = actor; }
  /// Last values streamed, for UnreliableOnChange.
  std::vector<NetValue>& lastStreamed() { return lastStreamed_; }
  /// The last streamed state was repeated reliably after it stopped changing.
  bool& streamSettled() { return streamSettled_; }

  struct Binding {
    Ref<Component> owner;
    std::vector<const char*> argTypes;
    std::function<bool(const std::vector<NetValue>&)> matches;
    std::function<void(const std::vector<NetValue>&, const NetworkMessageInfo&)> call;
  };
  template <class Tuple, class Seq> struct WirePrefix;
  template <class Tuple, size_t... I> struct WirePrefix<Tuple, std::index_sequence<I...>> {
    using type = std::tuple<std::tuple_element_t<I, Tuple>...>;
  };
  template <class C, class Method, class Wire, bool WithInfo> struct Binder;
  template <class C, class Method, class... W, bool WithInfo>
  struct Binder<C, Method, std::tuple<W...>, WithInfo> {
    static std::shared_ptr<const Binding> Make(C* target, Method method) {
      auto made = std::make_shared<Binding>();
      Binding& b = *made;
      b.owner = Ref<Component>(target);
      b.argTypes = {NetArg<NetArgType<W>>::Name()...};
      b.matches = [](const std::vector<NetValue>& v) { return Matches(v, std::index_sequence_for<W...>{}); };
      b.call = [target, method](const std::vector<NetValue>& v, const NetworkMessageInfo& info) {
        Call(target, method, v, info, std::index_sequence_for<W...>{});
      };
      return made;
    }
    template <size_t... I>
    static bool Matches(const std::vector<NetValue>& v, std::index_sequence<I...>) {
      return v.size() == sizeof...(W) && (NetArg<NetArgType<W>>::Is(v[I]) && ...);
    }
    template <size_t... I>
    static void Call(C* target, Method method, const std::vector<NetValue>& v, const NetworkMessageInfo& info,
                     std::index_sequence<I...>) {
      if constexpr (WithInfo) (target->*method)(NetArg<NetArgType<W>>::From(v[I])..., info);
      else (target->*method)(NetArg<NetArgType<W>>::From(v[I])...);
      (void)info;
    }
  };

  template <class C, class Method, class... A>
  void Register(const std::string& methodName, C* target, Method method);
  RelayClient& client() const;
  void SendRpc(const std::string& methodName, RpcTarget target, int targetActor, std::vector<NetValue> args);
  static int TargetActor(const Player* p);
  void LogNoMatch(const std::string& methodName, const std::vector<NetValue>& args) const;

  int viewId_ = 0;
  int ownerActorNr_ = 0;
  int creatorActorNr_ = 0;
  bool isSceneView_ = false;
  bool streamSettled_ = false;
  std::string templateName_;
  std::vector<NetValue> instantiationData_;
  std::vector<NetValue> lastStreamed_;
  /// Shared and immutable, so a call in progress survives registrations made by its receivers.
  std::map<std::string, std::vector<std::shared_ptr<const Binding>>> rpcs_;
};

template <class C, class Method, class... A>
void NetworkView::Register(const std::string& methodName, C* target, Method method) {
  static_assert(std::is_base_of_v<Component, C>, "remote-call receivers are components");
  using All = std::tuple<A...>;
  constexpr size_t n = sizeof...(A);
  if constexpr (n == 0) {
    rpcs_[methodName].push_back(Binder<C, Method, All, false>::Make(target, method));
  } else if constexpr (std::is_same_v<NetArgType<std::tuple_element_t<n - 1, All>>, NetworkMessageInfo>) {
    using Wire = typename WirePrefix<All, std::make_index_sequence<n - 1>>::type;
    rpcs_[methodName].push_back(Binder<C, Method, Wire, true>::Make(target, method));
  } else {
    rpcs_[methodName].push_back(Binder<C, Method, All, false>::Make(target, method));
  }
}

}  // namespace hw

#pragma once
// A networked operation declared once, as a type: its protocol name (letter for
// letter, the name is the wire protocol), who may send it, where it goes and
// its argument types. Sending it, registering its receiver and checking who
// sent it all come from that one declaration, so a misspelt name or a wrong
// argument type is a compile error and a forged call is refused before it
// reaches the receiver.
//
//   class ZombieHealth : public RemoteReceiver {
//    public:
//     using SyncHealthOp = RemoteOperation<"SyncHealthRPC", RemoteSender::Master, RpcTarget::Others, float>;
//     void SyncHealthRPC(float actualHealth);                       // may also take a trailing
//                                                                   // const NetworkMessageInfo&
//     // What Awake registers and tests check (after the methods it names):
//     using RemoteOperations = RemoteReceivers<ReceivedBy<SyncHealthOp, &ZombieHealth::SyncHealthRPC>>;
//   };
//   // Awake:
//   RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
//   // (or one at a time: SyncHealthOp::Receive<&ZombieHealth::SyncHealthRPC>(view, this);)
//   // The master, after applying a hit:
//   SyncHealthOp::Send(view, currentHealth);
//
// The three forms of a networked step:
//   Op::RunFromMaster(world, view, [&] { Local(); }, args...)  alone (or no view): run here; master: send;
//                                                               any other client: leave it to the master.
//   Op::RunOrSend(world, view, [&] { Local(); }, args...)      alone (or no networked view): run here;
//                                                               in a room: send (for example a hit to the master).
//   Op::Send(view, args...)                                    send, whatever the role.
//
// Sender rules, checked on every receiving client before the receiver runs:
//   Master  the room's master client (or the room replaying its cache with no sender left);
//   Owner   the player owning the view (the master for room views); never a call without a sender;
//   Anyone  every client; the receiver checks the values and its own role.
// A refused call logs the warning "<name> refused: ..." and never reaches the receiver.
#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "net/client/NetworkMessageInfo.h"
#include "net/views/NetworkView.h"

namespace hw {

enum class RemoteSender { Owner, Master, Anyone };

/// A protocol name usable as a template argument.
template <std::size_t N>
struct RemoteName {
  char text[N]{};
  constexpr RemoteName(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr const char* c_str() const { return text; }
};

/// Whether `info` comes from a sender that `from` allows for `view`; logs the refusal naming `name`.
bool AcceptRemoteSender(World& world, RemoteSender from, const NetworkView* view, const NetworkMessageInfo& info,
                        const char* name);

namespace remote_detail {
template <class M> struct MethodOf;
template <class C, class R, class... A> struct MethodOf<R (C::*)(A...)> {
  using Class = C;
  using Params = std::tuple<NetArgType<A>...>;
};
template <class C, class R, class... A> struct MethodOf<R (C::*)(A...) const> : MethodOf<R (C::*)(A...)> {};

template <class Tuple> struct LastIsInfo : std::false_type {};
template <class... A> requires(sizeof...(A) > 0) struct LastIsInfo<std::tuple<A...>>
    : std::is_same<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>, NetworkMessageInfo> {};
}  // namespace remote_detail

/// Base of every component that receives remote operations: the declaration
/// registers its sender check here, in front of the component's own method.
class RemoteReceiver : public Component {
 public:
  template <class Op, auto Method, class... W>
  void RemoteGate(W... args, const NetworkMessageInfo& info) {
    using C = typename remote_detail::MethodOf<decltype(Method)>::Class;
    const NetworkView* view = info.view ? info.view : GetComponentInParent<NetworkView>(true);
    if (!AcceptRemoteSender(world(), Op::sender, view, info, Op::name())) return;
    C* self = static_cast<C*>(this);
    if constexpr (remote_detail::LastIsInfo<typename remote_detail::MethodOf<decltype(Method)>::Params>::value)
      (self->*Method)(std::move(args)..., info);
    else
      (self->*Method)(std::move(args)...);
  }
};

template <RemoteName Name, RemoteSender From, RpcTarget To, class... Args>
struct RemoteOperation {
  static_assert((std::is_same_v<Args, NetArgType<Args>> && ...), "declare argument types without const or &");
  static constexpr RemoteSender sender = From;
  static constexpr RpcTarget target = To;
  using Arguments = std::tuple<Args...>;
  static constexpr const char* name() { return Name.c_str(); }

  /// Sends the call to the declared target.
  static void Send(NetworkView& view, const Args&... args) { view.RPC(name(), To, args...); }
  static void Send(NetworkView* view, const Args&... args) {
    if (view) Send(*view, args...);
  }

  /// Registers `Method` of `receiver` (a RemoteReceiver) on `view`. The method
  /// takes exactly the declared arguments, optionally followed by
  /// const NetworkMessageInfo&; anything else does not compile.
  template <auto Method, class C>
  static void Receive(NetworkView& view, C* receiver) {
    using M = remote_detail::MethodOf<decltype(Method)>;
    static_assert(std::is_base_of_v<RemoteReceiver, C>, "receivers of remote operations derive from RemoteReceiver");
    static_assert(std::is_base_of_v<typename M::Class, C>, "the method belongs to the receiver");
    static_assert(std::is_same_v<typename M::Params, Arguments> ||
                      std::is_same_v<typename M::Params, std::tuple<Args..., NetworkMessageInfo>>,
                  "the receiver takes the declared argument types");
    using Gate = void (RemoteReceiver::*)(Args..., const NetworkMessageInfo&);
    const Gate gate = &RemoteReceiver::template RemoteGate<RemoteOperation, Method, Args...>;
    view.RegisterRpc(name(), static_cast<RemoteReceiver*>(receiver), gate);
  }
  template <auto Method, class C>
  static void Receive(NetworkView* view, C* receiver) {
    if (view) Receive<Method>(*view, receiver);
  }

  /// Alone, or with no networked view, runs `local` here; the master sends the
  /// call; any other client leaves the step to the master.
  template <class Local>
  static void RunFromMaster(World& world, NetworkView* view, Local&& local, const Args&... args) {
    const NetRole role = RoleOf(world);
    if (role == NetRole::Alone || !view || !view->ViewID()) std::forward<Local>(local)();
    else if (role == NetRole::Master) Send(*view, args...);
  }

  /// Alone, or with no networked view, runs `local` here; in a room sends the call.
  template <class Local>
  static void RunOrSend(World& world, NetworkView* view, Local&& local, const Args&... args) {
    if (RoleOf(world) == NetRole::Alone || !view || !view->ViewID()) std::forward<Local>(local)();
    else Send(*view, args...);
  }
};

/// The operations a component declares, for tests that check each one is registered.
template <class... Ops>
struct RemoteOperationList {
  template <class F>
  static void ForEach(F&& f) {
    (f.template operator()<Ops>(), ...);
  }
};

/// An operation with the member function that receives it.
template <class Op, auto Method>
struct ReceivedBy {
  using Operation = Op;
  static constexpr auto method = Method;
};

/// A component's operations with their receivers, registered in one step:
///   using RemoteOperations = RemoteReceivers<ReceivedBy<SyncHealthOp, &ZombieHealth::SyncHealthRPC>,
///                                            ReceivedBy<DieOp, &ZombieHealth::Die_RPC>>;
///   // Awake:
///   RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
template <class... Bound>
struct RemoteReceivers {
  template <class C>
  static void ReceiveAll(NetworkView* view, C* receiver) {
    if (view) (Bound::Operation::template Receive<Bound::method>(*view, receiver), ...);
  }
  template <class F>
  static void ForEach(F&& f) {
    (f.template operator()<typename Bound::Operation>(), ...);
  }
};

}  // namespace hw

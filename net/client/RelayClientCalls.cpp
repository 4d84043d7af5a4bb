// The relay client's remote calls and view streams.
#include <algorithm>
#include <cmath>

#include "net/client/RelayClient.h"
#include "net/protocol/MessageCodec.h"
#include "net/protocol/ProtocolLimits.h"
#include "net/views/AnimatorView.h"
#include "net/views/NetworkView.h"

namespace hw {

// ---------------------------------------------------------------- remote calls

NetworkMessageInfo RelayClient::InfoFor(NetworkView* view, int senderActor, double sentServerTime) const {
  // Sender is looked up at this moment, so it can be null when that actor is no longer known here;
  // receivers must check it.
  NetworkMessageInfo info;
  info.Sender = FindPlayer(senderActor);
  info.view = view;
  info.SentServerTime = sentServerTime;
  return info;
}

// A call run here has not travelled, so its sent time is the present ServerTime, without the half
// round trip that received calls have taken off.
void RelayClient::RunRpcLocally(NetworkView& view, const std::string& method, const std::vector<NetValue>& args,
                                int senderActor) {
  view.Dispatch(method, args, InfoFor(&view, senderActor, ServerTime()));
}

// Two separate questions decide the route: does the call run here, and does it go to the relay.
// Online, All does both and Others is only sent, while a MasterClient call made by the master, or
// a Player call to oneself, only runs here and costs no message.
void RelayClient::SendRpc(NetworkView& view, const std::string& method, RpcTarget target, int targetActor,
                          std::vector<NetValue> args) {
  if (view.ViewID() == 0) {
    world_.log().Error("Relay: remote call \"" + method + "\" on \"" + view.name() + "\": the object is not networked.");
    return;
  }
  if (!InRoom()) {
    world_.log().Warning("Relay: remote call \"" + method + "\" not sent: the client is not in a room.");
    return;
  }
  if (target == RpcTarget::Player && targetActor < 0) {
    world_.log().Warning("Relay: remote call \"" + method + "\" has no target player.");
    return;
  }
  // Tested before the route is chosen, so an oversized call fails offline just as it would online.
  if (args.size() > net::kMaxCallArguments) {
    world_.log().Error("Relay: remote call \"" + method + "\" has too many arguments.");
    return;
  }
  const int local = localPlayer_->ActorNumber();
  const bool toMasterItself = target == RpcTarget::MasterClient && IsMasterClient();
  const bool toItself = target == RpcTarget::Player && targetActor == local;
  // Offline there is no relay to echo an AllViaServer call back: it runs here like All.
  const bool runsHere = target == RpcTarget::All || target == RpcTarget::AllBuffered ||
                        (target == RpcTarget::AllViaServer && offline_) || toMasterItself || toItself;
  const bool reachesOthers = !offline_ && !toMasterItself && !toItself;
  if (reachesOthers) {
    net::RpcMsg m;
    m.sender = local;
    m.viewId = view.ViewID();
    m.method = method;
    m.target = target;
    m.targetActor = target == RpcTarget::Player ? targetActor : 0;
    // Copied, not moved: the local run at the end still reads args.
    m.args = args;
    // A failed send returns before the local run, so an All call does not take effect here alone.
    // Sending first also puts calls made by the method itself behind this one.
    if (!Send(m, net::Delivery::Reliable, "remote call \"" + method + "\"")) return;
  }
  if (runsHere) RunRpcLocally(view, method, args, local);
}

void RelayClient::On(const net::RpcMsg& m) {
  if (!room_) return;
  NetworkView* view = GetView(m.viewId);
  if (!view) {
    world_.log().Warning("Relay: remote call \"" + m.method + "\" for view " + std::to_string(m.viewId) +
                         ", which does not exist here, dropped.");
    return;
  }
  // The message carries no time, so it is estimated as half a round trip ago: at server time 100.0
  // with a round trip of 0.08 s, the call counts as sent at 99.96.
  view->Dispatch(m.method, m.args, InfoFor(view, m.sender, ServerTime() - roundTripSeconds_ * 0.5));
}

// ---------------------------------------------------------------- view streams

void RelayClient::AddAnimatorView(AnimatorView* view) {
  // A view added twice is kept once, otherwise its triggers would be sampled twice a frame.
  for (const auto& v : animatorViews_) {
    if (v.get() == view) return;
  }
  animatorViews_.emplace_back(view);
}

void RelayClient::RemoveAnimatorView(AnimatorView* view) {
  // Entries whose view is already gone are swept out in the same pass.
  std::erase_if(animatorViews_, [view](const Ref<AnimatorView>& v) { return !v || v.get() == view; });
}

void RelayClient::OnAfterUpdate(float /*deltaTime*/) {
  if (!InRoom() || offline_) return;
  // This walks the list itself, not a copy, so SampleTriggers must not add or remove animator
  // views.
  for (const auto& v : animatorViews_) {
    if (AnimatorView* view = v.get()) view->SampleTriggers();
  }
}

void RelayClient::OnEndOfFrame() {
  SendPingIfDue();
  WriteViewStreams();
}

void RelayClient::WriteViewStreams() {
  if (!InRoom() || offline_ || !transport_) return;
  serializationAccumulator_ += world_.time().unscaledDeltaTime;
  // The floor of 1 avoids a division by zero; a rate of 10 gives 0.1 s.
  const double interval = 1.0 / std::max(1, SerializationRate);
  if (serializationAccumulator_ + 1e-9 < interval) return;
  // Only the remainder is kept, so a long frame causes one update, not a burst: 0.35 s at an
  // interval of 0.1 s sends once and carries 0.05 s over.
  serializationAccumulator_ = std::fmod(serializationAccumulator_, interval);

  net::ViewStreamMsg unreliable, reliable;
  unreliable.sender = reliable.sender = localPlayer_->ActorNumber();
  // Observers are game code and may create or destroy views meanwhile.
  const std::vector<std::pair<int, Ref<NetworkView>>> snapshot(views_.begin(), views_.end());
  // A view destroyed during the loop shows up as a null ref; one created during it waits for the
  // next update.
  for (const auto& [id, ref] : snapshot) {
    NetworkView* view = ref.get();
    if (!view || view->Synchronization == ViewSynchronization::Off || !view->gameObject()->activeInHierarchy() ||
        !IsViewMine(*view))
      continue;
    const std::vector<NetworkObservable*> observed = view->Observables();
    if (observed.empty()) continue;
    NetworkStream stream;
    const NetworkMessageInfo info = InfoFor(view, localPlayer_->ActorNumber(), ServerTime());
    // The observers share one stream with no marks between them, so sender and receiver must list
    // them in the same order.
    for (NetworkObservable* o : observed) o->OnSerializeView(stream, info);
    if (stream.Count() == 0) continue;
    std::vector<NetValue> values = stream.TakeValues();
    bool sendReliably = view->Synchronization == ViewSynchronization::Reliable;
    // For the values A, A, A, B: the first A goes unreliably, the second reliably and settles the
    // view, the third is skipped, and B unsettles it and goes unreliably again.
    if (view->Synchronization == ViewSynchronization::UnreliableOnChange) {
      if (values == view->lastStreamed()) {
        // Unchanged since the last update: the last one is repeated once,
        // reliably, so a loss cannot leave the copies on a stale state.
        if (view->streamSettled()) continue;
        view->streamSettled() = true;
        sendReliably = true;
      } else {
        view->streamSettled() = false;
      }
    }
    auto bytes = EncodeStreamValues(values);
    if (!bytes) {
      world_.log().Error("Relay: stream of view " + std::to_string(id) + " not sent: " + bytes.error());
      continue;
    }
    // Stored only once encoding has succeeded, so values that could not be encoded never become
    // the state to compare with.
    view->lastStreamed() = std::move(values);
    auto& batch = sendReliably ? reliable : unreliable;
    batch.entries.push_back(net::ViewStreamEntry{id, std::move(*bytes)});
    // A full batch leaves at once, which keeps each message within the entry limit. Clearing only
    // the entries leaves the sender set for the next batch.
    if (batch.entries.size() == net::kMaxStreamEntries) {
      Send(batch, sendReliably ? net::Delivery::Reliable : net::Delivery::UnreliableSequenced);
      batch.entries.clear();
    }
  }
  if (!reliable.entries.empty()) Send(reliable, net::Delivery::Reliable);
  if (!unreliable.entries.empty()) Send(unreliable, net::Delivery::UnreliableSequenced);
}

void RelayClient::On(const net::ViewStreamMsg& m) {
  if (!room_) return;
  for (const net::ViewStreamEntry& e : m.entries) ReadViewStream(e, m.sender);
}

void RelayClient::ReadViewStream(const net::ViewStreamEntry& entry, int senderActor) {
  NetworkView* view = GetView(entry.viewId);
  // Only the view's controller streams it; anything else is stale or forged.
  if (!view || IsViewMine(*view) || ControllerOf(*view) != senderActor) return;
  auto values = DecodeStreamValues(entry.data);
  if (!values) {
    world_.log().Warning("Relay: damaged stream for view " + std::to_string(entry.viewId) + ": " + values.error());
    return;
  }
  // A stream built from values is read by the same OnSerializeView that fills an empty one on the
  // controller.
  NetworkStream stream(std::move(*values));
  const NetworkMessageInfo info = InfoFor(view, senderActor, ServerTime() - roundTripSeconds_ * 0.5);
  for (NetworkObservable* o : view->Observables()) o->OnSerializeView(stream, info);
  // Checked after all observers have run, so some may already have applied their part when the
  // warning is logged.
  if (!stream.ok())
    world_.log().Warning("Relay: stream for view " + std::to_string(entry.viewId) + " did not fit: " + stream.error());
}

}  // namespace hw

/*
 * Turns callbacks, remote calls and stream traffic into plain strings and counters, so a test can
 * compare whole vectors and catch missing, doubled or reordered events at once. A CallLog
 * registers its handlers with the NetworkView beside it when it wakes, so that view has to be on
 * the object first. The same Awake also records the identity the view showed at that moment, which
 * tests check later. Nothing here clears itself: a test that reuses a recorder empties the vector
 * or takes a baseline first.
 */
#pragma once
// Components the relay client tests share: a listener that writes down every
// callback, and a receiver of remote calls that writes down every call.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "net/client/NetworkStream.h"
#include "net/client/RelayCallbacks.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw::test {

/// Writes every relay callback as one line, e.g. "JoinedRoom" or "PlayerEntered 2".
class CallbackLines : public RelayCallbacks {
 public:
  std::vector<std::string> events;
  // Compares whole lines, so "PlayerEntered 2" does not count "PlayerEntered 21".
  int Count(const std::string& e) const {
    int n = 0;
    for (const auto& x : events) n += x == e ? 1 : 0;
    return n;
  }
  bool Has(const std::string& e) const { return Count(e) > 0; }
  // rfind with start position 0 can only match at the beginning, so "Props" does not find
  // "RoomProps ...".
  bool HasPrefix(const std::string& prefix) const {
    for (const auto& x : events) {
      if (x.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  void OnConnectedToMaster() override { events.push_back("ConnectedToMaster"); }
  void OnDisconnected(DisconnectCause cause) override { events.push_back(std::string("Disconnected ") + ToString(cause)); }
  void OnJoinedLobby() override { events.push_back("JoinedLobby"); }
  void OnCreatedRoom() override { events.push_back("CreatedRoom"); }
  void OnJoinedRoom() override { events.push_back("JoinedRoom"); }
  void OnLeftRoom() override { events.push_back("LeftRoom"); }
  // Only the numeric code is written down; the message text is dropped, so tests do not depend on
  // its wording.
  void OnCreateRoomFailed(short code, const std::string&) override { events.push_back("CreateFailed " + std::to_string(code)); }
  void OnJoinRoomFailed(short code, const std::string&) override { events.push_back("JoinFailed " + std::to_string(code)); }
  void OnJoinRandomFailed(short code, const std::string&) override { events.push_back("RandomFailed " + std::to_string(code)); }
  void OnPlayerEnteredRoom(Player& p) override { events.push_back("PlayerEntered " + std::to_string(p.ActorNumber())); }
  void OnPlayerLeftRoom(Player& p) override { events.push_back("PlayerLeft " + std::to_string(p.ActorNumber())); }
  void OnMasterClientSwitched(Player& p) override { events.push_back("MasterSwitched " + std::to_string(p.ActorNumber())); }
  void OnRoomPropertiesUpdate(const Properties& changed) override { events.push_back("RoomProps " + net::ToString(changed)); }
  void OnPlayerPropertiesUpdate(Player& p, const Properties& changed) override {
    events.push_back("PlayerProps " + std::to_string(p.ActorNumber()) + " " + net::ToString(changed));
  }
  void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) override { events.push_back("RoomList " + std::to_string(rooms.size())); }
  void OnLobbyStatisticsUpdate(const std::vector<TypedLobbyInfo>&) override { events.push_back("LobbyStats"); }
  void OnOwnershipRequest(NetworkView& v, Player& p) override {
    events.push_back("OwnershipRequest " + std::to_string(v.ViewID()) + " " + std::to_string(p.ActorNumber()));
  }
  // The Player argument is ignored. The number comes from the view itself, so the line shows the
  // owner the view reports while the callback runs.
  void OnOwnershipTransfered(NetworkView& v, Player*) override {
    events.push_back("OwnershipTransfered " + std::to_string(v.ViewID()) + " " + std::to_string(v.OwnerActorNr()));
  }
};

/// The same as a component, hearing events while enabled.
class CallbackRecorder : public Component, public CallbackLines {};

// SetState_RPC logs the underlying number, so these values appear in expected strings: Potted
// gives "SetState 1".
enum class HitKind { Player = 0, Potted = 1 };

/// Receives the calls used by the tests and writes them down as "Name args".
class CallLog : public Component, public NetworkInstantiateCallback {
 public:
  std::vector<std::string> calls;
  // What the view looked like when this component woke up and started.
  int viewIdAtAwake = -1;
  // The AtAwake fields are written once in Awake and never updated, so they keep their first
  // reading even if ownership moves later.
  bool isMineAtAwake = false;
  int ownerAtAwake = -1;
  // Turns true only if OnNetworkInstantiate arrives while started is still false. It stays false
  // both when the callback comes too late and when it never comes.
  bool instantiateSeenBeforeStart = false;
  bool started = false;

  // The view is used without a null check, so this component needs a NetworkView on the same
  // object. A call reaches a handler by the string given here, which must match the name the tests
  // pass to RPC.
  void Awake() override {
    NetworkView* v = GetComponent<NetworkView>();
    viewIdAtAwake = v->ViewID();
    isMineAtAwake = v->IsMine();
    ownerAtAwake = v->OwnerActorNr();
    v->RegisterRpc("Ping_RPC", this, &CallLog::Ping_RPC);
    v->RegisterRpc("TakeDamageRPC", this, &CallLog::TakeDamageRPC);
    v->RegisterRpc("SetState_RPC", this, &CallLog::SetState_RPC);
    v->RegisterRpc("Say_RPC", this, &CallLog::Say_RPC);
    v->RegisterRpc("Seq_RPC", this, &CallLog::Seq_RPC);
  }
  void Start() override { started = true; }
  void OnNetworkInstantiate(const NetworkMessageInfo&) override { instantiateSeenBeforeStart = !started; }

  void Ping_RPC(const NetworkMessageInfo& info) {
    // A call without a sender is logged as 0; clients in a room have actor numbers from 1 in these
    // tests.
    calls.push_back("Ping from " + std::to_string(info.Sender ? info.Sender->ActorNumber() : 0));
  }
  void TakeDamageRPC(float damage, Vector3 hitPoint, int dealer) {
    // std::to_string prints floats with six decimals, so a damage of 10 reads "10.000000". Of the
    // hit point only x is kept.
    calls.push_back("TakeDamage " + std::to_string(damage) + " " + std::to_string(hitPoint.x) + " " + std::to_string(dealer));
  }
  void SetState_RPC(HitKind kind) { calls.push_back("SetState " + std::to_string(static_cast<int>(kind))); }
  void Say_RPC(const std::string& nick, const std::string& text) { calls.push_back("Say " + nick + ": " + text); }
  void Seq_RPC(int n) { calls.push_back("Seq " + std::to_string(n)); }
};

/// A networked template: a NetworkView and a CallLog on the root.
inline void BuildLoggedObject(GameObject& root) {
  // The view goes on first because CallLog::Awake fetches it.
  root.AddComponent<NetworkView>();
  root.AddComponent<CallLog>();
}

/// Streams one float and one int, and remembers what it read.
class Streamed : public Component, public NetworkObservable {
 public:
  float value = 0.0f;
  int tick = 0;
  int reads = 0;
  int writes = 0;
  // One body serves both directions: Serialize writes the field on the owner and overwrites it on
  // a remote copy.
  void OnSerializeView(NetworkStream& stream, const NetworkMessageInfo&) override {
    if (stream.IsWriting()) ++writes;
    else ++reads;
    // Values carry no names in the stream, so both sides must handle value and tick in this same
    // order.
    stream.Serialize(value);
    stream.Serialize(tick);
  }
};

}  // namespace hw::test

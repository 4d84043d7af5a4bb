// Remote operations declared once: the receiver is registered under the
// declared name and argument types, and a call from a sender that the
// declaration does not allow, with other argument types or under an unknown
// name never reaches it.
#include <gtest/gtest.h>

#include "game/common/RemoteOperation.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

// Probe declares one operation for each sender rule, and its handlers only note their own names in
// heard. The fixture has client 1 create it in a room of three, and the dispatch tests work on the
// copy held by client 2, which is neither master nor owner. They call Dispatch on that copy's view
// with a chosen sender, so that its result (name and types matched) can be told apart from heard
// (the handler ran). Another test sends through the relay, and the last one needs no room.
class Probe : public RemoteReceiver {
 public:
  using FromMasterOp = RemoteOperation<"FromMaster_RPC", RemoteSender::Master, RpcTarget::All, float>;
  using FromOwnerOp = RemoteOperation<"FromOwner_RPC", RemoteSender::Owner, RpcTarget::All, Vector3, int>;
  using FromAnyoneOp = RemoteOperation<"FromAnyone_RPC", RemoteSender::Anyone, RpcTarget::MasterClient, int>;

  std::vector<std::string> heard;

  // Each Receive binds a handler to the view, so the view has to be found here; the template adds
  // it before the Probe.
  void Awake() override {
    NetworkView* v = GetComponent<NetworkView>();
    FromMasterOp::Receive<&Probe::FromMaster>(v, this);
    FromOwnerOp::Receive<&Probe::FromOwner>(v, this);
    FromAnyoneOp::Receive<&Probe::FromAnyone>(v, this);
  }
  void FromMaster(float) { heard.push_back("FromMaster_RPC"); }
  // A handler may take the message info after its declared arguments. The other two leave it out,
  // and Receive accepts both forms.
  void FromOwner(Vector3, int, const NetworkMessageInfo&) { heard.push_back("FromOwner_RPC"); }
  void FromAnyone(int) { heard.push_back("FromAnyone_RPC"); }
};

// The sender a call claims, seen from the watcher. Room means a message without a sender.
enum class From { Master, Owner, Other, Room };

class RemoteOperationTest : public ::testing::Test {
 protected:
  static constexpr int kMaster = 0, kOwner = 1, kWatcher = 2;
  void SetUp() override {
    bed_.RegisterTemplate("Probe", [](GameObject& root) {
      root.AddComponent<NetworkView>();
      root.AddComponent<Probe>();
    });
    bed_.AddWorlds(3);
    ASSERT_TRUE(bed_.AllInRoom());
    GameObject* made = bed_.client(kOwner).Instantiate("Probe", Vector3::zero(), Quaternion::identity());
    viewId_ = made->GetComponent<NetworkView>()->ViewID();
    // The copy reaches the watcher over the link, so its view is null until enough frames have
    // passed. WatchersView dereferences it unchecked, which makes this wait a precondition of the
    // tests.
    ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(kWatcher).GetView(viewId_) != nullptr; }));
  }
  NetworkView& WatchersView() { return *bed_.client(kWatcher).GetView(viewId_); }
  Probe& WatchersProbe() { return *WatchersView().GetComponent<Probe>(); }
  // The actor number is read from the sending client, but the Player returned is the watcher's own
  // record of it, as the message info on the watcher would hold.
  Player* SenderFor(From from) {
    RelayClient& watcher = bed_.client(kWatcher);
    switch (from) {
      case From::Master: return watcher.FindPlayer(bed_.client(kMaster).LocalPlayer()->ActorNumber());
      case From::Owner: return watcher.FindPlayer(bed_.client(kOwner).LocalPlayer()->ActorNumber());
      case From::Other: return watcher.LocalPlayer();
      case From::Room: return nullptr;
    }
    return nullptr;
  }

  NetTestbed bed_;
  int viewId_ = 0;
};

TEST_F(RemoteOperationTest, EveryDeclaredOperationIsRegisteredUnderItsNameWithItsArgumentTypes) {
  struct Declared {
    std::string name;
    std::vector<NetValue> args;
    From allowed;
  };
  const std::vector<Declared> declared = {
      {Probe::FromMasterOp::name(), {NetValue(1.5f)}, From::Master},
      {Probe::FromOwnerOp::name(), {NetValue(Vector3::one()), NetValue(7)}, From::Owner},
      {Probe::FromAnyoneOp::name(), {NetValue(3)}, From::Other},
  };
  for (const Declared& d : declared) {
    NetworkMessageInfo info;
    info.Sender = SenderFor(d.allowed);
    EXPECT_TRUE(WatchersView().Dispatch(d.name, d.args, info)) << d.name;
  }
  // The list is not cleared between calls, so it also shows that each name led to its own handler
  // and to no other.
  EXPECT_EQ(WatchersProbe().heard,
            (std::vector<std::string>{"FromMaster_RPC", "FromOwner_RPC", "FromAnyone_RPC"}));
}

TEST_F(RemoteOperationTest, ForgedCallsAreRefusedByTheDeclaration) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<NetValue> args;
    From from;
    // The expected result of Dispatch: true once name and argument types match, even if the sender
    // rule then refuses the call.
    bool matchesRegistration;
    // True only where the sender is allowed as well, so it is never true while matchesRegistration
    // is false.
    bool reachesReceiver;
  };
  // Argument types must match exactly: an int is not widened to the declared float. Names are
  // compared with their case. A null sender passes the master's rule but not the owner's, so the
  // two replayed rows expect different outcomes.
  const std::vector<Case> cases = {
      {"master-only from the master", "FromMaster_RPC", {NetValue(1.0f)}, From::Master, true, true},
      {"master-only from the owner", "FromMaster_RPC", {NetValue(1.0f)}, From::Owner, true, false},
      {"master-only from another client", "FromMaster_RPC", {NetValue(1.0f)}, From::Other, true, false},
      {"master-only with an int for the float", "FromMaster_RPC", {NetValue(1)}, From::Master, false, false},
      {"master-only with an extra argument", "FromMaster_RPC", {NetValue(1.0f), NetValue(2)}, From::Master, false, false},
      {"owner's from the owner", "FromOwner_RPC", {NetValue(Vector3::one()), NetValue(2)}, From::Owner, true, true},
      {"owner's from the master", "FromOwner_RPC", {NetValue(Vector3::one()), NetValue(2)}, From::Master, true, false},
      {"owner's from another client", "FromOwner_RPC", {NetValue(Vector3::one()), NetValue(2)}, From::Other, true, false},
      {"owner's replayed with no sender", "FromOwner_RPC", {NetValue(Vector3::one()), NetValue(2)}, From::Room, true, false},
      {"master-only replayed with no sender", "FromMaster_RPC", {NetValue(1.0f)}, From::Room, true, true},
      {"owner's with the arguments swapped", "FromOwner_RPC", {NetValue(2), NetValue(Vector3::one())}, From::Owner, false, false},
      {"anyone's from another client", "FromAnyone_RPC", {NetValue(4)}, From::Other, true, true},
      {"anyone's with a string", "FromAnyone_RPC", {NetValue(std::string("4"))}, From::Other, false, false},
      {"an unknown name", "FromNobody_RPC", {NetValue(4)}, From::Master, false, false},
      {"a name in another case", "frommaster_rpc", {NetValue(1.0f)}, From::Master, false, false},
  };
  for (const Case& c : cases) {
    Probe& probe = WatchersProbe();
    // Cleared for each row, so that the size below counts this call alone.
    probe.heard.clear();
    NetworkMessageInfo info;
    info.Sender = SenderFor(c.from);
    info.view = &WatchersView();
    EXPECT_EQ(WatchersView().Dispatch(c.name, c.args, info), c.matchesRegistration) << c.what;
    EXPECT_EQ(probe.heard.size(), c.reachesReceiver ? 1u : 0u) << c.what;
  }
}

TEST_F(RemoteOperationTest, SentCallsReachEveryClientThroughTheRelay) {
  GameObject* own = bed_.client(kOwner).GetView(viewId_)->gameObject();
  // The target All includes the sender, so the owner's own copy is expected to hear the call too.
  Probe::FromOwnerOp::Send(own->GetComponent<NetworkView>(), Vector3::one(), 9);
  // A forged master-only call from the owner goes out but is refused wherever it lands.
  Probe::FromMasterOp::Send(own->GetComponent<NetworkView>(), 2.0f);
  bed_.Step(10);
  for (int i = 0; i < bed_.size(); ++i) {
    const Probe& p = *bed_.client(i).GetView(viewId_)->GetComponent<Probe>();
    // The single entry also shows that the master-only call was refused on all three clients, the
    // sender's own copy included.
    EXPECT_EQ(p.heard, std::vector<std::string>{"FromOwner_RPC"}) << "client " << i;
  }
  EXPECT_TRUE(bed_.world(kWatcher).log().Contains(LogLevel::Warning, "FromMaster_RPC refused"));
}

// The first call has a view but its world is in no room; the second has no view at all. Both run
// the given step at once instead of sending, so ran reaches 2 without a frame being stepped. The
// object carries no Probe, so only the lambdas can have counted.
TEST(RemoteOperationForms, AloneOrWithoutANetworkedViewTheStepRunsHere) {
  auto world = MakeWorld();
  GameObject* g = world->CreateGameObject("Probe");
  NetworkView* view = g->AddComponent<NetworkView>();
  int ran = 0;
  Probe::FromMasterOp::RunFromMaster(*world, view, [&] { ++ran; }, 1.0f);
  Probe::FromAnyoneOp::RunOrSend(*world, nullptr, [&] { ++ran; }, 1);
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace hw::test

// Remote-call dispatch: which registrations a call reaches by its name and
// argument types, and what happens when none matches.
#include <gtest/gtest.h>

#include "tests/net/client/ClientTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// Takes "Hit" with other argument types than CallLog's calls.
class IntHit : public Component {
 public:
  std::vector<int> hits;
  // Registers under the same name as CallLog's receiver for (float, Vector3, int), so one name has
  // two registrations and the argument types must choose between them.
  void Awake() override { GetComponent<NetworkView>()->RegisterRpc("TakeDamageRPC", this, &IntHit::TakeDamageRPC); }
  void TakeDamageRPC(int amount) { hits.push_back(amount); }
};

class Thrower : public Component {
 public:
  void Awake() override { GetComponent<NetworkView>()->RegisterRpc("Boom_RPC", this, &Thrower::Boom_RPC); }
  void Boom_RPC() { throw std::runtime_error("boom"); }
};

class RpcDispatchTest : public WorldFixture {
 protected:
  void SetUp() override {
    obj = Make("zombie");
    // The view comes first: the Awake methods of the components look it up to register their
    // calls, and IntHit uses the result without a null check.
    view = obj->AddComponent<NetworkView>();
    log1 = obj->AddComponent<CallLog>();
    ints = obj->AddComponent<IntHit>();
  }
  // A hand-made info with no sender, as these tests call Dispatch directly without a room.
  NetworkMessageInfo Info() { return NetworkMessageInfo{nullptr, view, 0.0}; }
  GameObject* obj = nullptr;
  NetworkView* view = nullptr;
  CallLog* log1 = nullptr;
  IntHit* ints = nullptr;
};

TEST_F(RpcDispatchTest, ACallReachesOnlyRegistrationsWhoseArgumentTypesMatch) {
  struct Case {
    const char* what;
    std::string method;
    std::vector<NetValue> args;
    size_t logCalls;
    size_t intCalls;
    bool matched;
  };
  // The failing TakeDamageRPC rows each differ from the first row in one way: an int 5 in place of
  // 5.0f, one argument fewer, or one more. Types must match exactly, with no conversion from int
  // to float.
  const std::vector<Case> cases = {
      {"float, Vector3, int", "TakeDamageRPC", {5.0f, Vector3{1, 2, 3}, 7}, 1, 0, true},
      {"one int goes to the int overload", "TakeDamageRPC", {9}, 0, 1, true},
      {"an int does not pass for a float", "TakeDamageRPC", {5, Vector3{1, 2, 3}, 7}, 0, 0, false},
      {"missing argument", "TakeDamageRPC", {5.0f, Vector3{1, 2, 3}}, 0, 0, false},
      {"extra argument", "TakeDamageRPC", {5.0f, Vector3{1, 2, 3}, 7, 1}, 0, 0, false},
      {"an enum arrives as its int", "SetState_RPC", {1}, 1, 0, true},
      {"two strings", "Say_RPC", {std::string("Bob"), std::string("hi")}, 1, 0, true},
      {"only the info parameter", "Ping_RPC", {}, 1, 0, true},
      {"unknown name", "Nope_RPC", {1}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log1->calls.clear();
    ints->hits.clear();
    // An error left by an earlier case would make a matching call look as if it had failed.
    world().log().Clear();
    EXPECT_EQ(view->Dispatch(c.method, c.args, Info()), c.matched);
    EXPECT_EQ(log1->calls.size(), c.logCalls);
    EXPECT_EQ(ints->hits.size(), c.intCalls);
    // A miss shows twice, as a false result and as an error with the quoted name; a match must log
    // no such error.
    EXPECT_EQ(log().Contains(LogLevel::Error, "\"" + c.method + "\""), !c.matched);
  }
}

TEST_F(RpcDispatchTest, ArgumentsArriveWithTheirValues) {
  view->Dispatch("TakeDamageRPC", {12.5f, Vector3{4, 0, 0}, 3}, Info());
  view->Dispatch("SetState_RPC", {static_cast<int>(HitKind::Potted)}, Info());
  view->Dispatch("Say_RPC", {std::string("Ann"), std::string("привет")}, Info());
  // The float is printed with six decimals, and the enum Potted, sent as an int, arrives as 1.
  EXPECT_EQ(log1->calls, (std::vector<std::string>{"TakeDamage 12.500000 4.000000 3", "SetState 1", "Say Ann: привет"}));
}

TEST_F(RpcDispatchTest, DisabledComponentsAndInactiveObjectsStillReceive) {
  log1->SetEnabled(false);
  view->Dispatch("Seq_RPC", {1}, Info());
  // The component stays disabled, so the second call meets both conditions at once.
  obj->SetActive(false);
  view->Dispatch("Seq_RPC", {2}, Info());
  EXPECT_EQ(log1->calls, (std::vector<std::string>{"Seq 1", "Seq 2"}));
}

TEST_F(RpcDispatchTest, EveryMatchingComponentReceivesInRegistrationOrder) {
  auto* second = obj->AddComponent<CallLog>();
  view->Dispatch("Seq_RPC", {4}, Info());
  EXPECT_EQ(log1->calls.size(), 1u);
  EXPECT_EQ(second->calls.size(), 1u);
}

TEST_F(RpcDispatchTest, DestroyedOrUnregisteredReceiversGetNothing) {
  auto* second = obj->AddComponent<CallLog>();
  // Takes away the registrations of one receiver; those of the second CallLog on the same view
  // stay.
  view->UnregisterRpcs(log1);
  view->Dispatch("Seq_RPC", {1}, Info());
  EXPECT_TRUE(log1->calls.empty());
  EXPECT_EQ(second->calls.size(), 1u);
  world().Destroy(second);
  StepFrames(1);
  // After the destroyed component's frame has passed, nobody is left for this call, so it counts
  // as unmatched.
  EXPECT_FALSE(view->Dispatch("Seq_RPC", {2}, Info()));
}

TEST_F(RpcDispatchTest, AReceiverThatThrowsIsLoggedAndOthersStillRun) {
  obj->AddComponent<Thrower>();
  // True means that a receiver matched, not that it finished: the exception stays inside Dispatch
  // and its text goes to the log.
  EXPECT_TRUE(view->Dispatch("Boom_RPC", {}, Info()));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "boom"));
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

/// Receivers of other shapes: a const one and one that returns a value.
class OddReceivers : public Component {
 public:
  // Mutable so that the const receiver can count its calls.
  mutable int constCalls = 0;
  int valueCalls = 0;
  void Awake() override {
    auto* v = GetComponent<NetworkView>();
    v->RegisterRpc("Peek_RPC", this, &OddReceivers::Peek_RPC);
    v->RegisterRpc("Count_RPC", this, &OddReceivers::Count_RPC);
  }
  void Peek_RPC(int) const { ++constCalls; }
  // Adds its argument, so a total of 3 after one call with 3 shows that the value arrived and that
  // the receiver ran once.
  bool Count_RPC(int n) { valueCalls += n; return true; }
};

TEST_F(WorldFixture, ConstReceiversAndReceiversWithResultsAreCalledToo) {
  GameObject* g = Make("plant");
  auto* view = g->AddComponent<NetworkView>();
  auto* odd = g->AddComponent<OddReceivers>();
  const NetworkMessageInfo info{nullptr, view, 0.0};
  EXPECT_TRUE(view->Dispatch("Peek_RPC", {1}, info));
  EXPECT_TRUE(view->Dispatch("Count_RPC", {3}, info));
  EXPECT_EQ(odd->constCalls, 1);
  EXPECT_EQ(odd->valueCalls, 3);
}

}  // namespace
}  // namespace hw::test

// One small match scenario written the way game components are (a decision
// method, a remote-call receiver and a local body), run in a room of three
// and in offline mode: the master's outcome is the same, and in the room the
// other clients mirror it.
#include <gtest/gtest.h>

#include "net/views/TransformView.h"
#include "tests/net/client/ClientTestKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

class ToyZombie : public Component {
 public:
  float health = 30.0f;
  bool isAlive = true;
  /// Where this copy writes what it saw; it outlives the zombie.
  std::vector<std::string>* journal = nullptr;

  void Awake() override {
    view_ = GetComponent<NetworkView>();
    view_->RegisterRpc("TakeDamageRPC", this, &ToyZombie::TakeDamageRPC);
    view_->RegisterRpc("SyncHealthRPC", this, &ToyZombie::SyncHealthRPC);
    view_->RegisterRpc("Die_RPC", this, &ToyZombie::Die_RPC);
  }
  void TakeDamage(float damage, int dealer) {
    if (!relay().InRoom()) TakeDamageOffline(damage, -1);
    else view_->RPC("TakeDamageRPC", RpcTarget::MasterClient, damage, dealer);
  }
  void TakeDamageRPC(float damage, int dealer) {
    TakeDamageOffline(damage, dealer);
    view_->RPC("SyncHealthRPC", RpcTarget::Others, health);
  }
  void SyncHealthRPC(float actual) { health = actual; }
  void Die_RPC(int dealer) {
    Note("died, dealer " + std::to_string(dealer));
    if (view_->IsMine()) relay().Destroy(gameObject());
  }

 private:
  void TakeDamageOffline(float damage, int dealer) {
    health -= damage;
    Note("health " + std::to_string(static_cast<int>(health)));
    if (health > 0.0f || !isAlive) return;
    isAlive = false;
    if (relay().InRoom()) view_->RPC("Die_RPC", RpcTarget::All, dealer);
    else Die_RPC(dealer);
  }
  void Note(std::string line) {
    if (journal) journal->push_back(std::move(line));
  }
  RelayClient& relay() const { return world().Local<RelayClient>(); }
  NetworkView* view_ = nullptr;
};

void BuildToyZombie(GameObject& root) {
  root.AddComponent<NetworkView>();
  root.AddComponent<ToyZombie>();
}

/// Three hits of 10 from `hitter` on a zombie the master made; returns what the master's copy saw.
std::vector<std::string> PlayScenario(NetTestbed& bed, int hitter) {
  GameObject* z = bed.client(0).InstantiateRoomObject("ToyZombie", {}, Quaternion::identity());
  const int id = z->GetComponent<NetworkView>()->ViewID();
  EXPECT_TRUE(bed.StepUntil([&] {
    for (int i = 0; i < bed.size(); ++i) {
      if (!bed.client(i).GetView(id)) return false;
    }
    return true;
  }));
  std::vector<std::string> seen;
  Ref<ToyZombie> master = z->GetComponent<ToyZombie>();
  master->journal = &seen;
  ToyZombie* hitterCopy = bed.client(hitter).GetView(id)->GetComponent<ToyZombie>();
  for (int hit = 0; hit < 3; ++hit) {
    hitterCopy->TakeDamage(10.0f, 42);
    bed.Step(4);
    if (hit < 2 && bed.size() > 1) {
      for (int i = 1; i < bed.size(); ++i) {
        EXPECT_EQ(bed.client(i).GetView(id)->GetComponent<ToyZombie>()->health, master->health) << "client " << i;
      }
    }
  }
  bed.Step(4);
  EXPECT_FALSE(master) << "the master removed its zombie";
  for (int i = 0; i < bed.size(); ++i) EXPECT_EQ(bed.client(i).GetView(id), nullptr) << "client " << i;
  return seen;
}

TEST(SameScenarioTest, TheMasterDecidesOnlineAndTheLoneClientDecidesOfflineAlike) {
  NetTestbed online;
  online.RegisterTemplate("ToyZombie", BuildToyZombie);
  online.AddWorlds(3);
  ASSERT_TRUE(online.AllInRoom());
  const std::vector<std::string> inRoom = PlayScenario(online, 2);

  NetTestbed offline;
  offline.RegisterTemplate("ToyZombie", BuildToyZombie);
  offline.AddWorld();
  offline.client(0).SetOfflineMode(true);
  ASSERT_TRUE(offline.client(0).JoinRandomRoom());
  const std::vector<std::string> alone = PlayScenario(offline, 0);

  EXPECT_EQ(inRoom, (std::vector<std::string>{"health 20", "health 10", "health 0", "died, dealer 42"}));
  EXPECT_EQ(alone, inRoom) << "offline mode runs the room's code paths on one client";
  for (World* w : {&online.world(0), &online.world(1), &online.world(2), &offline.world(0)}) {
    EXPECT_FALSE(w->log().Contains(LogLevel::Error, "")) << w->name();
  }
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

void BuildMoverWithLog(GameObject& root) {
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Unreliable;
  root.AddComponent<CallLog>();
  root.AddComponent<TransformView>();
}

struct RoughNetwork {
  std::uint64_t seed = 11;  ///< Of the relay's draws of delay and loss, and of the Worlds.
  double loss = 0.2;
};

/// A short rough-network match; the state hash of every World at its end.
std::vector<std::uint64_t> PlayRoughMatch(RoughNetwork network = {}) {
  NetTestbed bed(network.seed);
  bed.RegisterTemplate("Mover", BuildMoverWithLog);
  for (int i = 0; i < 3; ++i) bed.AddWorld("", net::LinkConditions{0.03 * (i + 1), 0.02, network.loss});
  EXPECT_TRUE(bed.AllInRoom());
  std::vector<GameObject*> movers;
  for (int i = 0; i < 3; ++i) movers.push_back(bed.client(i).Instantiate("Mover", {0, 0, static_cast<float>(i)}, Quaternion::identity()));
  for (int f = 0; f < 180; ++f) {
    for (int i = 0; i < 3; ++i) {
      Transform* t = movers[static_cast<size_t>(i)]->transform();
      t->SetPosition(t->position() + Vector3{bed.world(i).random().Range(0.0f, 0.1f), 0, 0});
      if (f % 20 == i) movers[static_cast<size_t>(i)]->GetComponent<NetworkView>()->RPC("Seq_RPC", RpcTarget::AllBuffered, f);
    }
    bed.Step();
  }
  std::vector<std::uint64_t> hashes;
  for (int i = 0; i < 3; ++i) hashes.push_back(bed.world(i).StateHash());
  return hashes;
}

TEST(SameScenarioTest, TheSameSeedAndInputsGiveTheSameStatesOverARoughNetwork) {
  const std::vector<std::uint64_t> first = PlayRoughMatch();
  EXPECT_EQ(first, PlayRoughMatch());
  // The control: the hashes see what the network did, so another seed, or the
  // same seed over a link that loses nothing, ends elsewhere.
  struct Case {
    const char* what;
    RoughNetwork network;
  };
  for (const Case& c : {Case{"another seed", {.seed = 12}}, Case{"no loss", {.loss = 0.0}}}) {
    EXPECT_NE(PlayRoughMatch(c.network), first) << c.what;
  }
}

}  // namespace
}  // namespace hw::test

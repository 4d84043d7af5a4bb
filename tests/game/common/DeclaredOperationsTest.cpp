// Every remote operation that the garden, zombie and hero components declare
// is registered on their view under its protocol name with its declared
// argument types, and each is refused when forged: from a sender its rule does
// not allow, with other argument types, or under a name nobody declared.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "game/common/RemoteOperation.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/PlantAGarden.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/heroes/weapon/ShootController.h"
#include "game/zombies/GremletAttackScript.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieAttackScript.h"
#include "game/zombies/ZombieHead.h"
#include "game/zombies/ZombieHealth.h"
#include "net/client/RelayClient.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

struct Declared {
  std::string component;
  std::string name;
  RemoteSender sender;
  std::vector<NetValue> args;  ///< Default values of the declared types.
  NetworkView* view;
};

template <class Op>
std::vector<NetValue> DefaultArguments() {
  return std::apply([](auto... a) { return std::vector<NetValue>{ToNetValue(a)...}; }, typename Op::Arguments{});
}

/// A fresh object (with a view) holding only `C`; its operations are added to `out`.
template <class C>
void Declare(World& w, const std::string& component, std::vector<Declared>& out, bool onChild = false) {
  GameObject* root = w.CreateGameObject(component);
  NetworkView* view = root->AddComponent<NetworkView>();
  GameObject* holder = onChild ? w.CreateGameObject(component + "Part", root->transform()) : root;
  holder->AddComponent<C>();
  C::RemoteOperations::ForEach([&]<class Op>() {
    out.push_back({component, Op::name(), Op::sender, DefaultArguments<Op>(), view});
  });
}

class DeclaredOperationsTest : public ::testing::Test {
 protected:
  static constexpr int kOther = 1;  ///< Not the master, and no owner of the (room) views below.
  void SetUp() override {
    bed_.AddWorlds(2);
    ASSERT_TRUE(bed_.AllInRoom());
    World& w = bed_.world(kOther);
    Declare<ZombieHealth>(w, "ZombieHealth", ops_);
    Declare<ShambletZombie>(w, "ShambletZombie", ops_);
    Declare<ZombieAttackScript>(w, "ZombieAttackScript", ops_);
    Declare<GremletAttackScript>(w, "GremletAttackScript", ops_);
    Declare<ZombieHead>(w, "ZombieHead", ops_, true);
    Declare<ShambletZombieSpawn>(w, "ShambletZombieSpawn", ops_);
    Declare<PlantAGarden>(w, "PlantAGarden", ops_);
    Declare<GardenHealth>(w, "GardenHealth", ops_);
    Declare<PlayerHealth>(w, "PlayerHealth", ops_);
    Declare<ShootController>(w, "ShootController", ops_);
  }
  NetworkMessageInfo FromOther(NetworkView* view) {
    NetworkMessageInfo info;
    info.Sender = bed_.client(kOther).LocalPlayer();
    info.view = view;
    return info;
  }
  Log& log() { return bed_.world(kOther).log(); }

  NetTestbed bed_;
  std::vector<Declared> ops_;
};

TEST_F(DeclaredOperationsTest, EveryDeclaredNameIsRegisteredOnItsViewWithTheDeclaredArgumentTypes) {
  ASSERT_FALSE(ops_.empty());
  for (const Declared& op : ops_) {
    EXPECT_TRUE(op.view->HasRpc(op.name)) << op.component << " " << op.name;
    // Anyone's operations run (their receivers check their own role); the
    // others are matched and then refused by their sender rule.
    EXPECT_TRUE(op.view->Dispatch(op.name, op.args, FromOther(op.view))) << op.component << " " << op.name;
  }
}

TEST_F(DeclaredOperationsTest, ForgedCallsAreRefusedByTheDeclaration) {
  struct Forgery {
    const char* what;
    std::function<bool(const Declared&)> applies;
    std::function<std::string(const Declared&)> name;
    std::function<std::vector<NetValue>(const Declared&)> args;
    bool matchesRegistration;  ///< A refusal by the sender rule still matches the registration.
  };
  const std::vector<Forgery> forgeries = {
      {"sent by a client the rule does not allow", [](const Declared& d) { return d.sender != RemoteSender::Anyone; },
       [](const Declared& d) { return d.name; }, [](const Declared& d) { return d.args; }, true},
      {"an argument too many", [](const Declared&) { return true; }, [](const Declared& d) { return d.name; },
       [](const Declared& d) {
         auto a = d.args;
         a.push_back(NetValue(std::string("extra")));
         return a;
       },
       false},
      {"an argument too few", [](const Declared& d) { return !d.args.empty(); },
       [](const Declared& d) { return d.name; },
       [](const Declared& d) { return std::vector<NetValue>(d.args.begin(), d.args.end() - 1); }, false},
      {"the first argument of another type", [](const Declared& d) { return !d.args.empty(); },
       [](const Declared& d) { return d.name; },
       [](const Declared& d) {
         auto a = d.args;
         a[0] = NetValue(std::string("forged"));
         return a;
       },
       false},
      {"a name nobody declared", [](const Declared&) { return true; },
       [](const Declared& d) { return d.name + "Forged"; }, [](const Declared& d) { return d.args; }, false},
  };
  for (const Forgery& f : forgeries) {
    for (const Declared& op : ops_) {
      if (!f.applies(op)) continue;
      log().Clear();
      const std::string name = f.name(op);
      EXPECT_EQ(op.view->Dispatch(name, f.args(op), FromOther(op.view)), f.matchesRegistration)
          << f.what << ": " << op.component << " " << op.name;
      if (f.matchesRegistration) {
        EXPECT_TRUE(log().Contains(LogLevel::Warning, op.name + " refused")) << f.what << ": " << op.name;
      }
    }
  }
}

}  // namespace
}  // namespace hw::test

/*
 * Decides whether the damage another client asks for is accepted. AcceptDamageRequest checks the
 * named dealer, finds the HitAllowance that applies, compares the amount with it and only then
 * charges the HitRateLedger, so a request refused for its dealer or its size uses up none of the
 * sender's rate. One ledger per World serves every caller, whatever name it passes for the log.
 */
#include "game/common/DamageRequest.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "game/common/HitAllowance.h"
#include "game/common/NetRole.h"
#include "game/common/RewardEvents.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "net/protocol/ViewIds.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

/// Requests of each sender on each target, as a bucket that refills at the
/// sender's hero's rate.
class HitRateLedger {
 public:
  // With bunch 3 and hitsPerSecond 2, three requests at the same moment pass and a fourth is
  // refused; half a second later one more has been refilled and passes.
  bool Take(int actor, int targetView, const HitAllowance& allowance, double now) {
    Bucket& b = buckets_[{actor, targetView}];
    // At least 1, since a smaller bucket could never hold the whole unit that a request costs.
    const float capacity = std::max(1.0f, allowance.bunch);
    if (b.at < 0.0) b.left = capacity;
    else b.left = std::min(capacity, b.left + static_cast<float>(now - b.at) * allowance.hitsPerSecond);
    // Moves on for refused requests too: their refill is already in `left`, so no time is lost or
    // counted twice.
    b.at = now;
    if (b.left < 1.0f) return false;
    b.left -= 1.0f;
    return true;
  }

 private:
  struct Bucket {
    float left = 0.0f;
    double at = -1.0;
  };
  // Keyed by sender and target together, so striking several targets at once does not drain one
  // shared bucket.
  std::map<std::pair<int, int>, Bucket> buckets_;
};

int OwnerActor(const NetworkView& v) {
  const Player* owner = v.Owner();
  return owner ? owner->ActorNumber() : 0;
}

/// The allowance of the dealer's hero; else of the sender's hero; else the
/// largest any hero in the match declares (a sender whose hero is gone); null
/// while none declares one.
const HitAllowance* AllowanceFor(World& world, int actor, int damageDealerID) {
  if (damageDealerID != kNoDamageDealer) {
    const RelayClient* client = world.TryLocal<RelayClient>();
    // A dealer whose view is gone, or has no allowance above it, falls through to the search by
    // owner.
    if (NetworkView* dealer = client ? client->GetView(damageDealerID) : nullptr) {
      if (auto* a = dealer->gameObject()->GetComponentInParent<HitAllowance>()) return a;
    }
  }
  const HitAllowance* largest = nullptr;
  for (HitAllowance* a : world.FindObjectsOfType<HitAllowance>(true)) {
    const auto* v = a->GetComponent<NetworkView>();
    if (v && OwnerActor(*v) == actor) return a;
    // Chosen by largestHit alone; the rate and bunch that come with it are that same hero's.
    if (!largest || a->largestHit > largest->largestHit) largest = a;
  }
  return largest;
}

}  // namespace

bool AcceptDamageDealer(World& world, const NetworkMessageInfo& info, int damageDealerID, const char* name) {
  if (!info.Sender || info.Sender->IsLocal() || SentByMaster(info)) return true;
  // A client may credit nobody or a view id from its own actor block; any other id is refused.
  if (damageDealerID == kNoDamageDealer || net::IsInActorBlock(damageDealerID, info.Sender->ActorNumber())) return true;
  world.log().Warning(std::string(name) + " refused: player " + std::to_string(info.Sender->ActorNumber()) +
                      " names view " + std::to_string(damageDealerID) + " as the dealer, which is not its own");
  return false;
}

bool AcceptDamageRequest(World& world, const NetworkMessageInfo& info, int damageDealerID, float amount,
                         const NetworkView& target, const char* name) {
  if (!AcceptDamageDealer(world, info, damageDealerID, name)) return false;
  if (!info.Sender || info.Sender->IsLocal() || SentByMaster(info)) return true;
  const int actor = info.Sender->ActorNumber();
  const HitAllowance* allowance = AllowanceFor(world, actor, damageDealerID);
  // Without a declared allowance there is nothing to measure against, so neither the amount nor
  // the rate is checked.
  if (!allowance) return true;
  const std::string who = std::string(name) + " refused: player " + std::to_string(actor);
  // Ranged damage rounds through a float on the way; a hair above the largest hit is that rounding.
  if (std::isfinite(amount) && amount > allowance->largestHit * 1.001f + 0.001f) {
    world.log().Warning(who + " asks " + std::to_string(amount) + ", above the " +
                        std::to_string(allowance->largestHit) + " its hero can deal in one hit");
    return false;
  }
  if (!world.Local<HitRateLedger>().Take(actor, target.ViewID(), *allowance, world.time().timeAsDouble)) {
    world.log().Warning(who + " hits view " + std::to_string(target.ViewID()) +
                        " faster than its hero's weapon and abilities can");
    return false;
  }
  return true;
}

}  // namespace hw

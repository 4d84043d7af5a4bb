/*
 * Decides when a bot spends its hero's abilities and carries each one out as a finger tap on an
 * on-screen button. MeetHero looks the buttons up for a new hero; after that Use makes at most one
 * tap per call, and FingerBusy lifts the finger on the following call and keeps taps apart. A tap
 * on the drone button starts a flight, during which Fly owns the finger and the movement until the
 * drone is back. PlanMelee taps nothing: it only works out where a biting hero should walk and
 * look.
 */
#include "game/bots/BotAbilities.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/bots/BotHands.h"
#include "game/bots/BotRoute.h"
#include "game/bots/FindUnder.h"
#include "game/zombies/ZombieTargeting.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

const std::string kHeroTag = "Player";
constexpr double kTapSpacing = 0.6;    ///< Seconds between two taps of the finger.
// Seconds between meeting a hero and its first permitted flight.
constexpr double kFirstFlightAfter = 40.0;
constexpr double kClimbSeconds = 1.5;
// Seconds into the flight; the climb ends at 1.5, so for 0.3 seconds the stick is at rest.
constexpr double kCruiseFrom = 1.8;

Vector2 ScreenCentreOf(GameObject& g) {
  auto* rect = g.GetComponent<RectTransform>();
  return rect ? rect->LocalToScreen(rect->rect().center()) : Vector2{};
}

/// The health share a player sees for another hero: the scoreboard's
/// properties of its owner in a room.
float HealthShareOf(World& world, const GameObject& hero) {
  const auto* view = hero.GetComponent<NetworkView>();
  const auto* relay = world.TryLocal<RelayClient>();
  // Whatever cannot be read counts as full health, so such a hero is not picked for healing. An HP
  // of 45 against a MaxHP of 150 gives 0.3.
  if (!view || !relay || !relay->InRoom()) return 1.0f;
  const Player* owner = relay->FindPlayer(view->OwnerActorNr());
  if (!owner) return 1.0f;
  const auto& props = owner->CustomProperties();
  const auto hp = props.find("HP");
  const auto max = props.find("MaxHP");
  if (hp == props.end() || max == props.end() || !hp->second.is<float>() || !max->second.is<float>()) return 1.0f;
  const float m = max->second.as<float>();
  return m > 0.0f ? hp->second.as<float>() / m : 1.0f;
}

}  // namespace

void BotAbilities::MeetHero(GameObject& hero) {
  mineButton_ = FindUnder(hero, "MineButton");
  wallButton_ = FindUnder(hero, "WallButton");
  beanButton_ = FindUnder(hero, "BeanButton");
  flowerButton_ = FindUnder(hero, "FlowerButton");
  droneButton_ = FindUnder(hero, "DroneButton");
  droneBack_ = FindUnder(hero, "DroneBackButton");
  droneUp_ = FindUnder(hero, "ReekbulbUp");
  biteButton_ = FindUnder(hero, "BiteButton");
  healthText_ = FindUnder(hero, "HealthText");
  // The maximum is learned from the label as it is read, so the last hero's peak must not carry
  // over.
  fullHealth_ = 0.0f;
  tapping_ = false;
  flightStartedAt_ = -1.0;
  backTappedAt_ = -1.0;
  nextFlightAt_ = world_.time().timeAsDouble + kFirstFlightAfter;
}

bool BotAbilities::Usable(const Ref<GameObject>& button) const {
  if (!button || !button->activeInHierarchy()) return false;
  const auto* b = button->GetComponent<Button>();
  // An object without a Button component has no greyed state and is usable whenever it is shown.
  return !b || b->interactable;
}

// Not a plain query: it also ends the tap in progress. That uses up the call, so press and release
// fall in different frames.
bool BotAbilities::FingerBusy(double now) {
  if (tapping_) {
    hands_.HoldTouch(false);
    tapping_ = false;
    return true;
  }
  return now < nextTapAt_ || hands_.fingerDown();
}

void BotAbilities::Tap(const Ref<GameObject>& button, double now) {
  hands_.HoldTouch(true, ScreenCentreOf(*button));
  tapping_ = true;
  nextTapAt_ = now + kTapSpacing;
}

int BotAbilities::ZombiesNear(Vector3 point, float radius) const {
  int n = 0;
  for (GameObject* g : world_.FindGameObjectsWithTag(ZombieTags::Zombie)) {
    // Children with the tag are skipped. A zombie standing at the point itself counts, so with a
    // groupSize of 2 a targeted zombie needs one neighbour.
    if (!g->transform()->parent() && Vector3::Distance(g->transform()->position(), point) <= radius) ++n;
  }
  return n;
}

float BotAbilities::OwnHealthShare() {
  // What the hero's own health label says, against the most it ever said.
  const auto* label = healthText_ ? healthText_->GetComponent<Text>() : nullptr;
  if (!label) return 1.0f;
  // Takes the number the label starts with, or 0 if there is none; 80 after a peak of 100 gives
  // 0.8.
  const float now = std::strtof(label->text.c_str(), nullptr);
  fullHealth_ = std::max(fullHealth_, now);
  return fullHealth_ > 0.0f ? now / fullHealth_ : 1.0f;
}

GameObject* BotAbilities::HurtHero(GameObject& self) {
  GameObject* worst = nullptr;
  // Starting at the threshold rules out every hero at or above it; after that the lowest share
  // wins.
  float worstShare = hurtShare;
  for (GameObject* g : world_.FindGameObjectsWithTag(kHeroTag)) {
    if (g->transform()->parent()) continue;
    const float share = g == &self ? OwnHealthShare() : HealthShareOf(world_, *g);
    if (share < worstShare) worst = g, worstShare = share;
  }
  return worst;
}

// ---------------------------------------------------------------- the drone

bool BotAbilities::Fly(double now) {
  if (flightStartedAt_ < 0.0) return false;
  const double t = now - flightStartedAt_;
  // Use is not called during a flight, so the lift that FingerBusy would do has to happen here.
  if (tapping_) {
    hands_.HoldTouch(false);
    tapping_ = false;
    return true;
  }
  if (t < kClimbSeconds && droneUp_ && droneUp_->activeInHierarchy()) {
    hands_.HoldTouch(true, ScreenCentreOf(*droneUp_));
  } else if (hands_.fingerDown()) {
    hands_.HoldTouch(false);
  }
  // Full forward until half a second before the end: with a droneFlight of 5, from 1.8 to 4.5
  // seconds.
  hands_.Move(t >= kCruiseFrom && t < droneFlight - 0.5 ? Vector2{0.0f, 1.0f} : Vector2{});
  if (t >= droneFlight && Usable(droneBack_) && !hands_.fingerDown()) {
    Tap(droneBack_, now);
    backTappedAt_ = now;
  }
  // The back button tapped (or the flight never began): done; a flight still
  // on a moment after the tap is ended with the desktop key.
  if (t >= droneFlight && (!droneBack_ || !droneBack_->activeInHierarchy())) {
    flightStartedAt_ = -1.0;
    backTappedAt_ = -1.0;
    // The interval counts from the end of a flight, not from its start.
    nextFlightAt_ = now + droneInterval;
  } else if (backTappedAt_ >= 0.0 && now - backTappedAt_ > 1.0) {
    hands_.TapKey(KeyCode::F);
    backTappedAt_ = now;
  }
  return true;
}

// ---------------------------------------------------------------- the buttons

void BotAbilities::Use(GameObject& hero, GameObject* target, Vector3 gardenAt, bool gardenKnown, double now) {
  if (FingerBusy(now)) return;
  const Vector3 at = hero.transform()->position();
  const float targetDistance = target ? Vector3::Distance(target->transform()->position(), at) : 0.0f;
  const bool group = target && targetDistance <= throwReach &&
                     ZombiesNear(target->transform()->position(), groupRadius) >= groupSize;
  // A mine lands a couple of steps ahead and arms a second later: worth it where
  // zombies crowd close by (at the garden or the bot), not for one walking past.
  if (group && Usable(mineButton_) && targetDistance <= mineFar) return Tap(mineButton_, now);
  // From 3 units up to mineFar both throws fit and the mine has had first refusal; past mineFar
  // only the bean is left.
  if (group && Usable(beanButton_) && targetDistance >= 3.0f) return Tap(beanButton_, now);
  // lastWallAt_ starts far in the past, so the first wall need not wait. MeetHero leaves it alone,
  // so the interval carries over to the next hero.
  if (target && gardenKnown && Usable(wallButton_) && now - lastWallAt_ >= wallInterval &&
      Vector3::Distance(target->transform()->position(), gardenAt) <= wallGuardDistance && targetDistance > 4.0f) {
    lastWallAt_ = now;
    return Tap(wallButton_, now);
  }
  if (Usable(flowerButton_)) {
    // This can be the bot's own hero, at distance 0, so it heals itself too.
    GameObject* hurt = HurtHero(hero);
    if (hurt && Vector3::Distance(Flat(hurt->transform()->position()), Flat(at)) <= healReach) return Tap(flowerButton_, now);
  }
  if (!target && Usable(droneButton_) && now >= nextFlightAt_) {
    Tap(droneButton_, now);
    // From the next call on, Fly sees this time and takes the hands.
    flightStartedAt_ = now;
  }
}

BotAbilities::MeleePlan BotAbilities::PlanMelee(const GameObject& hero, const GameObject& zombie) const {
  const Vector3 zombieAt = zombie.transform()->position();
  Vector3 back = Flat(zombie.transform()->forward());
  // A forward that is almost vertical has no flat part to normalize, so a fixed direction stands
  // in.
  back = back.magnitude() > 1e-4f ? back.normalized() : Vector3::forward();
  MeleePlan plan;
  // A zombie at z = 10 that faces +z gives a spot at z = 8.7 with the default behindDistance.
  plan.moveTo = zombieAt - back * behindDistance;
  const float distance = Vector3::Distance(Flat(hero.transform()->position()), Flat(zombieAt));
  const float toSpot = Vector3::Distance(Flat(hero.transform()->position()), Flat(plan.moveTo));
  // Close behind it, look the way it walks; on the way there, look at it.
  plan.face = toSpot < 1.0f ? back : Flat(zombieAt - hero.transform()->position());
  // Measured to the zombie, not to the spot behind it, so the attack can begin before the hero is
  // in place.
  plan.hold = distance <= biteReach;
  return plan;
}

}  // namespace hw

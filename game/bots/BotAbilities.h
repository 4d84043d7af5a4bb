#pragma once
// How a bot uses its hero's abilities: only through what a player has, the
// ability buttons on the hero's interface (tapped with the finger, their
// greyed look and counters read off the screen) and the hands' movement and
// fire. It throws mines and beans into groups of zombies, drops walls between
// zombies and the garden, places healing flowers beside hurt teammates, flies
// the drone now and then, and, as the devouring hero, comes at zombies from
// behind to swallow them.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace hw {

class BotHands;
class World;

class BotAbilities {
 public:
  BotAbilities(World& world, BotHands& hands) : world_(world), hands_(hands) {}

  // ---- How the bot plays its abilities ----
  float groupRadius = 5.0f;         ///< Zombies this close together make a group worth a blast.
  int groupSize = 2;                ///< [Limit: >= 1]
  float throwReach = 12.0f;         ///< A group farther than this is out of throwing range.
  float mineFar = 7.5f;             ///< A mine is thrown at a group at most this far off.
  float wallGuardDistance = 16.0f;  ///< A wall goes up when a zombie comes this near the garden.
  float wallInterval = 15.0f;       ///< Seconds between two walls.
  float hurtShare = 0.7f;           ///< A hero below this share of its health needs healing.
  float healReach = 3.5f;           ///< A flower goes down this close to the hurt hero.
  float droneInterval = 60.0f;      ///< Seconds between two flights.
  float droneFlight = 5.0f;         ///< Seconds each flight lasts.
  float behindDistance = 1.3f;      ///< How far behind a zombie the devouring hero steps in.
  float biteReach = 2.2f;           ///< Within this the devouring hero holds its attack.

  /// A new hero: its buttons are looked up again.
  void MeetHero(GameObject& hero);
  /// True for a hero that fights by biting: it walks up to zombies instead of backing away.
  bool melee() const { return static_cast<bool>(biteButton_); }
  /// While the drone flies the flight has the hands; true while it does.
  bool Fly(double now);

  /// One look at the field: taps an ability button when it is worth it.
  /// `target` is the zombie the bot has in sight, if any.
  void Use(GameObject& hero, GameObject* target, Vector3 gardenAt, bool gardenKnown, double now);

  struct MeleePlan {
    Vector3 moveTo;    ///< Where to walk.
    Vector3 face;      ///< Which way to look.
    bool hold = false; ///< Hold the attack.
  };
  /// The devouring hero's approach to `zombie`: to its back, looking the way it looks.
  MeleePlan PlanMelee(const GameObject& hero, const GameObject& zombie) const;

 private:
  bool Usable(const Ref<GameObject>& button) const;
  void Tap(const Ref<GameObject>& button, double now);
  bool FingerBusy(double now);
  int ZombiesNear(Vector3 point, float radius) const;
  GameObject* HurtHero(GameObject& self);
  float OwnHealthShare();

  World& world_;
  BotHands& hands_;
  Ref<GameObject> mineButton_, wallButton_, beanButton_, flowerButton_, droneButton_, droneBack_, droneUp_;
  Ref<GameObject> biteButton_;
  Ref<GameObject> healthText_;
  float fullHealth_ = 0.0f;
  bool tapping_ = false;            ///< The finger went down last frame and comes up this one.
  double nextTapAt_ = 0.0;
  double lastWallAt_ = -1e9;
  double nextFlightAt_ = 0.0;
  double flightStartedAt_ = -1.0;
  double backTappedAt_ = -1.0;
};

}  // namespace hw

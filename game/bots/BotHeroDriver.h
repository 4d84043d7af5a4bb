#pragma once
// A bot that plays one World's hero the way a person at the desktop controls
// would: it looks at the screen (what the hero's camera and the map show) and
// answers with the movement axes, the mouse, the fire, aim and reload buttons
// and one finger on the planting button. It never reaches into a game
// component: everything it does goes through BotHands into the World's input.
//
// What it does, by the state of the match:
//   Plant     no garden yet: walk the navigation mesh to the nearest garden
//             point and hold the planting button until the garden stands.
//   Defend    guard a spot beside the garden, turn to the nearest zombie it
//             can see, shoot it, back away from zombies that come close, and
//             reload in the quiet between fights; when no zombie has shown
//             itself for a while but some are still about, go looking for them.
//   Evacuate  an evacuation zone is open: walk into it, still shooting.
// With no hero it waits: for the first one, and after a death it reads the
// death screen for a few seconds and taps its Close button, which leads back
// to a new hero (BotHeroSpawner); on a map without a death screen the new hero
// comes by itself.
//
// Reached as world.Local<BotHeroDriver>(); it reads the scene at the start of
// each frame, before the input is latched, as a person reacts to the last
// frame they saw.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/WorldSystem.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/bots/BotAbilities.h"
#include "game/bots/BotChargeShot.h"
#include "game/bots/BotHands.h"
#include "game/bots/BotPlanting.h"
#include "game/bots/BotHeroSpawner.h"
#include "game/bots/BotRoute.h"

namespace hw {

class Camera;
class World;

class BotHeroDriver final : public WorldSystem {
 public:
  enum class Mode { Waiting, Plant, Defend, Evacuate };

  /// After the relay client has delivered the frame's news, before the input latch.
  static constexpr int kOrder = -500;

  explicit BotHeroDriver(World& world);

  // ---- How the bot plays ----
  float engageRange = 40.0f;        ///< Zombies farther than this are left alone. [Limit: > 0]
  float keepAwayDistance = 5.0f;    ///< Nearer zombies make the bot back away. [Limit: >= 0]
  float aimDistance = 6.0f;         ///< Targets farther than this are shot with aim on. [Limit: >= 0]
  float guardRadius = 5.0f;         ///< How far from the garden the bot stands guard. [Limit: >= 0]
  float leashDistance = 12.0f;      ///< Backing away stops pulling past this distance from the guard spot. [Limit: > 0]
  int guardSlot = 0;                ///< Spreads several bots around the garden.
  float aimHeight = 1.0f;           ///< Aim this high above a zombie's feet.
  float shotSpeed = 30.0f;          ///< How fast the bot expects its shots to fly, to lead a walking target. [Limit: > 0]
  float lookGain = 2.5f;            ///< Mouse pixels per degree of aim error. [Limit: > 0]
  float maxLookPixels = 80.0f;      ///< A hand moves the mouse at most this far a frame. [Limit: > 0]
  float fireTolerance = 2.5f;       ///< Degrees off the target at which it still fires. [Limit: > 0]
  float scanInterval = 0.2f;        ///< Seconds between looks around for a target. [Limit: > 0]
  int maxSightRays = 8;             ///< Nearest zombies checked for sight per look. [Limit: >= 1]
  float reloadPause = 1.0f;         ///< Seconds without a target before reloading. [Limit: >= 0]
  float aimToggleCooldown = 0.5f;   ///< Seconds between two aim toggles. [Limit: >= 0]
  float huntAfter = 6.0f;           ///< Seconds without a target before the bot goes looking for zombies. [Limit: >= 0]
  float huntStride = 10.0f;         ///< How far ahead a hunting bot walks towards a marker before it looks again. [Limit: > 0]
  float plantReach = 2.0f;          ///< From this near a garden point the bot holds the button. [Limit: > 0]
  /// Teammates of a lower actor number at the garden point plant it first: the bot leaves it
  /// to each of them this long (a player who only stands there does not hold the garden up). [Limit: >= 0]
  float plantYieldSeconds = 6.0f;
  float stuckSeconds = 1.0f;        ///< Walking this long without getting anywhere means a jump. [Limit: > 0]
  /// What the bot recognises on the map, by name.
  std::string plantButtonName = "PlantGardenButton";
  std::string evacuationZonePrefix = "EvacuationZone";
  std::string deathPanelName = "DeathPanel";
  std::string markersContainerName = "MarkersContainer";  ///< Holds the screen-edge markers.
  std::string zombieMarkerPrefix = "ZombieMarker";        ///< The zombies' markers among them.
  std::string deathCloseButtonName = "DeathCloseButton";  ///< Under the death panel.
  float deathScreenSeconds = 3.0f;  ///< How long the bot looks at the death screen before closing it. [Limit: >= 0]

  BotHeroSpawner spawner;

  /// Starts and stops playing. A stopped bot lets go of every input.
  void Start() { running_ = true; }
  void Stop();
  bool running() const { return running_; }

  Mode mode() const { return mode_; }
  GameObject* hero() const { return spawner.hero(); }
  GameObject* target() const { return target_.get(); }
  bool aiming() const { return aimOn_; }
  const BotRoute& route() const { return route_; }

  void OnFrameStart(float deltaTime) override;
  int systemOrder() const override { return kOrder; }

 private:
  struct View {
    Camera* camera = nullptr;
    Vector3 eye;
    Vector3 forward;
    Vector3 flatForward;
    Vector3 flatRight;
  };

  void Play(GameObject& hero, double now);
  void MeetNewHero(GameObject& hero);
  /// Without a hero: closes the death screen once it has been read. True while one is shown.
  bool CloseDeathScreen(double now);
  bool SeeThroughCamera(View& view) const;
  Mode ChooseMode(Vector3 heroPos);
  GameObject* OpenEvacuationZone();
  /// Finds the map's evacuation zones and planting button once per scene.
  void RememberMapObjects();

  // Targets.
  void LookAround(GameObject& hero, const View& view, double now);
  bool CanSee(const GameObject& hero, const View& view, const GameObject& zombie) const;
  Vector3 AimPointOf(const GameObject& zombie) const;
  /// Where to shoot so that a shot meets the target as it walks on.
  Vector3 LeadPointFrom(Vector3 eye) const;
  void TrackTarget(double now);

  // Hands.
  Vector3 ChooseMoveDirection(GameObject& hero, const View& view, double now);
  /// The flat direction of the zombie marker nearest the middle of the screen; false when none shows.
  /// `anyMarker` tells whether zombies have markers at all (shown or hidden behind the view).
  bool ZombieMarkerBearing(const View& view, Vector3& bearing, bool& anyMarker) const;
  Vector3 BackAwayDirection(Vector3 heroPos, Vector3 from) const;
  Vector3 GuardSpot() const;
  void TurnTowards(const View& view, Vector3 direction);
  void Shoot(const View& view, Vector3 heroPos, double now);
  void ToggleAimFor(float targetDistance, double now);
  void ReloadWhenQuiet(double now);
  bool HoldPlantButton(Vector3 heroPos, double now);
  /// Other players' heroes at the garden point `point` with an earlier claim on it (a lower actor number).
  int TeammatesAheadAt(const GameObject& ownHero, Vector3 point) const;
  /// Between waves, a potted plant into a free pot (BotPlanting); true while that has the hands.
  bool PlantBetweenWaves(GameObject& hero, const View& view, double now);
  void JumpWhenStuck(Vector3 heroPos, Vector3 moveDir, double now);
  void Walk(const View& view, Vector3 moveDir);
  void FightUpClose(GameObject& hero, const View& view, double now);

  World& world_;
  BotHands hands_;
  BotChargeShot chargeShot_{hands_};  ///< Works the trigger of a charge weapon.
  BotPlanting planting_{world_};
  BotAbilities abilities_{world_, hands_};
  BotRoute route_;
  bool running_ = false;
  Mode mode_ = Mode::Waiting;
  Ref<GameObject> lastHero_;
  Ref<Camera> heroCamera_;       ///< The view the bot plays by: its hero's own camera.

  Ref<GameObject> target_;
  Ref<GameObject> nearest_;      ///< The nearest zombie in range at the last look, seen or not.
  Ref<GameObject> tombstone_;        ///< A standing tombstone seen at the last look.
  double tombstoneSince_ = -1.0;     ///< When it was first seen; -1 while none stands.
  double yieldingSince_ = -1.0;      ///< Since when it leaves the garden point to a teammate; -1 while not.
  Ref<GameObject> tracked_;      ///< The target whose walk is being watched.
  Vector3 trackedAt_;
  Vector3 trackedVelocity_;
  double trackedTime_ = 0.0;
  double nextLookAt_ = 0.0;
  double lastTargetAt_ = -1e9;
  bool firedSinceReload_ = false;
  bool aimOn_ = false;
  double lastAimToggleAt_ = -1e9;

  bool gardenKnown_ = false;
  Vector3 gardenPosition_;
  int mapScene_ = -1;
  std::vector<Ref<GameObject>> zones_;
  Ref<GameObject> plantButton_;
  Ref<GameObject> deathPanel_;
  Ref<GameObject> markers_;
  bool lookingRound_ = false;      ///< Hunting with no zombie marker on screen: turning on the spot until one shows.
  double deathPanelSince_ = -1.0;  ///< When the shown death screen was first seen; -1 while none is.

  Vector3 stuckFrom_;
  double stuckSince_ = 0.0;
};

}  // namespace hw

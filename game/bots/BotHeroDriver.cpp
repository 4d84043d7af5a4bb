/*
 * Plays a hero frame by frame with a person's controls. OnFrameStart asks the spawner for the
 * hero, Play decides what to do, and BotHands carries the result to the input; Commit ends each
 * running frame because taps reach the input only through it. Play builds a view from the hero's
 * camera, picks a mode, refreshes the foes in sight, then moves, turns and fires. These steps
 * share the target, the nearest foe, the route and the one finger, so their order matters. A drone
 * flight, planting between waves or a melee fight ends the frame's decisions early.
 */
#include "game/bots/BotHeroDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/Physics.h"
#include "engine/ui/RectTransform.h"
#include "net/client/Player.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

const std::string kZombieTag = "Zombie";
const std::string kBreakableTag = "ObjectForDamage";
const std::string kTombstoneName = "Tombstone";

/// What the bot shoots at: zombies, and the tombstones they climb out of (which hold a wave open).
bool IsFoe(const GameObject& g) {
  // The breakable tag alone is not enough: the name must also start with the tombstone name, so
  // "Tombstone (2)" passes.
  return g.CompareTag(kZombieTag) ||
         (g.CompareTag(kBreakableTag) && g.name().compare(0, kTombstoneName.size(), kTombstoneName) == 0);
}
const std::string kGardenTag = "Garden";
const std::string kGardenPointTag = "GardenPos";
const std::string kPlayerTag = "Player";

constexpr float kArriveDistance = 0.8f;
// Tighter than the ordinary arrival, so the hero keeps steering until it is closer to the zone's
// own position.
constexpr float kEvacuationArrive = 0.4f;
/// A body is about this wide: at a distance, a wider error still hits.
constexpr float kTargetHalfWidth = 0.35f;

float Degrees(float radians) { return radians * Mathf::Rad2Deg; }

/// The root of the hierarchy `g` belongs to.
const GameObject* RootOf(const GameObject& g) { return g.transform()->root()->gameObject(); }

// Returns zero for a vector that is almost vertical, so callers have to test for zero before using
// the result as a direction.
Vector3 FlatUnit(Vector3 v) {
  const Vector3 f = Flat(v);
  return f.magnitude() < 1e-5f ? Vector3{} : f.normalized();
}

}  // namespace

BotHeroDriver::BotHeroDriver(World& world) : spawner(world), world_(world), hands_(world.input()) {}

void BotHeroDriver::Stop() {
  running_ = false;
  // Has to happen here, since OnFrameStart does nothing once running_ is false and held keys would
  // stay down.
  hands_.ReleaseAll();
  mode_ = Mode::Waiting;
}

void BotHeroDriver::OnFrameStart(float) {
  if (!running_) return;
  const double now = world_.time().timeAsDouble;
  // With a hero in play the death panel is not looked at.
  const bool deathScreen = !spawner.hero() && CloseDeathScreen(now);
  GameObject* hero = spawner.Update(!deathScreen);
  if (!hero) {
    // Lets go once, on entering Waiting. While the death screen is up CloseDeathScreen works the
    // finger, and a release here would lift its tap.
    if (mode_ != Mode::Waiting && !deathScreen) hands_.ReleaseAll();
    mode_ = Mode::Waiting;
    hands_.Commit();
    return;
  }
  if (hero != lastHero_.get()) MeetNewHero(*hero);
  Play(*hero, now);
  hands_.Commit();
}

bool BotHeroDriver::CloseDeathScreen(double now) {
  RememberMapObjects();
  GameObject* panel = deathPanel_.get();
  if (!panel || !panel->activeInHierarchy()) {
    // Marks the panel as closed, so its next appearance starts a wait of its own.
    deathPanelSince_ = -1.0;
    // The panel can vanish while the finger is still down on Close, and the touch must not outlive
    // it.
    if (hands_.fingerDown()) hands_.HoldTouch(false);
    return false;
  }
  if (deathPanelSince_ < 0.0) {
    deathPanelSince_ = now;
    hands_.ReleaseAll();
  }
  // A tap: the finger goes down on Close one frame and comes up the next.
  if (hands_.fingerDown()) {
    hands_.HoldTouch(false);
  } else if (now - deathPanelSince_ >= deathScreenSeconds) {
    // If the panel survives the tap, the finger is lifted on the next frame and comes down again
    // on the one after.
    Transform* close = panel->transform()->Find(deathCloseButtonName);
    auto* rect = close ? close->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (rect) hands_.HoldTouch(true, rect->LocalToScreen(rect->rect().center()));
  }
  return true;
}

// Drops what belonged to the previous hero: its target, route, aim state and stuck clock would
// otherwise steer the new one. The garden's known position is kept.
void BotHeroDriver::MeetNewHero(GameObject& hero) {
  lastHero_ = &hero;
  heroCamera_ = hero.GetComponentInChildren<Camera>();
  // A new hero starts unaimed with a full magazine.
  aimOn_ = false;
  firedSinceReload_ = false;
  target_ = nullptr;
  route_.Clear();
  stuckFrom_ = hero.transform()->position();
  stuckSince_ = world_.time().timeAsDouble;
  hands_.ReleaseAll();
  abilities_.MeetHero(hero);
  chargeShot_.MeetHero(hero);
}

// ---------------------------------------------------------------- seeing

bool BotHeroDriver::SeeThroughCamera(View& view) const {
  view.camera = heroCamera_.get();
  if (!view.camera) return false;
  // The centre ray gives the eye and the exact line of aim; the flat axes below serve walking and
  // yaw.
  const Ray ray = view.camera->CenterRay();
  view.eye = ray.origin;
  view.forward = ray.direction;
  view.flatForward = FlatUnit(view.camera->transform()->forward());
  view.flatRight = FlatUnit(view.camera->transform()->right());
  // A camera that looks straight up or down has no flat heading. Play then lets go of everything
  // for that frame.
  return view.flatForward != Vector3{};
}

// Searches once per scene and returns at once on later calls, so callers may use it every frame.
// Inactive objects are included because the panel and the zones are tested for being active later.
// An object created after the search is not picked up until the scene handle changes.
void BotHeroDriver::RememberMapObjects() {
  if (mapScene_ == world_.sceneHandle()) return;
  mapScene_ = world_.sceneHandle();
  plantButton_ = world_.FindIncludingInactive(plantButtonName);
  deathPanel_ = world_.FindIncludingInactive(deathPanelName);
  markers_ = world_.FindIncludingInactive(markersContainerName);
  zones_.clear();
  const std::string& prefix = evacuationZonePrefix;
  world_.ForEachObject([&](GameObject* g) {
    // Searching backwards from position 0 makes this a starts-with test. Children that share the
    // prefix are left out.
    if (g->name().rfind(prefix, 0) == 0 && !g->transform()->parent()) zones_.emplace_back(g);
  });
}

// Returns the first active zone in the order found, not the nearest one. ChooseMode takes any
// result as the signal to evacuate.
GameObject* BotHeroDriver::OpenEvacuationZone() {
  RememberMapObjects();
  for (const Ref<GameObject>& z : zones_) {
    if (z && z->activeInHierarchy()) return z.get();
  }
  return nullptr;
}

// Ranks the goals: an open evacuation zone beats everything, then a standing garden, then planting
// one.
BotHeroDriver::Mode BotHeroDriver::ChooseMode(Vector3 heroPos) {
  if (OpenEvacuationZone()) return Mode::Evacuate;
  if (GameObject* garden = world_.FindWithTag(kGardenTag)) {
    gardenKnown_ = true;
    gardenPosition_ = garden->transform()->position();
    return Mode::Defend;
  }
  // Once gardenKnown_ is set this no longer applies: if the garden disappears, the bot goes on
  // defending its last position.
  if (!gardenKnown_ && !world_.FindGameObjectsWithTag(kGardenPointTag).empty()) return Mode::Plant;
  if (!gardenKnown_) {
    // Nothing to plant and no garden seen: guard where the hero stands.
    gardenKnown_ = true;
    gardenPosition_ = heroPos;
  }
  return Mode::Defend;
}

Vector3 BotHeroDriver::AimPointOf(const GameObject& zombie) const {
  return zombie.transform()->position() + Vector3::up() * aimHeight;
}

bool BotHeroDriver::CanSee(const GameObject& hero, const View& view, const GameObject& zombie) const {
  const Vector3 to = AimPointOf(zombie) - view.eye;
  const float distance = to.magnitude();
  // Dividing by a length this small would give no usable direction, and the eye is practically at
  // the aim point.
  if (distance < 1e-3f) return true;
  // Through everything but the hero itself, the interface and the dead.
  const unsigned mask = Physics::DefaultRaycastLayers & ~Layers::Mask(hero.layer()) & ~Layers::Mask(Layers::UI) &
                        ~Layers::Mask(Layers::DeadZombie);
  RaycastHit hit;
  // The ray runs half a unit past the aim point, so a collider that lies a little behind that
  // point is still reached. No hit at all counts as not seen.
  if (!Physics::Raycast(world_, view.eye, to / distance, hit, distance + 0.5f, mask, QueryTriggerInteraction::Ignore)) {
    return false;
  }
  // Any collider of the zombie will do, since the hit is traced to its root. A wall or another
  // zombie in front gives a different root.
  return hit.collider && RootOf(*hit.collider->gameObject()) == &zombie;
}

void BotHeroDriver::LookAround(GameObject& hero, const View& view, double now) {
  // A target stays chosen between looks while it is still a zombie.
  if (target_ && (!target_->activeInHierarchy() || !IsFoe(*target_))) target_ = nullptr;
  if (nearest_ && !IsFoe(*nearest_)) nearest_ = nullptr;
  // Between looks the earlier choice stands, which limits the sight rays to one round per
  // scanInterval.
  if (now < nextLookAt_) return;
  nextLookAt_ = now + scanInterval;

  const Vector3 at = hero.transform()->position();
  struct Seen {
    float distance;
    GameObject* zombie;
  };
  std::vector<Seen> around;
  GameObject* tombstone = nullptr;
  std::vector<GameObject*> foes = world_.FindGameObjectsWithTag(kZombieTag);
  for (GameObject* g : world_.FindGameObjectsWithTag(kBreakableTag)) {
    if (IsFoe(*g)) foes.push_back(g);
  }
  for (GameObject* g : foes) {
    if (g->transform()->parent()) continue;  // Tagged parts of a zombie, not zombies.
    const float d = Vector3::Distance(g->transform()->position(), at);
    if (d <= engageRange) around.push_back({d, g});
    // Noted at any distance, even outside engageRange, so that a long-standing tombstone can be
    // walked to.
    if (!g->CompareTag(kZombieTag)) tombstone = g;
  }
  // At least one ray is allowed even for a limit of 0. With 12 foes in range and a limit of 4, the
  // 4 nearest are sorted to the front and tested in turn.
  const size_t checked = std::min(around.size(), static_cast<size_t>(std::max(maxSightRays, 1)));
  std::partial_sort(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(checked), around.end(),
                    [](const Seen& a, const Seen& b) { return a.distance < b.distance; });
  // Chosen by distance alone: a foe hidden behind a corner must still be kept away from. Only
  // target_ needs a clear line of sight.
  nearest_ = around.empty() ? nullptr : around.front().zombie;
  target_ = nullptr;
  for (size_t i = 0; i < checked; ++i) {
    if (CanSee(hero, view, *around[i].zombie)) {
      target_ = around[i].zombie;
      break;
    }
  }
  // A tombstone keeps letting zombies out and holds the wave open: one that
  // has stood a while is gone after, and in sight it goes first unless a zombie is close.
  if (!tombstone) tombstoneSince_ = -1.0;
  else if (tombstone_.get() != tombstone || tombstoneSince_ < 0.0) tombstoneSince_ = now;
  // Stored after the clock is set, because the test above compares with the tombstone of the
  // previous look.
  tombstone_ = tombstone;
  // A target nearer than twice keepAwayDistance keeps its place; a keepAwayDistance of 4 would
  // make that 8 units.
  const bool zombieClose = target_ && Vector3::Distance(target_->transform()->position(), at) < 2.0f * keepAwayDistance;
  if (zombieClose) return;
  // Covers the whole list, beyond the maxSightRays limit, but spends a ray only on tombstones.
  // Entries past the sorted part come in no particular order.
  for (const Seen& s : around) {
    if (!s.zombie->CompareTag(kZombieTag) && CanSee(hero, view, *s.zombie)) {
      target_ = s.zombie;
      return;
    }
  }
}

// ---------------------------------------------------------------- playing

void BotHeroDriver::Play(GameObject& hero, double now) {
  // While the drone flies, the flight has the hands and the hero's view is off.
  if (abilities_.Fly(now)) return;
  View view;
  if (!SeeThroughCamera(view)) {
    // With no view nothing can be aimed or steered, so no key or button may stay held.
    hands_.ReleaseAll();
    return;
  }
  const Screen& screen = world_.Local<Screen>();
  hands_.RestCursor({screen.width * 0.5f, screen.height * 0.5f});
  const Vector3 heroPos = hero.transform()->position();
  mode_ = ChooseMode(heroPos);
  LookAround(hero, view, now);
  // While this planting is under way it does its own turning and walking, and the rest of the
  // frame is skipped.
  if (mode_ == Mode::Defend && PlantBetweenWaves(hero, view, now)) return;

  // Relies on the destination that ChooseMoveDirection set on an earlier frame. During planting
  // that method is not called, so the destination stays put.
  const bool planting = mode_ == Mode::Plant && HoldPlantButton(heroPos, now);
  // Must come before abilities_.Use, or it would lift that call's fresh tap within the same frame.
  // It also lifts the tap of the frame before; Use then only clears its own flag.
  if (!planting && hands_.fingerDown()) hands_.HoldTouch(false);
  const Vector3 moveDir = planting ? Vector3{} : ChooseMoveDirection(hero, view, now);
  if (!planting && mode_ == Mode::Defend) abilities_.Use(hero, target_.get(), gardenPosition_, gardenKnown_, now);
  // The melee fight sets a route of its own, so the direction chosen above is dropped.
  if (!planting && mode_ == Mode::Defend && abilities_.melee() && nearest_) return FightUpClose(hero, view, now);
  if (target_) {
    lastTargetAt_ = now;
    // Comes first because both the turn and the shot lead the target by the velocity updated here.
    TrackTarget(now);
    TurnTowards(view, LeadPointFrom(view.eye) - view.eye);
    Shoot(view, heroPos, now);
  } else {
    if (chargeShot_.charges()) chargeShot_.NoTarget(now);
    else hands_.HoldFire(false);
    // Distance 0 asks for the aim to be switched off.
    ToggleAimFor(0.0f, now);
    ReloadWhenQuiet(now);
    // Without a target, look where the hero walks, or look round for a marker.
    if (lookingRound_) TurnTowards(view, view.flatRight);
    else if (moveDir != Vector3{}) TurnTowards(view, moveDir);
  }
  Walk(view, moveDir);
  JumpWhenStuck(heroPos, moveDir, now);
}

void BotHeroDriver::FightUpClose(GameObject& hero, const View& view, double now) {
  // A biting hero walks round to the zombie's back and holds its attack there.
  const BotAbilities::MeleePlan plan = abilities_.PlanMelee(hero, *nearest_);
  const Vector3 at = hero.transform()->position();
  route_.SetDestination(plan.moveTo);
  const Vector3 moveDir = route_.Steer(world_.Local<NavMeshSystem>(), at, now, 0.3f);
  TurnTowards(view, plan.face);
  hands_.HoldFire(plan.hold);
  // Counts as having a target, so the hunt for distant zombies does not start the moment the fight
  // ends.
  lastTargetAt_ = now;
  Walk(view, moveDir);
  JumpWhenStuck(at, moveDir, now);
}

Vector3 BotHeroDriver::GuardSpot() const {
  // Slots 0, 1 and 2 stand at 200, 320 and 80 degrees, evenly spaced round the garden; slot 3
  // lands on slot 0 again.
  const float angle = (200.0f + 120.0f * static_cast<float>(guardSlot)) * Mathf::Deg2Rad;
  return gardenPosition_ + Vector3{std::cos(angle), 0.0f, std::sin(angle)} * guardRadius;
}

// Takes the visible zombie marker closest to the middle of the screen and turns its sideways
// offset into a direction on the ground. Hidden markers set anyMarker too, which tells the caller
// that looking round may bring one into view.
bool BotHeroDriver::ZombieMarkerBearing(const View& view, Vector3& bearing, bool& anyMarker) const {
  anyMarker = false;
  const GameObject* container = markers_.get();
  if (!container || !container->activeInHierarchy() || !view.camera) return false;
  const Screen& screen = world_.Local<Screen>();
  const float half = static_cast<float>(screen.width) * 0.5f;
  bool found = false;
  float best = 0.0f;
  for (const Transform* child : container->transform()->children()) {
    const GameObject* marker = child->gameObject();
    if (marker->name().rfind(zombieMarkerPrefix, 0) != 0) continue;
    anyMarker = true;
    if (!marker->activeInHierarchy()) continue;
    const auto* rect = marker->GetComponent<RectTransform>();
    if (!rect) continue;
    // Runs from -1 at the left edge to 1 at the right: on a screen 1920 wide, x = 1440 gives 0.5.
    const float offset = (rect->LocalToScreen(rect->rect().center()).x - half) / half;
    if (found && std::fabs(offset) >= std::fabs(best)) continue;
    found = true;
    best = offset;
  }
  if (!found) return false;
  // A marker pinned to the edge says only "that way"; turning brings it inwards, where it says exactly.
  const float tanHalfWidth = std::tan(view.camera->fieldOfView() * 0.5f * Mathf::Deg2Rad) * view.camera->aspect();
  // Screen offset grows with the tangent of the angle, not with the angle. With a field of view of
  // 60 degrees and an aspect of 16:9, an offset of 0.5 is a turn of about 27 degrees.
  const float yaw = std::atan(best * tanHalfWidth);
  bearing = view.flatForward * std::cos(yaw) + view.flatRight * std::sin(yaw);
  return true;
}

// Sets the route's destination to suit the mode, then returns the way to walk now: away from a foe
// that is too near, otherwise along the route. A zero result means stand still.
Vector3 BotHeroDriver::ChooseMoveDirection(GameObject& hero, const View& view, double now) {
  const Vector3 at = hero.transform()->position();
  lookingRound_ = false;
  Vector3 bearing;
  bool anyMarker = false;
  NavMeshSystem& nav = world_.Local<NavMeshSystem>();
  switch (mode_) {
    case Mode::Plant: {
      GameObject* point = nullptr;
      float best = 0.0f;
      for (GameObject* p : world_.FindGameObjectsWithTag(kGardenPointTag)) {
        const float d = Vector3::Distance(p->transform()->position(), at);
        if (!point || d < best) point = p, best = d;
      }
      if (point) route_.SetDestination(point->transform()->position());
      break;
    }
    case Mode::Evacuate:
      if (GameObject* zone = OpenEvacuationZone()) route_.SetDestination(zone->transform()->position());
      break;
    default:
      // A wave that will not end has zombies somewhere out of sight: go and find them.
      if (tombstone_ && tombstoneSince_ >= 0.0 && now - tombstoneSince_ >= huntAfter * 2.0) {
        // The bot stays at its post until the same tombstone has stood for twice huntAfter.
        route_.SetDestination(tombstone_->transform()->position());
      } else if (!target_ && now - lastTargetAt_ >= huntAfter && ZombieMarkerBearing(view, bearing, anyMarker)) {
        // Zombies out of sight: go where their screen-edge markers point,
        // turning round while none shows.
        Vector3 goal = at + bearing * huntStride;
        NavMeshHit edge;
        // Where the walkable ground ends within the stride, the goal is pulled back to that edge.
        if (nav.Raycast(at, goal, &edge)) goal = edge.position;
        route_.SetDestination(goal);
      } else if (!target_ && now - lastTargetAt_ >= huntAfter && anyMarker) {
        // Tells Play to keep turning right; the zero returned below holds the hero in place
        // meanwhile.
        lookingRound_ = true;
        route_.Clear();
        return {};
      } else {
        route_.SetDestination(GuardSpot());
      }
      break;
  }
  // Evacuation does not give way to zombies. In the other modes backing off leaves the destination
  // set, so the walk resumes once there is room.
  if (mode_ != Mode::Evacuate && nearest_) {
    const Vector3 zombieAt = nearest_->transform()->position();
    if (Flat(zombieAt - at).magnitude() < keepAwayDistance) return BackAwayDirection(at, zombieAt);
  }
  const float arrive = mode_ == Mode::Evacuate ? kEvacuationArrive : kArriveDistance;
  return route_.Steer(nav, at, now, arrive);
}

Vector3 BotHeroDriver::BackAwayDirection(Vector3 heroPos, Vector3 from) const {
  Vector3 away = FlatUnit(heroPos - from);
  // Hero and foe stand on the same spot, so any fixed direction will do.
  if (away == Vector3{}) away = Vector3::back();
  // Beyond the leash the pull to the post weighs 1.5 against 1 for backing off: away (1, 0, 0)
  // with the post towards (0, 0, 1) gives about (0.55, 0, 0.83).
  const Vector3 toGuard = Flat(GuardSpot() - heroPos);
  // Far from its post the bot gives ground sideways rather than straight back.
  if (toGuard.magnitude() > leashDistance) away = FlatUnit(away + toGuard.normalized() * 1.5f);
  NavMeshSystem& nav = world_.Local<NavMeshSystem>();
  NavMeshHit edge;
  // Straight away is tried first, then a quarter turn to each side. The first with 2 units of open
  // ground wins; if all are blocked, straight away is returned after all.
  const Vector3 sideways[] = {away, Vector3{-away.z, 0.0f, away.x}, Vector3{away.z, 0.0f, -away.x}};
  for (const Vector3& dir : sideways) {
    if (!nav.Raycast(heroPos, heroPos + dir * 2.0f, &edge)) return dir;
  }
  return away;
}

void BotHeroDriver::TurnTowards(const View& view, Vector3 direction) {
  const Vector3 want = direction.normalized();
  if (want == Vector3{}) return;
  const Vector3 flatWant = FlatUnit(want);
  float yawError = 0.0f;
  if (flatWant != Vector3{}) {
    // Signed, from -180 to 180 degrees: positive when the goal lies to the right, 90 when it is
    // exactly to the right.
    yawError = Degrees(std::atan2(Vector3::Dot(flatWant, view.flatRight), Vector3::Dot(flatWant, view.flatForward)));
  }
  // Walking with no target, the bot looks level; at a target, straight at it.
  const float wantPitch = target_ ? Degrees(std::asin(Mathf::Clamp(want.y, -1.0f, 1.0f))) : 0.0f;
  const float pitchError = wantPitch - Degrees(std::asin(Mathf::Clamp(view.forward.y, -1.0f, 1.0f)));
  // The motion is proportional to the error, so the turn slows as it closes in. A gain of 10 with
  // a limit of 60 would give 20 pixels for 2 degrees and 60 for 30 degrees.
  hands_.Look({Mathf::Clamp(yawError * lookGain, -maxLookPixels, maxLookPixels),
               Mathf::Clamp(pitchError * lookGain, -maxLookPixels, maxLookPixels)});
}

// Estimates the target's ground velocity from its change of position. Each frame moves the
// estimate a fifth of the way: for a zombie at a steady 2 units a second it reads 0.4, 0.72, then
// 0.98.
void BotHeroDriver::TrackTarget(double now) {
  const Vector3 at = target_->transform()->position();
  const double dt = now - trackedTime_;
  // A new target or a gap of over half a second starts again from zero, since comparing unrelated
  // positions would give a false speed. A step of zero time could not be divided by.
  if (tracked_.get() != target_.get() || dt <= 0.0 || dt > 0.5) {
    tracked_ = target_;
    trackedVelocity_ = {};
  } else {
    // Smoothed, so a stagger or a turn does not throw the aim about.
    trackedVelocity_ = Vector3::Lerp(trackedVelocity_, Flat(at - trackedAt_) / static_cast<float>(dt), 0.2f);
  }
  // Stored in both cases, so the next frame has something to compare with.
  trackedAt_ = at;
  trackedTime_ = now;
}

// Needs a target. At 20 units with a shotSpeed of 40 the flight takes 0.5 seconds, so a zombie
// crossing at 2 units a second is led by 1 unit.
Vector3 BotHeroDriver::LeadPointFrom(Vector3 eye) const {
  const Vector3 body = AimPointOf(*target_);
  const float flight = Vector3::Distance(body, eye) / std::max(shotSpeed, 0.1f);
  return body + trackedVelocity_ * flight;
}

void BotHeroDriver::Shoot(const View& view, Vector3 heroPos, double now) {
  const Vector3 to = LeadPointFrom(view.eye) - view.eye;
  const float distance = to.magnitude();
  // Rounding can push the dot product just past 1, where acos has no result; hence the clamp.
  const float offBy = Degrees(std::acos(Mathf::Clamp(Vector3::Dot(view.forward, to.normalized()), -1.0f, 1.0f)));
  // The target's half width spans about 4 degrees at 5 units and 1 degree at 20. The larger of
  // that and fireTolerance applies.
  const float tolerance = std::max(fireTolerance, Degrees(std::atan2(kTargetHalfWidth, std::max(distance, 0.01f))));
  const bool onTarget = offBy <= tolerance;
  const float targetDistance = Vector3::Distance(target_->transform()->position(), heroPos);
  if (chargeShot_.charges()) {
    // A zombie that has come this close is about to strike: its charge goes off as it stands.
    const bool losing = targetDistance < keepAwayDistance;
    // True from the press onwards, not only when the shot goes off.
    if (chargeShot_.AtTarget(onTarget, losing, now)) firedSinceReload_ = true;
  } else {
    hands_.HoldFire(onTarget);
    if (onTarget) firedSinceReload_ = true;
  }
  ToggleAimFor(targetDistance, now);
}

// The right button only toggles, and the game's own aim state is not read here. aimOn_ is the
// bot's record of it, so each tap must flip it or the two drift apart.
void BotHeroDriver::ToggleAimFor(float targetDistance, double now) {
  const bool wantAim = targetDistance > aimDistance;
  if (wantAim == aimOn_ || now - lastAimToggleAt_ < aimToggleCooldown) return;
  hands_.TapAim();
  aimOn_ = wantAim;
  lastAimToggleAt_ = now;
}

void BotHeroDriver::ReloadWhenQuiet(double now) {
  if (!firedSinceReload_ || now - lastTargetAt_ < reloadPause) return;
  hands_.TapReload();
  // Cleared so that one spell of shooting leads to a single reload.
  firedSinceReload_ = false;
}

bool BotHeroDriver::PlantBetweenWaves(GameObject& hero, const View& view, double now) {
  Vector3 walkTo;
  if (!planting_.Step(hero, hands_, now, walkTo)) return false;
  hands_.HoldFire(false);
  const Vector3 to = Flat(walkTo - hero.transform()->position());
  // Within 0.1 of the spot the direction is zero, so the hero stands and keeps its heading instead
  // of jittering about the point.
  const Vector3 dir = to.magnitude() > 0.1f ? to.normalized() : Vector3{};
  if (dir != Vector3{}) TurnTowards(view, dir);
  Walk(view, dir);
  return true;
}

bool BotHeroDriver::HoldPlantButton(Vector3 heroPos, double now) {
  RememberMapObjects();
  GameObject* button = plantButton_.get();
  if (!button || !button->activeInHierarchy()) return false;
  if (!route_.hasDestination() || route_.RemainingFrom(heroPos) > plantReach) return false;
  // Two players holding at one garden point both fill their bars, and the master
  // refuses the one that comes second: one of them plants, the other stands by.
  // Each teammate ahead (of a lower actor number) gets its turn of
  // plantYieldSeconds first: a player who only stands there holds nobody up for
  // long, and two bots behind it still do not plant at once.
  const GameObject* own = hero();
  const int ahead = own ? TeammatesAheadAt(*own, route_.destination()) : 0;
  if (ahead > 0) {
    if (yieldingSince_ < 0.0) yieldingSince_ = now;
    // The wait grows with the queue: with a plantYieldSeconds of 4 and two teammates ahead, the
    // bot holds back for 8 seconds.
    if (now - yieldingSince_ < plantYieldSeconds * static_cast<double>(ahead)) return false;
  } else {
    // Nobody is ahead now, so a later wait starts from its full length.
    yieldingSince_ = -1.0;
  }
  auto* rect = button->GetComponent<RectTransform>();
  if (!rect) return false;
  // Repeated each frame to keep the finger down; Play lifts it as soon as this method returns
  // false.
  hands_.HoldTouch(true, rect->LocalToScreen(rect->rect().center()));
  return true;
}

int BotHeroDriver::TeammatesAheadAt(const GameObject& ownHero, Vector3 point) const {
  const NetworkView* ownView = ownHero.GetComponent<NetworkView>();
  const Player* me = ownView ? ownView->Owner() : nullptr;
  if (!me) return 0;  // Alone: nobody else plants.
  int ahead = 0;
  for (GameObject* other : world_.FindGameObjectsWithTag(kPlayerTag)) {
    const NetworkView* v = other->GetComponentInParent<NetworkView>();
    if (!v || v == ownView) continue;
    const Player* owner = v->Owner();
    // Actor numbers differ within a room, so of two players at one point exactly one ranks ahead,
    // and each side can work that out without a message.
    if (!owner || owner->ActorNumber() >= me->ActorNumber()) continue;
    if (Flat(other->transform()->position() - point).magnitude() <= plantReach) ++ahead;
  }
  return ahead;
}

// Splits the world direction into the camera's sideways and forward parts, so the hero can walk
// one way while it aims another. A moveDir equal to flatRight gives (1, 0), a pure sidestep.
void BotHeroDriver::Walk(const View& view, Vector3 moveDir) {
  hands_.Move({Vector3::Dot(moveDir, view.flatRight), Vector3::Dot(moveDir, view.flatForward)});
}

void BotHeroDriver::JumpWhenStuck(Vector3 heroPos, Vector3 moveDir, double now) {
  // Standing still on purpose or getting more than 0.3 units from the mark restarts the clock, so
  // only a hero that tries to walk and fails counts as stuck.
  if (moveDir == Vector3{} || Flat(heroPos - stuckFrom_).magnitude() > 0.3f) {
    stuckFrom_ = heroPos;
    stuckSince_ = now;
    return;
  }
  if (now - stuckSince_ < stuckSeconds) return;
  hands_.TapJump();
  // Drops the route that led here, and the next frame sets a destination again.
  route_.Clear();
  stuckFrom_ = heroPos;
  // Restarting the clock leaves at least stuckSeconds before another jump.
  stuckSince_ = now;
}

}  // namespace hw

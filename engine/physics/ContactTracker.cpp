/*
 * Turns the touches gathered for a step into Enter, Stay and Exit callbacks by comparing them with
 * the previous set. AddPoint fills `gathering_`; Dispatch merges it with `current_`, makes it the
 * new `current_`, and passes each event through Send to Deliver. Handlers may call back into
 * Remove, so the code works on copies and checks again that a pair still exists.
 */
#include "engine/physics/ContactTracker.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace hw::physics {

namespace {
TouchPoint Flipped(const TouchPoint& p) { return {p.onHigh, p.onLow, -p.normalToLow, p.separation}; }
}  // namespace

void ContactTracker::AddPoint(Collider* a, Collider* b, bool trigger, const TouchPoint& seenFromA, float impulse,
                              Vector3 velocityA, Vector3 velocityB) {
  // Ordering by instance ID gives a pair one key whichever way it is reported: a = 9 and b = 4
  // give {4, 9}, with b as low and the point flipped.
  const bool aLow = a->GetInstanceID() < b->GetInstanceID();
  const PairKey key = aLow ? PairKey{a->GetInstanceID(), b->GetInstanceID()} : PairKey{b->GetInstanceID(), a->GetInstanceID()};
  auto [it, fresh] = gathering_.try_emplace(key);
  Touch& t = it->second;
  // Sides, trigger state and velocities come from the pair's first report; later ones add only
  // points and impulse.
  if (fresh) {
    t.low = aLow ? a : b;
    t.high = aLow ? b : a;
    t.trigger = trigger;
    t.velocityLow = aLow ? velocityA : velocityB;
    t.velocityHigh = aLow ? velocityB : velocityA;
  }
  // A trigger pair keeps its entry, which is enough for the phases, but stores no contacts.
  if (trigger) return;
  const TouchPoint p = aLow ? seenFromA : Flipped(seenFromA);
  t.points.push_back(p);
  t.impulseToLow += p.normalToLow * impulse;
}

void ContactTracker::Dispatch() {
  std::vector<std::pair<PairKey, Phase>> events;
  std::map<PairKey, Touch> ended;
  auto before = current_.begin();
  auto now = gathering_.begin();
  // Both maps are walked in key order. With {1,2}, {3,4} before and {3,4}, {5,6} now, the events
  // are Exit, Stay, Enter.
  while (before != current_.end() || now != gathering_.end()) {
    if (now == gathering_.end() || (before != current_.end() && before->first < now->first)) {
      events.emplace_back(before->first, Phase::Exit);
      // The Exit touch is saved here because `current_` is replaced before anything is sent.
      ended.insert(*before);
      ++before;
    } else if (before == current_.end() || now->first < before->first) {
      events.emplace_back(now->first, Phase::Enter);
      ++now;
    } else {
      events.emplace_back(now->first, Phase::Stay);
      ++before;
      ++now;
    }
  }
  // The new set is in place before the first callback, so a Remove made by a handler acts on it
  // and the lookups below notice.
  current_ = std::move(gathering_);
  gathering_.clear();
  for (const auto& [key, phase] : events) {
    if (phase == Phase::Exit) {
      Send(phase, key, ended.at(key));
      continue;
    }
    // A handler may have ended the pair (disabled or destroyed one side) already.
    auto it = current_.find(key);
    if (it == current_.end()) continue;
    // Copied, since a handler may erase the map entry while Send is still using the touch.
    const Touch touch = it->second;
    Send(phase, key, touch);
  }
}

void ContactTracker::Remove(const Collider* c) {
  const std::int64_t id = c->GetInstanceID();
  std::vector<std::pair<PairKey, Touch>> ended;
  for (auto it = current_.begin(); it != current_.end();) {
    if (it->first.low == id || it->first.high == id) {
      // Pairs leave the map before any Exit is sent, so a nested Remove cannot report them twice
      // or upset this loop.
      ended.emplace_back(it->first, std::move(it->second));
      it = current_.erase(it);
    } else {
      ++it;
    }
  }
  if (world_.shuttingDown()) return;
  for (const auto& [key, touch] : ended) Send(Phase::Exit, key, touch);
}

void ContactTracker::Clear() {
  current_.clear();
  gathering_.clear();
}

Collision ContactTracker::Seen(const Touch& touch, bool fromLow, bool withContacts) const {
  Collider* self = fromLow ? touch.low.get() : touch.high.get();
  Collider* other = fromLow ? touch.high.get() : touch.low.get();
  Collision c;
  c.collider = other;
  c.rigidbody = other->attachedRigidbody();
  c.gameObject = c.rigidbody ? c.rigidbody->gameObject() : other->gameObject();
  c.transform = c.gameObject->transform();
  // Other side's velocity minus this one's: low at 2 and high at -1 along an axis gives -3 seen
  // from low, 3 seen from high.
  c.relativeVelocity = fromLow ? touch.velocityHigh - touch.velocityLow : touch.velocityLow - touch.velocityHigh;
  c.impulse = fromLow ? touch.impulseToLow : -touch.impulseToLow;
  if (!withContacts) return c;
  for (const TouchPoint& p : touch.points) {
    const TouchPoint seen = fromLow ? p : Flipped(p);
    // The point lies on the other collider's surface; the normal points at this one.
    c.contacts.push_back({seen.onHigh, seen.normalToLow, seen.separation, self, other});
  }
  return c;
}

void ContactTracker::Send(Phase phase, const PairKey& key, const Touch& touch) {
  Collider* low = touch.low.get();
  Collider* high = touch.high.get();
  if (!low || !high) return;
  const bool stillTouching = phase != Phase::Exit;
  // Lets the first side's handler cancel the second side's Enter or Stay by ending the pair. An
  // Exit is exempt, as its pair has already left `current_`.
  auto pairGone = [&] { return stillTouching && current_.find(key) == current_.end(); };
  if (touch.trigger) {
    auto call = [phase](Collider* other) {
      return [phase, other](Component* c) {
        if (phase == Phase::Enter) c->OnTriggerEnter(other);
        else if (phase == Phase::Stay) c->OnTriggerStay(other);
        else c->OnTriggerExit(other);
      };
    };
    Deliver(low, call(high));
    if (pairGone() || !touch.low || !touch.high) return;
    Deliver(high, call(low));
    return;
  }
  auto call = [phase](const Collision& seen) {
    return [phase, &seen](Component* c) {
      if (phase == Phase::Enter) c->OnCollisionEnter(seen);
      else if (phase == Phase::Stay) c->OnCollisionStay(seen);
      else c->OnCollisionExit(seen);
    };
  };
  const Collision fromLow = Seen(touch, true, stillTouching);
  Deliver(low, call(fromLow));
  if (pairGone() || !touch.low || !touch.high) return;
  const Collision fromHigh = Seen(touch, false, stillTouching);
  Deliver(high, call(fromHigh));
}

void ContactTracker::Deliver(Collider* self, const std::function<void(Component*)>& call) {
  std::vector<GameObject*> receivers{self->gameObject()};
  // The body's object is added only when it differs from the collider's own, so no component is
  // called twice.
  if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != self->gameObject()) {
    receivers.push_back(rb->gameObject());
  }
  // Handlers may add or destroy components: walk a snapshot and re-check each one.
  std::vector<Ref<Component>> targets;
  for (GameObject* g : receivers) {
    for (const auto& c : g->components()) targets.emplace_back(c.get());
  }
  for (const Ref<Component>& ref : targets) {
    Component* c = ref.get();
    if (!c || !c->awoken()) continue;
    // Caught per component, so one throwing handler does not keep the remaining targets from being
    // called.
    try {
      call(c);
    } catch (const std::exception& e) {
      world_.log().Error(std::string("exception in a contact handler of ") + c->name() + ": " + e.what());
    }
  }
}

}  // namespace hw::physics

/*
 * Subscribes the match trace to a new MatchEvents, turning deaths and plantings into trace lines.
 * The lambdas hold the World by reference and look up MatchTrace at each fact, so the World must
 * outlive these events.
 */
#include "game/common/MatchEvents.h"

#include "engine/core/World.h"
#include "game/trace/MatchTrace.h"

namespace hw {

namespace {

// The trace's lines for the facts; names and fields are the trace's contract.
void TraceFacts(World& world, MatchEvents& events) {
  events.ZombieDied.Add([&world](const MatchFact& f) {
    world.Local<MatchTrace>().Record(
        "death", {{"view", f.viewId}, {"coins", f.coins}, {"notice", f.notice}, {"dealer", f.dealerId}});
  });
  events.HeroDied.Add([&world](const MatchFact& f) {
    world.Local<MatchTrace>().Record("hero_death", {{"view", f.viewId}, {"dealer", f.dealerId}});
  });
  events.Planted.Add([&world](const MatchFact& f) {
    if (f.kind == kGardenKind) world.Local<MatchTrace>().Record("garden_planted", {{"point", f.place}});
    else world.Local<MatchTrace>().Record("planted", {{"kind", f.kind}, {"place", f.place}, {"dealer", f.dealerId}});
  });
}

}  // namespace

// Subscribing during construction puts the trace ahead of any listener that gets the finished
// object.
MatchEvents::MatchEvents(World& world) { TraceFacts(world, *this); }

}  // namespace hw

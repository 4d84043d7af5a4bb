/*
 * Checks the build settings one by one and reports the first that is out of range, so a caller
 * sees one problem at a time.
 */
#include "engine/nav/NavMeshBuildSettings.h"

#include <cmath>

namespace hw {

namespace {
// Both ends are allowed; NaN and infinity fail.
bool Within(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
}  // namespace

std::string NavMeshBuildSettings::Problem() const {
  if (!Within(agentRadius, 0.0f, 100.0f)) return "agentRadius must be 0..100";
  if (!Within(agentHeight, 0.01f, 100.0f)) return "agentHeight must be above 0 and at most 100";
  // agentHeight has already passed its own check, so it can serve as a bound here. Within accepts
  // equality, hence the second test: a climb of 2 with a height of 2 is refused.
  if (!Within(agentClimb, 0.0f, agentHeight) || agentClimb >= agentHeight) return "agentClimb must be 0 or more and below agentHeight";
  if (!Within(agentSlope, 0.0f, 89.0f)) return "agentSlope must be 0..89 degrees";
  if (!Within(cellSize, 0.05f, 2.0f)) return "cellSize must be 0.05..2";
  if (!Within(cellHeight, 0.05f, 2.0f)) return "cellHeight must be 0.05..2";
  if (!Within(minRegionArea, 0.0f, 1e6f)) return "minRegionArea must be 0 or more";
  if (!Within(maxEdgeLength, 0.0f, 1e6f)) return "maxEdgeLength must be 0 or more";
  if (!Within(maxSimplificationError, 0.1f, 3.0f)) return "maxSimplificationError must be 0.1..3";
  if (maxGridCells <= 0) return "maxGridCells must be above 0";
  return {};
}

}  // namespace hw

#pragma once
#include <string>

namespace hw {

/// How the navigation mesh is cut from the static geometry. The agent values
/// describe the agent the mesh is made for: walls are kept `agentRadius` away,
/// anything lower than `agentHeight` overhead is blocked.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;    ///< Clearance from walls and obstacles, metres. [Limit: >= 0]
  float agentHeight = 2.0f;    ///< Head room needed, metres. [Limit: > 0]
  float agentClimb = 0.4f;     ///< Highest step walked up or down, metres. [Limit: >= 0, < agentHeight]
  float agentSlope = 45.0f;    ///< Steepest walkable slope, degrees. [Limit: 0..89]
  /// Horizontal voxel size, metres. Finer follows obstacles closer and costs time
  /// and memory with the square of the level's size. [Limit: 0.05..2]
  float cellSize = 0.25f;
  /// Vertical voxel size, metres; the mesh surface lies within half of it of the real ground. [Limit: 0.05..2]
  float cellHeight = 0.1f;
  float minRegionArea = 2.0f;  ///< Walkable islands smaller than this, square metres, are dropped. [Limit: >= 0]
  float maxEdgeLength = 12.0f; ///< Longest polygon edge along walls, metres; 0 for no limit. [Limit: >= 0]
  /// How far a simplified wall outline may stray from the voxels, in cells. [Limit: 0.1..3]
  float maxSimplificationError = 1.3f;
  /// Largest voxel grid (cells across × cells deep) that is built; a level that
  /// needs more is refused rather than exhausting memory. [Limit: > 0]
  long long maxGridCells = 4LL * 1024 * 1024;

  /// Why these settings cannot be used, or empty when they can.
  std::string Problem() const;
};

}  // namespace hw

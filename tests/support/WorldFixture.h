#pragma once
// A World built in code and stepped at a fixed frame time, for tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace hw::test {

/// Frame time of the fixtures: 60 frames a second.
inline constexpr float kFrame = 1.0f / 60.0f;

/// A fresh temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// Makes a World with a stepped clock, the given seed and no data folder.
std::unique_ptr<World> MakeWorld(std::uint64_t seed = 1, const std::string& name = "test", const std::string& dataDir = "");

class WorldFixture : public ::testing::Test {
 protected:
  WorldFixture() : world_(MakeWorld()) {}
  World& world() { return *world_; }
  void StepFrames(int n) { world_->StepFrames(n, kFrame); }
  void StepSeconds(float s) { world_->StepSeconds(s, kFrame); }
  GameObject* Make(const std::string& name, Transform* parent = nullptr) { return world_->CreateGameObject(name, parent); }
  const Log& log() { return world_->log(); }

  std::unique_ptr<World> world_;
};

}  // namespace hw::test

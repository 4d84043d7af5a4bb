#pragma once
// The seed inventory's database on the World's backend client. Reads and
// writes complete on the main thread, as the client's do. The client keeps
// every unanswered write on disk and sends it when the server is reachable
// again, which is the offline persistence the inventory asks for, always on.
#include "game/accounts/SeedCloud.h"

namespace hw {

class World;

class BackendSeedCloud final : public SeedCloud {
 public:
  explicit BackendSeedCloud(World& world) : world_(world) {}

  bool IsAvailable() const override;
  void EnableOfflinePersistence() override {}
  std::string SignedInUserId() const override;
  void ReadOnce(const std::string& path, std::function<void(ReadResult)> done) override;
  void SetRawJson(const std::string& path, const std::string& json,
                  std::function<void(bool ok, const std::string& error)> done) override;

 private:
  World& world_;
};

}  // namespace hw

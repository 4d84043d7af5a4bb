#pragma once
// The seed inventory's way to the cloud database. The backend client plugs in
// here once it exists: it implements SeedCloud and is handed to the World with
// world.Local<SeedCloudLink>().cloud = &client. Until then (and for a World
// with no backend) nothing is linked, the inventory treats the database as not
// ready, and its loads and saves are skipped as they are for a player who is
// not signed in.
#include <functional>
#include <optional>
#include <string>

namespace hw {

class SeedCloud {
 public:
  virtual ~SeedCloud() = default;
  /// The backend's application object exists and the database can be used.
  virtual bool IsAvailable() const = 0;
  /// Turns on the database client's local persistence (writes made offline reach the server later).
  virtual void EnableOfflinePersistence() = 0;
  /// The signed-in user's id, or empty when nobody is signed in.
  virtual std::string SignedInUserId() const = 0;

  /// Result of a read: `ok` false on failure (with `error`); `json` empty when nothing is stored there.
  struct ReadResult {
    bool ok = false;
    std::optional<std::string> json;
    std::string error;
  };
  /// Reads `path` once; `done` runs on the World's main thread.
  virtual void ReadOnce(const std::string& path, std::function<void(ReadResult)> done) = 0;
  /// Writes raw JSON text at `path`; `done(ok, error)` runs on the main thread.
  virtual void SetRawJson(const std::string& path, const std::string& json,
                          std::function<void(bool ok, const std::string& error)> done) = 0;
};

/// The World's link to its cloud, empty while no backend client is plugged in.
struct SeedCloudLink {
  SeedCloud* cloud = nullptr;
};

}  // namespace hw
